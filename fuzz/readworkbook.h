#pragma once
// What the .xlsx fuzz targets do with a package: read it as an import or an
// export's template is read (the workbook, its relationships, shared
// strings and sheets), then every sheet's first cells as texts and the
// sheet it opens on. A refusal is a result; a crash, a sanitizer report, a
// leak, a hang or memory beyond the fuzzer's limit is a fault.
#include "shell/workbook/excelworkbook.h"

#include <QByteArray>
#include <QString>

inline void readWorkbookLikeAnImport(const QByteArray& package)
{
    QString error;
    const auto wb = ExcelWorkbook::fromXlsxBytes(package, &error);
    if (!wb)
        return;
    for (int sheet = 0; sheet < wb->sheetCount(); ++sheet)
        for (int row = 1; row <= 4; ++row)
            for (int col = 1; col <= 4; ++col)
                (void)wb->cellText(sheet, row, col);
    (void)wb->activeSheet();
}
