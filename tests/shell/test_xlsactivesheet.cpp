// The reader's search for the sheet an .xls workbook opens on, over the
// compound-file container: every read checked, every table bounded by the
// file, on committed and on damaged bytes.
#include "activesheet.h"
#include "fixtures/xlsx.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

std::vector<unsigned char> fixtureBytes(const QString& name)
{
    QFile f(xlsFixturePath(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    const QByteArray b = f.readAll();
    return std::vector<unsigned char>(b.begin(), b.end());
}

void put32(std::vector<unsigned char>& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

// A compound-file header of 512-byte sectors, followed by `sectors` sectors
// of zeros.
std::vector<unsigned char> header(std::size_t sectors)
{
    std::vector<unsigned char> b(512 * (sectors + 1), 0);
    const unsigned char signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::memcpy(b.data(), signature, 8);
    b[0x1E] = 9;  // sectors of 512 bytes
    b[0x20] = 6;  // mini sectors of 64 bytes
    put32(b, 0x38, 4096);
    for (std::size_t i = 0; i < 109; ++i)
        put32(b, 0x4C + 4 * i, 0xFFFFFFFF);
    return b;
}

}  // namespace

TEST(XlsActiveSheet, TheSheetTheWorkbookWasSavedOnIsFound)
{
    const auto active = fixtureBytes(QStringLiteral("active.xls"));
    EXPECT_EQ(xlsActiveSheetName(active.data(), active.size()), std::optional<std::string>("Points"));
    const auto first = fixtureBytes(QStringLiteral("points.xls"));
    EXPECT_EQ(xlsActiveSheetName(first.data(), first.size()), std::optional<std::string>("Sheet1"));
}

TEST(XlsActiveSheet, DamagedContainersGiveNothingAndReadNothingOutsideTheFile)
{
    // Each case reads past its buffer, or builds a table far larger than
    // the file, in code that trusts the container; the sanitizer build
    // catches the first kind.
    std::vector<std::vector<unsigned char>> cases;
    // The allocation table's sectors run on in a DIFAT sector that names
    // itself as the next one, and the header claims millions of them.
    {
        auto b = header(4);
        put32(b, 0x2C, 50000000);  // FAT sectors
        put32(b, 0x40, 1);         // DIFAT sectors
        put32(b, 0x44, 0);         // the first DIFAT sector: sector 0
        for (std::size_t i = 0; i < 127; ++i)
            put32(b, 512 + 4 * i, 1);
        put32(b, 512 + 4 * 127, 0);  // ... whose next is itself
        cases.push_back(b);
    }
    // An allocation-table sector outside the file.
    {
        auto b = header(2);
        put32(b, 0x2C, 1);
        put32(b, 0x4C, 1000);
        put32(b, 0x44, 0xFFFFFFFE);
        cases.push_back(b);
    }
    // A directory chain that loops through the allocation table.
    {
        auto b = header(2);
        put32(b, 0x2C, 1);
        put32(b, 0x4C, 0);     // FAT in sector 0
        put32(b, 0x30, 1);     // directory from sector 1
        put32(b, 512 + 4, 1);  // sector 1 -> sector 1
        put32(b, 0x44, 0xFFFFFFFE);
        cases.push_back(b);
    }
    // The committed damaged workbook the reader accepts.
    cases.push_back(fixtureBytes(QStringLiteral("damaged/difat-overread.xls")));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        // A copy of exactly the file's size, so that the sanitizer sees any
        // read past it.
        const std::vector<unsigned char> exact(cases[i]);
        EXPECT_FALSE(xlsActiveSheetName(exact.data(), exact.size()));
    }
}

TEST(XlsActiveSheet, EveryCutOfAWorkbookIsReadSafely)
{
    // A workbook cut anywhere: its last sector partial, its stream short.
    const auto whole = fixtureBytes(QStringLiteral("active.xls"));
    ASSERT_FALSE(whole.empty());
    for (std::size_t size = 0; size < whole.size(); size += 7) {
        const std::vector<unsigned char> cut(whole.begin(), whole.begin() + static_cast<long>(size));
        const auto name = xlsActiveSheetName(cut.data(), cut.size());
        if (name) {
            EXPECT_EQ(*name, "Points") << size;
        }
    }
}
