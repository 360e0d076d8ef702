/*
 * Finds one named stream inside an OLE compound file and reads from it the name of the sheet an
 * .xls workbook opens on. compoundFileStream builds the sector allocation table from the header
 * and its DIFAT chain, reads the directory, then follows the entry's chain in regular sectors or,
 * for small streams, in the root's mini stream with its own table. xlsActiveSheetName walks the
 * BIFF records of the workbook globals, gathering sheet names and the active tab index. Every read
 * goes through Bytes and every chain through readChain, so any overrun, loop or size beyond the
 * file gives nothing.
 */
#include "activesheet.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// Sector numbers from this one on mark the end of a chain or a free sector.
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
// Only the root's start is tested against this: a start at or above it means the mini stream has
// no sectors and stays empty.
constexpr std::uint32_t kFirstSpecial = 0xFFFFFFFA;

// Bytes with checked little-endian reads: a read past the end fails.
struct Bytes {
    const unsigned char* data = nullptr;
    std::size_t size = 0;

    // Written as length <= size - at once at <= size holds, so at + length is never formed and
    // cannot wrap; with size 8, has(6, 2) holds and has(7, 2) fails.
    bool has(std::size_t at, std::size_t length) const { return at <= size && length <= size - at; }
    std::optional<std::uint16_t> u16(std::size_t at) const
    {
        if (!has(at, 2))
            return std::nullopt;
        // Little-endian: the bytes 0x34 0x12 give 0x1234.
        return static_cast<std::uint16_t>(data[at] | data[at + 1] << 8);
    }
    std::optional<std::uint32_t> u32(std::size_t at) const
    {
        if (!has(at, 4))
            return std::nullopt;
        return std::uint32_t(data[at]) | std::uint32_t(data[at + 1]) << 8 | std::uint32_t(data[at + 2]) << 16 |
               std::uint32_t(data[at + 3]) << 24;
    }
};

// Appends the blocks of a chain: block s lies at blockAt(s) (nothing when
// outside) and the next block is table[s]. A chain longer than the table
// (a loop) or than `limit` bytes fails.
template <typename BlockAt>
bool readChain(std::uint32_t start, const std::vector<std::uint32_t>& table, const Bytes& source, BlockAt blockAt,
               std::size_t blockSize, std::size_t limit, std::vector<unsigned char>& out)
{
    // Each step visits one table entry, so more steps than entries means some block was reached
    // twice.
    std::size_t steps = 0;
    for (std::uint32_t s = start; s != kEndOfChain; s = table[s]) {
        // Fails only once out already holds limit + blockSize bytes: with limit 100 and blocks of
        // 64, blocks are appended at 0, 64 and 128 bytes and a fourth fails, so callers trim the
        // result.
        if (s >= table.size() || ++steps > table.size() || out.size() >= limit + blockSize)
            return false;
        const std::optional<std::size_t> at = blockAt(s);
        if (!at || !source.has(*at, blockSize))
            return false;
        out.insert(out.end(), source.data + *at, source.data + *at + blockSize);
    }
    return true;
}

// One to four bytes by the size of the code point; 0xE9 becomes 0xC3 0xA9.
void appendUtf8(std::string& out, std::uint32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// `count` UTF-16LE units at `at` (checked by the caller) as UTF-8; a lone
// surrogate becomes U+FFFD.
std::string utf16ToUtf8(const Bytes& b, std::size_t at, std::size_t count)
{
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t c = *b.u16(at + 2 * i);
        // A high surrogate followed by a low one makes one code point: 0xD83D then 0xDE00 gives
        // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < count) {
            const std::uint32_t low = *b.u16(at + 2 * (i + 1));
            if (low >= 0xDC00 && low < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            } else {
                c = 0xFFFD;
            }
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
        }
        appendUtf8(out, c);
    }
    return out;
}

// Latin-1 bytes (the low bytes of the compressed BIFF8 texts) as UTF-8.
std::string latin1ToUtf8(const Bytes& b, std::size_t at, std::size_t count)
{
    std::string out;
    for (std::size_t i = 0; i < count; ++i)
        appendUtf8(out, b.data[at + i]);
    return out;
}

// Only ASCII letters are folded; any other byte must match exactly.
bool sameNameIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

}  // namespace

std::optional<std::vector<unsigned char>> compoundFileStream(const unsigned char* data, std::size_t size,
                                                             const std::vector<std::string>& names)
{
    static const unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    const Bytes file{data, size};
    // The header alone takes 512 bytes.
    if (!data || size < 512 || std::memcmp(data, kSignature, 8) != 0)
        return std::nullopt;
    const auto sectorShift = file.u16(0x1E), miniShift = file.u16(0x20);
    // Only 512- or 4096-byte sectors and 64-byte mini sectors are read.
    if ((*sectorShift != 9 && *sectorShift != 12) || *miniShift != 6)
        return std::nullopt;
    const std::size_t sectorSize = std::size_t(1) << *sectorShift;
    // Whole sectors only, after the header (which fills sector -1); a last,
    // partial sector is no sector.
    if (size < sectorSize)
        return std::nullopt;
    // With 512-byte sectors a 2048-byte file has 3 sectors, numbered 0 to 2 after the header.
    const std::size_t sectorCount = size / sectorSize - 1;
    auto sectorAt = [&](std::uint32_t s) -> std::optional<std::size_t> {
        if (s >= sectorCount)
            return std::nullopt;
        // Sector 0 starts right after the header: sector s lies at (s + 1) * sectorSize.
        return (std::size_t(s) + 1) * sectorSize;
    };
    // Entries of 4 bytes: 128 per 512-byte sector.
    const std::size_t perSector = sectorSize / 4;

    // The allocation table: its sectors are listed in the header (109) and
    // then in the DIFAT sectors, each ending with the number of the next.
    // There cannot be more of them than sectors in the file.
    const std::uint32_t fatCount = *file.u32(0x2C);
    if (fatCount == 0 || fatCount > sectorCount)
        return std::nullopt;
    std::vector<std::uint32_t> fatSectors;
    fatSectors.reserve(fatCount);
    // The header holds up to 109 of the table's sector numbers, from 0x4C.
    for (std::size_t i = 0; i < 109 && fatSectors.size() < fatCount; ++i)
        fatSectors.push_back(*file.u32(0x4C + 4 * i));
    std::uint32_t difat = *file.u32(0x44);
    std::vector<bool> visited(sectorCount, false);
    while (fatSectors.size() < fatCount) {
        const auto at = sectorAt(difat);
        if (!at || visited[difat])
            return std::nullopt;  // outside the file, or a loop
        visited[difat] = true;
        // Only perSector - 1 entries are sector numbers: 127 in a 512-byte sector, the last being
        // the next DIFAT sector.
        for (std::size_t i = 0; i + 1 < perSector && fatSectors.size() < fatCount; ++i)
            fatSectors.push_back(*file.u32(*at + 4 * i));
        difat = *file.u32(*at + 4 * (perSector - 1));
    }
    std::vector<std::uint32_t> fat;
    fat.reserve(std::size_t(fatCount) * perSector);
    for (const std::uint32_t s : fatSectors) {
        const auto at = sectorAt(s);
        if (!at)
            return std::nullopt;
        for (std::size_t i = 0; i < perSector; ++i)
            fat.push_back(*file.u32(*at + 4 * i));
    }

    std::vector<unsigned char> dirBytes;
    // The directory's chain starts at the sector named at 0x30 and is bounded by the file size.
    if (!readChain(*file.u32(0x30), fat, file, sectorAt, sectorSize, size, dirBytes))
        return std::nullopt;
    const Bytes dir{dirBytes.data(), dirBytes.size()};
    std::vector<unsigned char> miniStream;
    bool miniRead = false;
    // Directory entries are 128 bytes; a partial last entry is ignored.
    for (std::size_t e = 0; dir.has(e, 128); e += 128) {
        const unsigned type = dir.data[e + 0x42];
        const std::size_t nameBytes = *dir.u16(e + 0x40);
        const std::uint32_t start = *dir.u32(e + 0x74);
        const std::size_t streamSize = *dir.u32(e + 0x78);
        // Only the first root entry is read; a later one is skipped as not a stream.
        if (type == 5 && !miniRead) {  // the root: holder of the small streams
            if (start < kFirstSpecial &&
                !readChain(start, fat, file, sectorAt, sectorSize, std::min(streamSize, size), miniStream))
                return std::nullopt;
            // The chain holds whole sectors; the mini stream ends at the root's stated size.
            miniStream.resize(std::min(miniStream.size(), streamSize));
            miniRead = true;
            continue;
        }
        // Only stream entries (type 2); the name length counts bytes including a terminating zero
        // unit, so at most 31 characters.
        if (type != 2 || nameBytes < 2 || nameBytes > 64 || nameBytes % 2 != 0)
            continue;
        // "Workbook" has a length of 18 bytes: (18 - 2) / 2 = 8 units.
        const std::string name = utf16ToUtf8(dir, e, (nameBytes - 2) / 2);
        if (std::none_of(names.begin(), names.end(),
                         [&](const std::string& n) { return sameNameIgnoringCase(name, n); }))
            continue;
        if (streamSize > size)
            return std::nullopt;
        std::vector<unsigned char> bytes;
        bool ok = false;
        // The cutoff at 0x38 sorts streams: at or above it they lie in regular sectors, below it
        // in 64-byte blocks of the mini stream.
        if (streamSize >= *file.u32(0x38)) {
            ok = readChain(start, fat, file, sectorAt, sectorSize, streamSize, bytes);
        } else if (miniRead) {
            std::vector<unsigned char> miniFatBytes;
            // The mini table is read only when a small stream is wanted, from the chain starting
            // at 0x3C.
            if (!readChain(*file.u32(0x3C), fat, file, sectorAt, sectorSize, size, miniFatBytes))
                return std::nullopt;
            const Bytes miniFatView{miniFatBytes.data(), miniFatBytes.size()};
            std::vector<std::uint32_t> miniFat;
            for (std::size_t i = 0; miniFatView.has(i, 4); i += 4)
                miniFat.push_back(*miniFatView.u32(i));
            const Bytes mini{miniStream.data(), miniStream.size()};
            // Block s lies at s * 64; readChain checks each block against the mini stream's bytes.
            auto miniAt = [](std::uint32_t s) -> std::optional<std::size_t> { return std::size_t(s) * 64; };
            // Without a root entry read before this one, ok stays false and nothing is returned.
            ok = readChain(start, miniFat, mini, miniAt, 64, streamSize, bytes);
        }
        // The chain was read in whole blocks, so it is cut to the stated size.
        if (!ok || bytes.size() < streamSize)
            return std::nullopt;
        bytes.resize(streamSize);
        return bytes;
    }
    // No entry matched any of the names.
    return std::nullopt;
}

std::optional<std::string> xlsActiveSheetName(const unsigned char* file, std::size_t size)
{
    // "Workbook" is the BIFF8 stream name, "Book" the older one.
    const auto stream = compoundFileStream(file, size, {"Workbook", "Book"});
    if (!stream)
        return std::nullopt;
    const Bytes s{stream->data(), stream->size()};
    std::vector<std::string> sheets;
    std::optional<std::size_t> activeTab;
    bool biff8 = false;
    // Each record is a 2-byte id, a 2-byte length and that many data bytes.
    for (std::size_t pos = 0; s.has(pos, 4);) {
        const std::uint16_t id = *s.u16(pos);
        const std::size_t len = *s.u16(pos + 2);
        const std::size_t data = pos + 4;
        if (!s.has(data, len))
            return std::nullopt;
        if (pos == 0) {
            if (id != 0x0809 || len < 2)  // BOF of the workbook globals
                return std::nullopt;
            // The BOF version 0x0600 marks BIFF8, where names carry a flags byte and may be
            // 16-bit.
            biff8 = *s.u16(data) == 0x0600;
        } else if (id == 0x000A) {  // EOF: the end of the globals
            break;
        } else if (id == 0x003D && len >= 12) {  // WINDOW1
            // The active tab index sits at offset 10 of WINDOW1; a later WINDOW1 replaces it.
            activeTab = *s.u16(data + 10);
        } else if (id == 0x0085 && len >= 8) {  // BOUNDSHEET
            // The name length is at offset 6, after the 4-byte stream position and the 2 bytes of
            // state and type; in BIFF8 bit 0 of the next byte marks 16-bit characters.
            const std::size_t cch = s.data[data + 6];
            if (biff8) {
                const bool wide = s.data[data + 7] & 1;
                if (8 + cch * (wide ? 2 : 1) > len)
                    return std::nullopt;
                sheets.push_back(wide ? utf16ToUtf8(s, data + 8, cch) : latin1ToUtf8(s, data + 8, cch));
            } else {
                if (7 + cch > len)
                    return std::nullopt;
                sheets.push_back(latin1ToUtf8(s, data + 7, cch));
            }
        }
        pos = data + len;
    }
    // No WINDOW1 record, or an index beyond the sheets read, gives nothing.
    if (!activeTab || *activeTab >= sheets.size())
        return std::nullopt;
    return sheets[*activeTab];
}
