// xlsreader [--parent PID] [--seconds N] [--megabytes N] FILE
//
// Reads an Excel 97-2003 workbook (.xls) with freexl and prints what it holds,
// one item per line, in UTF-8:
//
//   CSXLS 1                      first line: the format and its version
//   SHEET <name>                 one line per sheet, in the workbook's order
//   ACTIVE <sheet>               the sheet the workbook opens on (from 0), when
//                                it can be told; after the SHEET lines
//   N <sheet> <row> <col> <num>  a number cell (sheet from 0, row and column
//                                from 1; the number in "%.17g" form)
//   T <sheet> <row> <col> <text> a text cell (dates and times as texts too)
//   END                          last line: everything was read
//
// In names and texts a backslash is written "\\", a line feed "\n" and a
// carriage return "\r". When freexl refuses the workbook the output is one
// line "FAIL <freexl error code> <what failed>" and the exit code is 3.
// Usage errors exit with 2. A caller takes a workbook as read only when the
// program exited normally with 0 and the last line is END.
//
// The reader keeps limits of its own, so that a damaged workbook on which the
// parser runs wild cannot take the machine with it, whatever its caller does:
// an address-space limit (--megabytes, 1024 unless given) and a time limit
// (--seconds, 30 unless given). A reader stopped by one ends its output with
// the line "LIMIT memory <megabytes>" or "LIMIT time <seconds>" and exits
// with 5. It ends with its parent (--parent: the caller's process id; without
// it, the parent it was started by): a reader whose caller is gone stops.
//
// It prints nothing of a workbook over the limits of
// shell/workbook/xlslimits.h: before the parser reads the file, one larger
// than kXlsMaxFileBytes gives "LIMIT file <megabytes>"; once the parser has
// read it and before anything is printed, more cells, shared strings and
// sheets than kXlsMaxCells give "LIMIT cells <count>", a text longer than
// kXlsMaxCellTextBytes "LIMIT text <kilobytes>" and texts longer than
// kXlsMaxTextBytes together "LIMIT texts <megabytes>" (each the limit; the
// exit code is 5 too).
#include "activesheet.h"
#include "shell/workbook/xlslimits.h"

#include <freexl.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CS_READER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(CS_READER_ASAN)
#define CS_READER_ASAN 1
#endif

#ifdef CS_READER_ASAN
#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>
#endif

namespace {

constexpr unsigned kMaxRow = 1048576;
constexpr unsigned kMaxCol = 16384;
constexpr long kDefaultMegabytes = 1024;
constexpr long kDefaultSeconds = 30;
constexpr int kLimitExit = 5;

// The line written when a limit stops the reader; made before the limits
// are set, so that a signal handler writes it with write() alone. It starts
// with a line feed: the output before it may stop in the middle of a line.
// What was printed but not yet written is dropped: the output is taken as
// a failure anyway.
char g_timeLine[64];
char g_memoryLine[64];

[[noreturn]] void stopWith(const char* line)
{
    ssize_t ignored = ::write(STDOUT_FILENO, line, std::strlen(line));
    (void)ignored;
    ::_exit(kLimitExit);
}

void stopAtTimeLimit(int)
{
    stopWith(g_timeLine);
}

[[noreturn]] void stopAtMemoryLimit()
{
    stopWith(g_memoryLine);
}

std::string escaped(const char* text)
{
    std::string out;
    for (const char* p = text; *p; ++p) {
        switch (*p) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += *p; break;
        }
    }
    return out;
}

int fail(const void* handle, int code, const char* what)
{
    std::printf("FAIL %d %s\n", code, what);
    std::fflush(stdout);
    if (handle)
        freexl_close(handle);
    return 3;
}

std::optional<long> positiveNumber(const char* text)
{
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || v <= 0)
        return std::nullopt;
    return v;
}

// Ends the reader with its parent; false when the parent is already gone.
bool followParent(pid_t parent)
{
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0)
        return false;
    // The parent may have ended before the line above: then the reader
    // already belongs to another process.
    return ::getppid() == parent;
}

#ifdef CS_READER_ASAN
// AddressSanitizer reserves terabytes of address space for its shadow, so an
// address-space limit cannot be set in a sanitizer build: a watcher thread
// stops the reader when its resident memory reaches the limit instead. It
// looks often, and stops a little below the limit, so that memory growing
// fast between two looks stays under it.
void watchResidentMemory(long megabytes)
{
    const long pageBytes = ::sysconf(_SC_PAGESIZE);
    const long long stopAt = (static_cast<long long>(megabytes) * 1024 * 1024) / 8 * 7;
    std::thread([=] {
        for (;;) {
            std::ifstream statm("/proc/self/statm");
            long long total = 0, resident = 0;
            if (statm >> total >> resident && resident * pageBytes >= stopAt)
                stopAtMemoryLimit();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }).detach();
}
#endif

bool setLimits(long megabytes, long seconds)
{
    std::snprintf(g_timeLine, sizeof g_timeLine, "\nLIMIT time %ld\n", seconds);
    std::snprintf(g_memoryLine, sizeof g_memoryLine, "\nLIMIT memory %ld\n", megabytes);
    struct sigaction action {};
    action.sa_handler = stopAtTimeLimit;
    sigemptyset(&action.sa_mask);
    if (::sigaction(SIGALRM, &action, nullptr) != 0 || ::sigaction(SIGXCPU, &action, nullptr) != 0)
        return false;
    ::alarm(static_cast<unsigned>(seconds));
    // The processor time as well, should the alarm not come through; its
    // hard limit ends the reader in any case.
    struct rlimit cpu {};
    cpu.rlim_cur = static_cast<rlim_t>(seconds);
    cpu.rlim_max = static_cast<rlim_t>(seconds) + 2;
    if (::setrlimit(RLIMIT_CPU, &cpu) != 0)
        return false;
#ifdef CS_READER_ASAN
    watchResidentMemory(megabytes);
#else
    struct rlimit as {};
    as.rlim_cur = as.rlim_max = static_cast<rlim_t>(megabytes) * 1024 * 1024;
    if (::setrlimit(RLIMIT_AS, &as) != 0)
        return false;
#endif
    return true;
}

// Stops the reader at one of the limits of the workbook:
// "LIMIT <kind> <limit>".
[[noreturn]] void stopAtWorkbookLimit(const char* kind, long long limit)
{
    char line[64];
    std::snprintf(line, sizeof line, "\nLIMIT %s %lld\n", kind, limit);
    stopWith(line);
}

// The whole file; nothing when it cannot be read. A
// file larger than kXlsMaxFileBytes stops the reader, whatever its size
// claims to be: no more than that is read.
std::optional<std::vector<unsigned char>> fileBytes(const char* path)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > kXlsMaxFileBytes)
        stopAtWorkbookLimit("file", kXlsMaxFileBytes >> 20);
    std::vector<unsigned char> bytes;
    unsigned char buffer[65536];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        bytes.insert(bytes.end(), buffer, buffer + n);
        if (static_cast<std::int64_t>(bytes.size()) > kXlsMaxFileBytes)
            stopAtWorkbookLimit("file", kXlsMaxFileBytes >> 20);
    }
    ::close(fd);
    if (!ok)
        return std::nullopt;
    return bytes;
}

// The text a cell shows, or nothing for an empty or number cell.
const char* cellText(const FreeXL_CellValue& v)
{
    switch (v.type) {
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME: return v.value.text_value;
    default: return nullptr;
    }
}

// What the workbook holds, counted against the limits.
class Tally {
public:
    void items(std::int64_t n) { m_items += n; }
    void text(const char* t)
    {
        const auto bytes = static_cast<std::int64_t>(std::strlen(t));
        if (bytes > kXlsMaxCellTextBytes)
            stopAtWorkbookLimit("text", kXlsMaxCellTextBytes >> 10);
        m_textBytes += bytes;
    }
    void check() const
    {
        if (m_items > kXlsMaxCells)
            stopAtWorkbookLimit("cells", kXlsMaxCells);
        if (m_textBytes > kXlsMaxTextBytes)
            stopAtWorkbookLimit("texts", kXlsMaxTextBytes >> 20);
    }

private:
    std::int64_t m_items = 0;
    std::int64_t m_textBytes = 0;
};

// Calls cell(sheet, row, column, value) for each cell of each sheet the
// parser holds; false (and the failing code in *rc) when a sheet cannot be
// selected.
template <typename Cell>
bool forEachCell(const void* handle, unsigned int sheetCount, int* rc, Cell cell)
{
    for (unsigned int s = 0; s < sheetCount; ++s) {
        unsigned int rows = 0;
        unsigned short cols = 0;
        *rc = freexl_select_active_worksheet(handle, static_cast<unsigned short>(s));
        if (*rc == FREEXL_OK)
            *rc = freexl_worksheet_dimensions(handle, &rows, &cols);
        if (*rc != FREEXL_OK)
            return false;
        for (unsigned int r = 0; r < rows && r < kMaxRow; ++r) {
            for (unsigned int c = 0; c < cols && c < kMaxCol; ++c) {
                FreeXL_CellValue v;
                if (freexl_get_cell_value(handle, r, static_cast<unsigned short>(c), &v) == FREEXL_OK)
                    cell(s, r, c, v);
            }
        }
    }
    return true;
}

int read(const char* path)
{
    // The file first: its size bounds the parser's work. The sheet the
    // workbook opens on is looked up in it before the parser holds the
    // workbook too.
    std::optional<std::string> active;
    if (const auto bytes = fileBytes(path))
        active = xlsActiveSheetName(bytes->data(), bytes->size());

    const void* handle = nullptr;
    int rc = freexl_open(path, &handle);
    if (rc == FREEXL_INSUFFICIENT_MEMORY)
        stopAtMemoryLimit();
    if (rc != FREEXL_OK)
        return fail(handle, rc, "open");

    unsigned int sheetCount = 0;
    rc = freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheetCount);
    if (rc != FREEXL_OK)
        return fail(handle, rc, "sheet count");
    // Everything is counted before anything is printed.
    Tally tally;
    unsigned int strings = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_STRING_COUNT, &strings) == FREEXL_OK)
        tally.items(strings);
    tally.check();
    std::vector<std::string> names;
    for (unsigned int s = 0; s < sheetCount; ++s) {
        const char* name = nullptr;
        rc = freexl_get_worksheet_name(handle, static_cast<unsigned short>(s), &name);
        if (rc != FREEXL_OK || !name)
            return fail(handle, rc, "sheet name");
        tally.items(1);
        tally.text(name);
        tally.check();
        names.emplace_back(name);
    }
    const bool counted =
        forEachCell(handle, sheetCount, &rc, [&](unsigned int, unsigned int, unsigned int, const FreeXL_CellValue& v) {
            const char* text = cellText(v);
            if (text || v.type == FREEXL_CELL_INT || v.type == FREEXL_CELL_DOUBLE) {
                tally.items(1);
                if (text)
                    tally.text(text);
                tally.check();
            }
        });
    if (!counted)
        return fail(handle, rc, "sheet");

    std::printf("CSXLS 1\n");
    for (const std::string& name : names)
        std::printf("SHEET %s\n", escaped(name.c_str()).c_str());
    if (active) {
        for (std::size_t s = 0; s < names.size(); ++s) {
            if (names[s] == *active) {
                std::printf("ACTIVE %zu\n", s);
                break;
            }
        }
    }
    // The reader never sets a locale, so printf writes its numbers in the C
    // locale ('.' as the decimal point) whatever the desktop's, as the
    // program reads them.
    const bool printed = forEachCell(handle, sheetCount, &rc,
                                     [](unsigned int s, unsigned int r, unsigned int c, const FreeXL_CellValue& v) {
                                         if (v.type == FREEXL_CELL_INT)
                                             std::printf("N %u %u %u %d\n", s, r + 1, c + 1, v.value.int_value);
                                         else if (v.type == FREEXL_CELL_DOUBLE)
                                             std::printf("N %u %u %u %.17g\n", s, r + 1, c + 1, v.value.double_value);
                                         else if (const char* text = cellText(v))
                                             std::printf("T %u %u %u %s\n", s, r + 1, c + 1, escaped(text).c_str());
                                     });
    if (!printed)
        return fail(handle, rc, "sheet");
    std::printf("END\n");
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        return 4;
    freexl_close(handle);
    return 0;
}

int usage()
{
    std::fprintf(stderr, "usage: xlsreader [--parent PID] [--seconds N] [--megabytes N] FILE\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    pid_t parent = ::getppid();
    long seconds = kDefaultSeconds, megabytes = kDefaultMegabytes;
    int i = 1;
    for (; i + 1 < argc && std::strncmp(argv[i], "--", 2) == 0; i += 2) {
        const auto v = positiveNumber(argv[i + 1]);
        if (!v)
            return usage();
        if (std::strcmp(argv[i], "--parent") == 0)
            parent = static_cast<pid_t>(*v);
        else if (std::strcmp(argv[i], "--seconds") == 0)
            seconds = *v;
        else if (std::strcmp(argv[i], "--megabytes") == 0)
            megabytes = *v;
        else
            return usage();
    }
    if (i + 1 != argc)
        return usage();
    if (!followParent(parent))
        return 6;
    if (!setLimits(megabytes, seconds)) {
        std::fprintf(stderr, "xlsreader: the limits cannot be set: %s\n", std::strerror(errno));
        return 2;
    }
    try {
        return read(argv[i]);
    } catch (const std::bad_alloc&) {
        stopAtMemoryLimit();
    }
}
