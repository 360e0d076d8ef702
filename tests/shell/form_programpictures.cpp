// Pictures of the program directory read ahead on a worker thread: the box
// gets the same pixels as a read of its own, and a missing or damaged
// picture fails as it does without reading ahead (an empty box, one
// message). A picture file is read within a bound of its size.
#include "engine/base/appstate.h"
#include "engine/base/messages.h"
#include "fixtures/namedpipe.h"
#include "fixtures/peakmemory.h"
#include "fixtures/pngtexts.h"
#include "shell/formwidgets.h"
#include "shell/programfiles.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A small picture as a PNG file's bytes.
QByteArray pngOf(const QImage& picture)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return png;
}

}  // namespace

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

    // Every picture reads as the image reader reads its file: the format
    // the name's suffix gives first, and where that format's reader does not
    // know the content (a PNG under a ".jpg" name), or there is no suffix,
    // the format the content tells.
    void aPictureReadsAsTheImageReaderReadsItsFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("format");  // empty: a text
        QTest::addColumn<bool>("readable");
        QTest::newRow("PNG as .png") << "a.png" << QByteArray("PNG") << true;
        QTest::newRow("PNG as .PNG") << "b.PNG" << QByteArray("PNG") << true;
        QTest::newRow("JPEG as .jpeg") << "c.jpeg" << QByteArray("JPG") << true;
        QTest::newRow("BMP as .bmp") << "d.bmp" << QByteArray("BMP") << true;
        QTest::newRow("PNG as .jpg") << "e.jpg" << QByteArray("PNG") << true;
        QTest::newRow("JPEG as .png") << "f.png" << QByteArray("JPG") << true;
        QTest::newRow("BMP as .png") << "i.png" << QByteArray("BMP") << true;
        QTest::newRow("PNG as .dat") << "g.dat" << QByteArray("PNG") << true;
        QTest::newRow("JPEG without a suffix") << "h" << QByteArray("JPG") << true;
        QTest::newRow("a text as .png") << "j.png" << QByteArray() << false;
    }
    void aPictureReadsAsTheImageReaderReadsItsFile()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, format);
        QFETCH(bool, readable);
        const QString path = m_dir.filePath(name);
        if (format.isEmpty()) {
            QFile text(path);
            QVERIFY(text.open(QIODevice::WriteOnly) && text.write("not a picture\n") > 0);
        } else {
            QVERIFY(picture().save(path, format.constData()));
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QImage byFile = QImageReader(&file).read();
        const QImage read = readPictureFile(path);
        QCOMPARE(!read.isNull(), readable);
        QCOMPARE(read, byFile);
    }

    // A picture file is read within kMaxProgramPictureBytes: a PNG of 16 x
    // 16 pixels that carries text chunks up to the bound reads (its pixels),
    // one a byte longer is a picture that cannot be read (an empty box and
    // the one message), read ahead or not. That one is not read at all: the
    // memory of the process hardly grows.
    void aPictureIsReadWithinItsBound_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<bool>("readAhead");
        QTest::addColumn<bool>("readable");
        QTest::newRow("at the bound") << kMaxProgramPictureBytes << false << true;
        QTest::newRow("at the bound, read ahead") << kMaxProgramPictureBytes << true << true;
        QTest::newRow("a byte over") << kMaxProgramPictureBytes + 1 << false << false;
        QTest::newRow("a byte over, read ahead") << kMaxProgramPictureBytes + 1 << true << false;
    }
    void aPictureIsReadWithinItsBound()
    {
        QFETCH(qint64, bytes);
        QFETCH(bool, readAhead);
        QFETCH(bool, readable);
        const QImage small = picture().scaled(16, 16);
        const QByteArray png = pngOf(small);
        const QString name = QStringLiteral("Img/texts-%1.png").arg(bytes);
        if (!QFile::exists(m_dir.filePath(name)))
            QVERIFY(writePngWithTexts(m_dir.filePath(name), png, bytes));

        MessageCapture capture;
        PictureBox box;
        bool read = !readable;
        qint64 grown = -1;
        {
            const PeakMemoryGrowth memory;
            if (readAhead)
                preloadProgramPicture(name);
            read = loadProgramPicture(&box, name);
            grown = memory.grownMb();
        }
        QCOMPARE(read, readable);
        QCOMPARE(box.hasPicture(), readable);
        QCOMPARE(capture.count(), readable ? 0 : 1);
        if (readable) {
            QCOMPARE(box.picture().toImage(), QPixmap::fromImage(QImage::fromData(png)).toImage());
        } else {
            QVERIFY2(capture.texts().value(0).contains(QStringLiteral("is missing or cannot be read")),
                     qPrintable(capture.texts().value(0)));
            if (grown >= 0)
                QVERIFY2(grown < 8, qPrintable(QStringLiteral("grew by %1 MB").arg(grown)));
        }
    }

private:
    // The picture the tests save in every format.
    static QImage picture()
    {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(QColor(200, 210, 230));
        QPainter p(&image);
        p.fillRect(5, 5, 20, 10, Qt::darkBlue);
        return image;
    }

    QTemporaryDir m_dir;
};

QTEST_MAIN(FormProgramPictures)
#include "form_programpictures.moc"
