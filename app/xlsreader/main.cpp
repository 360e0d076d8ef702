// xlsreader FILE
//
// Reads an Excel 97-2003 workbook (.xls) with freexl and prints what it holds,
// one item per line, in UTF-8:
//
//   CSXLS 1                      first line: the format and its version
//   SHEET <name>                 one line per sheet, in the workbook's order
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
#include <freexl.h>

#include <cstdio>
#include <string>

namespace {

constexpr unsigned kMaxRow = 1048576;
constexpr unsigned kMaxCol = 16384;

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

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: xlsreader FILE\n");
        return 2;
    }
    const void* handle = nullptr;
    int rc = freexl_open(argv[1], &handle);
    if (rc != FREEXL_OK)
        return fail(handle, rc, "open");

    unsigned int sheetCount = 0;
    rc = freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheetCount);
    if (rc != FREEXL_OK)
        return fail(handle, rc, "sheet count");
    std::printf("CSXLS 1\n");
    for (unsigned int s = 0; s < sheetCount; ++s) {
        const char* name = nullptr;
        rc = freexl_get_worksheet_name(handle, static_cast<unsigned short>(s), &name);
        if (rc != FREEXL_OK || !name)
            return fail(handle, rc, "sheet name");
        std::printf("SHEET %s\n", escaped(name).c_str());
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
                case FREEXL_CELL_INT:
                    std::printf("N %u %u %u %d\n", s, r + 1, c + 1, v.value.int_value);
                    break;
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
