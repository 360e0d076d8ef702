// The program's parse of what the .xls reader prints, which it takes as
// untrusted as the workbook: the lines, their escapes and numbers, the
// reader's FAIL and LIMIT lines, and the counts against the limits of a
// workbook (shell/workbook/xlslimits.h). A refusal is a result; a crash, a
// sanitizer report, a leak or a hang is a fault.
#include "shell/workbook/xlsprocess.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QString error;
    (void)parseXlsReaderOutput(QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)), &error);
    return 0;
}
