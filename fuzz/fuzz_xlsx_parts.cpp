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
#include "shell/workbook/excelworkbook.h"

#include <QByteArray>
#include <QList>
#include <QPair>

#include <zlib.h>

#include <cstddef>
#include <cstdint>

namespace {

void put16(QByteArray& b, quint16 v)
{
    b.append(char(v & 0xFF));
    b.append(char(v >> 8));
}

void put32(QByteArray& b, quint32 v)
{
    put16(b, quint16(v & 0xFFFF));
    put16(b, quint16(v >> 16));
}

// A zip package of the parts, stored (not compressed), with true sizes and
// CRCs.
QByteArray storedZip(const QList<QPair<QByteArray, QByteArray>>& parts)
{
    QByteArray out;
    QByteArray central;
    for (const auto& part : parts) {
        const QByteArray& name = part.first;
        const QByteArray& data = part.second;
        const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size())));
        const quint32 offset = quint32(out.size());
        auto header = [&](QByteArray& b, bool inCentral) {
            put32(b, inCentral ? 0x02014b50 : 0x04034b50);
            if (inCentral)
                put16(b, 20);
            put16(b, 20);
            put16(b, 0);
            put16(b, 0);
            put16(b, 0);
            put16(b, 0x5021);
            put32(b, crc);
            put32(b, quint32(data.size()));
            put32(b, quint32(data.size()));
            put16(b, quint16(name.size()));
            put16(b, 0);
            if (inCentral) {
                put16(b, 0);
                put16(b, 0);
                put16(b, 0);
                put32(b, 0);
                put32(b, offset);
            }
            b += name;
        };
        header(out, false);
        out += data;
        header(central, true);
    }
    const quint32 centralOffset = quint32(out.size());
    out += central;
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, quint16(parts.size()));
    put16(out, quint16(parts.size()));
    put32(out, quint32(central.size()));
    put32(out, centralOffset);
    put16(out, 0);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QList<QPair<QByteArray, QByteArray>> parts;
    qsizetype at = input.startsWith("=== ") ? 0 : input.indexOf("\n=== ");
    if (at > 0)
        ++at;
    while (at >= 0 && parts.size() < 64) {
        const qsizetype nameEnd = input.indexOf('\n', at);
        if (nameEnd < 0)
            break;
        const QByteArray name = input.mid(at + 4, nameEnd - at - 4).left(200);
        qsizetype next = input.indexOf("\n=== ", nameEnd);
        parts.append({name, input.mid(nameEnd + 1, (next < 0 ? input.size() : next) - nameEnd - 1)});
        at = next < 0 ? -1 : next + 1;
    }
    if (parts.isEmpty())
        return 0;
    QString error;
    const auto wb = ExcelWorkbook::fromXlsxBytes(storedZip(parts), &error);
    if (!wb)
        return 0;
    for (int sheet = 0; sheet < wb->sheetCount(); ++sheet)
        for (int row = 1; row <= 4; ++row)
            for (int col = 1; col <= 4; ++col)
                (void)wb->cellText(sheet, row, col);
    return 0;
}
