/*
 * Holds one program-wide set of import actions in a function-local static. Start-up code can swap
 * in a new set and gets the old one back. It also supplies the four-language text shown when an
 * action is missing.
 */
#include "shell/dataimports.h"

#include "engine/base/messages.h"

#include <utility>

namespace {

DataInputImports& slot()
{
    static DataInputImports imports;
    return imports;
}

}  // namespace

DataInputImports setDataInputImports(DataInputImports imports)
{
    DataInputImports previous = std::move(slot());
    slot() = std::move(imports);
    return previous;
}

const DataInputImports& dataInputImports()
{
    return slot();
}

QString dataImportUnavailableMessage()
{
    return textOfLanguage(QStringLiteral("This import is not available in this version of the program."),
                          QStringLiteral("此版本的程式不提供這項載入。"),
                          QStringLiteral("此版本的程序不提供这项载入。"),
                          QStringLiteral("В этой версии программы эта загрузка недоступна."));
}
