// The .xlsx reader of the workbook link on any bytes: the package is
// unpacked and its workbook, relationships, shared strings and sheets read,
// as an import or an export's template is. A refusal is a result; a crash,
// a sanitizer report, a leak, a hang or memory beyond the fuzzer's limit
// is a fault.
#include "fuzz/readworkbook.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    readWorkbookLikeAnImport(QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)));
    return 0;
}
