// Linked into every test program: the .xls reader the tests use is the one
// this build made (the program looks for it beside itself, and the test
// programs live elsewhere). A CS_XLSREADER already set is kept.
#include <QByteArray>
#include <QtGlobal>

namespace {

const bool readerSet = [] {
    if (qEnvironmentVariableIsEmpty("CS_XLSREADER"))
        qputenv("CS_XLSREADER", QByteArray(CS_XLSREADER_PATH));
    return true;
}();

}  // namespace
