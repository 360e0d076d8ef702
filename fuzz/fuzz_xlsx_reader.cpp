// The .xlsx reader of the workbook link on any bytes: the package is
// unpacked and its workbook, relationships, shared strings and sheets read,
// as an import or an export's template is. A refusal is a result; a crash,
// a sanitizer report, a leak, a hang or memory beyond the fuzzer's limit
// is a fault.
#include "shell/workbook/excelworkbook.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QString error;
    const auto wb = ExcelWorkbook::fromXlsxBytes(bytes, &error);
    if (!wb)
        return 0;
    // What the imports read of a workbook: every sheet's cells as texts.
    for (int sheet = 0; sheet < wb->sheetCount(); ++sheet)
        for (int row = 1; row <= 4; ++row)
            for (int col = 1; col <= 4; ++col)
                (void)wb->cellText(sheet, row, col);
    (void)wb->activeSheet();
    return 0;
}
