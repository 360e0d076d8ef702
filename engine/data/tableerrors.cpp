/*
 * Builds a table error's text by prefixing the database layer's message.
 */
#include "engine/data/tableerrors.h"

QString TableErrorMessage(const DatabaseError& e)
{
    return QStringLiteral("The tables cannot be read: ") + e.message();
}
