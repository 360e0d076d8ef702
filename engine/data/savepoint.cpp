/*
 * SqlSavepoint opens a named SQL savepoint when constructed and records the driver error if that
 * fails. It rolls back unless release succeeds.
 */
#include "engine/data/savepoint.h"

#include <QSqlQuery>

SqlSavepoint::SqlSavepoint(const QSqlDatabase& db, const QString& name) : m_db(db), m_name(name)
{
    QSqlQuery q(m_db);
    m_open = q.exec(QStringLiteral("SAVEPOINT ") + m_name);
    if (!m_open)
        m_error = q.lastError();
}

SqlSavepoint::~SqlSavepoint()
{
    rollBack();
}

bool SqlSavepoint::release()
{
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("RELEASE ") + m_name)) {
        m_error = q.lastError();
        rollBack();
        return false;
    }
    m_open = false;
    return true;
}

void SqlSavepoint::rollBack()
{
    if (!m_open)
        return;
    m_open = false;
    QSqlQuery q(m_db);
    // ROLLBACK TO leaves the savepoint in place, so a RELEASE follows to remove it; errors from
    // both are ignored.
    q.exec(QStringLiteral("ROLLBACK TO ") + m_name);
    q.exec(QStringLiteral("RELEASE ") + m_name);
}
