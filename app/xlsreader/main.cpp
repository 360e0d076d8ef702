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
#include "activesheet.h"

#include <freexl.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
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

// The whole file, for the active sheet; nothing when it cannot be read.
std::optional<std::vector<unsigned char>> fileBytes(const char* path)
{
    std::FILE* f = std::fopen(path, "rb");
    if (!f)
        return std::nullopt;
    std::vector<unsigned char> bytes;
    unsigned char buffer[65536];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    if (!ok)
        return std::nullopt;
    return bytes;
}

int read(const char* path)
{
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
    std::printf("CSXLS 1\n");
    std::vector<std::string> names;
    for (unsigned int s = 0; s < sheetCount; ++s) {
        const char* name = nullptr;
        rc = freexl_get_worksheet_name(handle, static_cast<unsigned short>(s), &name);
        if (rc != FREEXL_OK || !name)
            return fail(handle, rc, "sheet name");
        names.emplace_back(name);
        std::printf("SHEET %s\n", escaped(name).c_str());
    }
    if (const auto bytes = fileBytes(path)) {
        if (const auto active = xlsActiveSheetName(bytes->data(), bytes->size())) {
            for (std::size_t s = 0; s < names.size(); ++s) {
                if (names[s] == *active) {
                    std::printf("ACTIVE %zu\n", s);
                    break;
                }
            }
        }
    }
    for (unsigned int s = 0; s < sheetCount; ++s) {
        unsigned int rows = 0;
        unsigned short cols = 0;
        rc = freexl_select_active_worksheet(handle, static_cast<unsigned short>(s));
        if (rc == FREEXL_OK)
            rc = freexl_worksheet_dimensions(handle, &rows, &cols);
        if (rc != FREEXL_OK)
            return fail(handle, rc, "sheet");
        for (unsigned int r = 0; r < rows && r < kMaxRow; ++r) {
            for (unsigned int c = 0; c < cols && c < kMaxCol; ++c) {
                FreeXL_CellValue v;
                if (freexl_get_cell_value(handle, r, static_cast<unsigned short>(c), &v) != FREEXL_OK)
                    continue;
                switch (v.type) {
                case FREEXL_CELL_INT: std::printf("N %u %u %u %d\n", s, r + 1, c + 1, v.value.int_value); break;
                case FREEXL_CELL_DOUBLE:
                    std::printf("N %u %u %u %.17g\n", s, r + 1, c + 1, v.value.double_value);
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME:
                    if (v.value.text_value)
                        std::printf("T %u %u %u %s\n", s, r + 1, c + 1, escaped(v.value.text_value).c_str());
                    break;
                default: break;
                }
            }
        }
    }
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
