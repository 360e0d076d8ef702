#include "engine/data/tableerrors.h"

#include "engine/base/messages.h"

QString TableErrorMessage(const DatabaseError& e)
{
    return QStringLiteral("The tables cannot be read: ") + e.message();
}

void ShowTableError(const DatabaseError& e)
{
    if (ratingState().SilentMode != 1)
        showMessage(TableErrorMessage(e), MsgKind::Error);
}
