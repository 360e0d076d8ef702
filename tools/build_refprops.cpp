#include "tools/builder.h"

bool buildPropertyTables(const QString& source, const QString& out)
{
    Q_UNUSED(source);
    Q_UNUSED(out);
    return true;
}
