// Pictures of the program directory read ahead on a worker thread: the box
// gets the same pixels as a read of its own, and a missing or damaged
// picture fails as it does without reading ahead (an empty box, one
// message).
#include "engine/base/appstate.h"
#include "engine/base/messages.h"
#include "fixtures/namedpipe.h"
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

    // A named pipe in place of a picture or a notes text is told as a file
    // that cannot be read, at once, read ahead or not: opening it would wait
    // for a writer, with the window waiting on it.
    void aNamedPipeIsNeverWaitedOn()
    {
        const QString picture = m_dir.filePath(QStringLiteral("Img/pipe.jpg"));
        const QString text = m_dir.filePath(QStringLiteral("notes.txt"));
        QVERIFY(makeNamedPipe(picture));
        QVERIFY(makeNamedPipe(text));
        MessageCapture capture;
        PictureBox own, ahead;
        bool ownRead = true, aheadRead = true;
        std::optional<QString> notes = QString();
        QImage image(1, 1, QImage::Format_RGB32);
        QVERIFY(endsWithoutWaiting(picture, [&] {
            ownRead = loadProgramPicture(&own, QStringLiteral("Img\\pipe.jpg"));
            resetMissingFileReports();
            preloadProgramPicture(QStringLiteral("Img\\pipe.jpg"));
            aheadRead = loadProgramPicture(&ahead, QStringLiteral("Img\\pipe.jpg"));
            image = readPictureFile(picture);
        }));
        QVERIFY(endsWithoutWaiting(text, [&] { notes = readProgramText(QStringLiteral("notes.txt"), "notes file"); }));
        QVERIFY(!ownRead);
        QVERIFY(!aheadRead);
        QVERIFY(!own.hasPicture() && !ahead.hasPicture());
        QVERIFY(image.isNull());
        QVERIFY(!notes.has_value());
        QCOMPARE(capture.count(), 3);
        for (const QString& m : capture.texts())
            QVERIFY2(m.contains(QStringLiteral("is missing or cannot be read")), qPrintable(m));
        QVERIFY(isNamedPipe(picture) && isNamedPipe(text));
    }

private:
    QTemporaryDir m_dir;
};

QTEST_MAIN(FormProgramPictures)
#include "form_programpictures.moc"
