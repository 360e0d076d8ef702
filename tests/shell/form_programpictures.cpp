// Pictures of the program directory read ahead on a worker thread: the box
// gets the same pixels as a read of its own, and a missing or damaged
// picture fails as it does without reading ahead (an empty box, one
// message).
#include "engine/base/appstate.h"
#include "engine/base/messages.h"
#include "shell/formwidgets.h"
#include "shell/programfiles.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

class FormProgramPictures : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        resetMissingFileReports();
        QVERIFY(m_dir.isValid());
        appState().AppDir = m_dir.path() + QLatin1Char('/');
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("Img")));
        QImage picture(120, 80, QImage::Format_RGB32);
        QPainter p(&picture);
        p.fillRect(picture.rect(), QColor(200, 210, 230));
        p.setPen(Qt::darkBlue);
        p.drawEllipse(10, 10, 60, 40);
        p.end();
        QVERIFY(picture.save(m_dir.filePath(QStringLiteral("Img/back.jpg")), "JPG", 90));
        QFile damaged(m_dir.filePath(QStringLiteral("Img/damaged.jpg")));
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write("\xFF\xD8\xFF\xE0 not a picture");
    }
    void cleanup() { appState().AppDir.clear(); }

    void readAheadGivesWhatAReadOfItsOwnGives_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("readable");
        QTest::newRow("picture") << "Img\\BACK.jpg" << true;
        QTest::newRow("missing") << "Img\\gone.jpg" << false;
        QTest::newRow("damaged") << "Img\\damaged.jpg" << false;
    }
    void readAheadGivesWhatAReadOfItsOwnGives()
    {
        QFETCH(QString, name);
        QFETCH(bool, readable);
        PictureBox own;
        PictureBox ahead;
        {
            MessageCapture capture;
            QCOMPARE(loadProgramPicture(&own, name), readable);
            QCOMPARE(capture.count(), readable ? 0 : 1);
        }
        resetMissingFileReports();
        MessageCapture capture;
        preloadProgramPicture(name);
        QCOMPARE(loadProgramPicture(&ahead, name), readable);
        QCOMPARE(ahead.hasPicture(), readable);
        QCOMPARE(ahead.picture().toImage(), own.picture().toImage());
        QCOMPARE(capture.count(), readable ? 0 : 1);
        if (!readable)
            QVERIFY(capture.texts().value(0).contains(QStringLiteral("is missing or cannot be read")));
        // Taken once: the next load reads the file again.
        PictureBox again;
        QCOMPARE(loadProgramPicture(&again, name), readable);
        QCOMPARE(again.picture().toImage(), own.picture().toImage());
    }

private:
    QTemporaryDir m_dir;
};

QTEST_MAIN(FormProgramPictures)
#include "form_programpictures.moc"
