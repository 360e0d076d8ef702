#include "shell/dataimports.h"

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
    return QStringLiteral("This import is not available in this version of the program.");
}
