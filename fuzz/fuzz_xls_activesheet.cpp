// The reader program's own code for .xls workbooks on any bytes: the
// compound file's streams and the sheet the workbook opens on.
#include "activesheet.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    (void)compoundFileStream(data, size, {"Workbook", "Book"});
    (void)xlsActiveSheetName(data, size);
    return 0;
}
