// The .xlsx reader of the workbook link on packages of any parts. The zip
// layer checks every part's CRC, so mutated package bytes rarely get past
// it (fuzz_xlsx_reader covers that layer); here the input is the parts
// themselves, which the target packs into a valid stored zip, so that the
// fuzzer works on the XML of the relationships, workbook, shared strings
// and sheets.
//
// The input: parts one after another, each a line "=== <name>" followed by
// the part's bytes up to the next line that starts with "=== " (or the
// end). Bytes before the first such line are left out.
#include "fixtures/xlsx.h"
#include "fuzz/readworkbook.h"

#include <QByteArray>
#include <QList>
#include <QPair>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QList<QPair<QString, QByteArray>> parts;
    qsizetype at = input.startsWith("=== ") ? 0 : input.indexOf("\n=== ");
    if (at > 0)
        ++at;
    while (at >= 0 && parts.size() < 64) {
        const qsizetype nameEnd = input.indexOf('\n', at);
        if (nameEnd < 0)
            break;
        const QByteArray name = input.mid(at + 4, nameEnd - at - 4).left(200);
        qsizetype next = input.indexOf("\n=== ", nameEnd);
        parts.append({QString::fromUtf8(name), input.mid(nameEnd + 1, (next < 0 ? input.size() : next) - nameEnd - 1)});
        at = next < 0 ? -1 : next + 1;
    }
    if (parts.isEmpty())
        return 0;
    // The parts stored (not compressed), with true sizes and CRCs.
    readWorkbookLikeAnImport(zipFixture(parts));
    return 0;
}
