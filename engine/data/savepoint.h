#pragma once
// A savepoint on a database connection: what is written between its opening
// and release() is kept or dropped as one, and no other connection writes in
// between (it nests in a transaction of the caller too). Rolled back unless
// released. Used around the check that a row still holds what was read and
// the write that depends on it.
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

class SqlSavepoint {
public:
    SqlSavepoint(const QSqlDatabase& db, const QString& name);
    ~SqlSavepoint();
    SqlSavepoint(const SqlSavepoint&) = delete;
    SqlSavepoint& operator=(const SqlSavepoint&) = delete;

    // False when the savepoint could not be opened (error() says why).
    bool isOpen() const { return m_open; }
    QSqlError error() const { return m_error; }
    // Keeps what was written in it; when that fails, rolls back and returns
    // false (error() says why).
    bool release();
    void rollBack();

private:
    QSqlDatabase m_db;
    QString m_name;
    QSqlError m_error;
    bool m_open = false;
};
