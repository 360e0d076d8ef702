// The start-up work done ahead on worker threads: once it has ended, the
// SQLite driver's library is loaded before any connection asks for it (a
// driver file Qt no longer names so would make the reading ahead silently
// useless), the font database is filled, and a connection works as before.
#include "shell/readahead.h"

#include <QFile>
#include <QFontDatabase>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

namespace {

bool mapped(const QByteArray& part)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(part);
}

}  // namespace

class FormReadAhead : public QObject {
    Q_OBJECT
private slots:
    void driverLoadedAndFontsFilledAhead()
    {
        QVERIFY(!mapped("/sqldrivers/libqsqlite"));
        {
            const ReadingAhead readingAhead;
        }
        QVERIFY(mapped("/sqldrivers/libqsqlite"));
        QVERIFY(QFontDatabase::hasFamily(QStringLiteral("Liberation Serif")));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("readahead"));
            db.setDatabaseName(QStringLiteral(":memory:"));
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("SELECT 6 * 7")));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toInt(), 42);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("readahead"));
    }
};

QTEST_MAIN(FormReadAhead)
#include "form_readahead.moc"
