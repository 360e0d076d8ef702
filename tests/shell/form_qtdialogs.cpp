// Qt's own dialogs in the language of the windows: the export's save dialog,
// the message boxes' standard buttons, the input box and the print preview
// carry Qt's translation for the windows' language (and English again when
// the language goes back), and the file list's sizes, types and dates are in
// that language, with times that tell morning from afternoon.
#include "engine/base/appstate.h"
#include "engine/base/messages.h"
#include "fixtures/reset_shell.h"
#include "shell/excelexport.h"
#include "shell/guimessages.h"
#include "shell/inputbox.h"
#include "shell/qttranslation.h"
#include "shell/reportpage.h"
#include "shell/savedialog.h"
#include "shell/translation.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QCompleter>
#include <QDateTime>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

#include <algorithm>
#include <functional>

namespace {

struct Language {
    const char* name;
    int language;      // Language global
    int systemLangId;  // locale of the system (chooses the Chinese file)
    const char* cancel;
    const char* save;
};
// The texts Qt's translations give the save dialog's two buttons.
const Language Languages[] = {
    {"TRChinese", 1, 0x0404, "取消", "儲存(&S)"},
    {"GBChinese", 1, 0x0804, "取消", "保存(&S)"},
    {"Russian", 2, 0x0409, "Отмена", "&Сохранить"},
};

void useLanguage(int language, int systemLangId)
{
    setSystemLangIdProvider([systemLangId] { return systemLangId; });
    appState().Language = language;
    TranslateActiveForm(language, nullptr);
}

// Runs `step` on the front modal dialog of class T as soon as it shows
// (polling the event loop of its exec); the step must close it.
template <class T>
void onModal(std::function<void(T*)> step)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, step] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        step(dialog);
    });
    timer->start();
}

// Every text the user can read in `w` and its children: labels, buttons and
// their tips, list items, headers and rows of the views, actions (menus),
// the window title.
QStringList visibleTexts(QWidget* w)
{
    QStringList out{w->windowTitle()};
    for (QWidget* c : w->findChildren<QWidget*>()) {
        if (!c->isVisibleTo(w))
            continue;
        if (auto* l = qobject_cast<QLabel*>(c))
            out << l->text();
        if (auto* b = qobject_cast<QAbstractButton*>(c))
            out << b->text() << b->toolTip();
        if (auto* combo = qobject_cast<QComboBox*>(c))
            for (int i = 0; i < combo->count(); ++i)
                out << combo->itemText(i);
        if (auto* view = qobject_cast<QAbstractItemView*>(c)) {
            const QAbstractItemModel* m = view->model();
            const QModelIndex root = view->rootIndex();
            for (int col = 0; col < m->columnCount(root); ++col)
                out << m->headerData(col, Qt::Horizontal).toString();
            for (int r = 0; r < m->rowCount(root); ++r)
                for (int col = 0; col < m->columnCount(root); ++col)
                    out << m->index(r, col, root).data().toString();
        }
    }
    for (QAction* a : w->findChildren<QAction*>())
        out << a->text() << a->toolTip();
    return out;
}

// Words in Latin letters that are English: what is left of a text after the
// names the user gave (files, folders, paths), the product and file-type
// names and the keys of shortcuts are taken out.
QStringList englishWords(const QStringList& texts, const QStringList& allowed)
{
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
    QStringList found;
    for (QString t : texts) {
        for (const QString& a : allowed)
            t.remove(a);
        for (auto it = word.globalMatch(t); it.hasNext();)
            found << it.next().captured() + QStringLiteral(" in \"") + t + QLatin1Char('"');
    }
    return found;
}

QAbstractButton* buttonWithText(QWidget* w, const QString& text)
{
    for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
        if (b->isVisibleTo(w) && b->text() == text)
            return b;
    return nullptr;
}

// A folder with a folder and a file, the file modified at 17:17 on 13
// December 2026 (afternoon), for the dialog's file list.
struct ListedFolder {
    QTemporaryDir dir;
    QDateTime modified{QDate(2026, 12, 13), QTime(17, 17)};
    // With `workbooks` workbooks modified at that time instead.
    explicit ListedFolder(int workbooks = 0)
    {
        if (workbooks == 0) {
            QDir(dir.path()).mkdir(QStringLiteral("sub"));
            write(QStringLiteral("old.xlsx"));
        }
        for (int i = 1; i <= workbooks; ++i)
            write(QStringLiteral("book%1.xlsx").arg(i, 2, 10, QLatin1Char('0')));
    }
    void write(const QString& name) const
    {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::WriteOnly)) {
            f.write(QByteArray(2048, 'x'));
            f.flush();
            f.setFileTime(modified, QFileDevice::FileModificationTime);
            f.close();
        }
    }
};

// One folder for every opening of the dialog: the dialog opens where the
// last one was left, and that folder must still be there.
ListedFolder& listedFolder()
{
    static ListedFolder folder;
    return folder;
}
// A folder of 24 workbooks: a list longer than the detail view is high.
ListedFolder& crowdedFolder()
{
    static ListedFolder folder(24);
    return folder;
}

// The rows of the dialog's detail view once the folder is listed and the
// details of its entries have arrived (empty when they do not come).
QList<QStringList> listedRows(QFileDialog* dialog, int expected)
{
    QList<QStringList> rows;
    auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!view)
        return rows;
    const QAbstractItemModel* m = view->model();
    auto rowsNow = [&] {
        rows.clear();
        for (int r = 0; r < m->rowCount(view->rootIndex()); ++r) {
            QStringList row;
            for (int c = 0; c < m->columnCount(view->rootIndex()); ++c)
                row << m->index(r, c, view->rootIndex()).data().toString();
            rows << row;
        }
        return rows.size() == expected &&
               std::all_of(rows.cbegin(), rows.cend(), [](const QStringList& r) { return !r.value(3).isEmpty(); });
    };
    if (!QTest::qWaitFor(rowsNow, 5000))
        rows.clear();
    return rows;
}

}  // namespace

class FormQtDialogs : public QObject {
    Q_OBJECT

    // Qt's file dialog keeps its column widths in the user's settings: the
    // tests start from none and leave the user's as they are.
    QTemporaryDir userSettings;

private slots:
    void initTestCase()
    {
        QVERIFY(userSettings.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, userSettings.path());
        installGuiMessageSink();
        QVERIFY2(QFile::exists(qtTranslationFile(QStringLiteral("_TR"))),
                 "Qt's translations are not installed (Debian package qt6-translations-l10n)");
    }
    void cleanup() { resetShellState(); }

    // The files of Qt's translations by language suffix.
    void translationFiles()
    {
        QVERIFY(qtTranslationFile(QStringLiteral("_TR")).endsWith(QLatin1String("/qtbase_zh_TW.qm")));
        QVERIFY(qtTranslationFile(QStringLiteral("_GB")).endsWith(QLatin1String("/qtbase_zh_CN.qm")));
        QVERIFY(qtTranslationFile(QStringLiteral("_RUS")).endsWith(QLatin1String("/qtbase_ru.qm")));
        QVERIFY(qtTranslationFile(QStringLiteral("_eng")).isEmpty());
        QVERIFY(qtTranslationFile(QString()).isEmpty());
    }

    // Formats of this Qt's locale data with the day period "B" become
    // formats it can print; quoted text and other formats stay.
    void formatsWithTheFlexibleDayPeriod()
    {
        const struct {
            const char* format;
            const char* expected;
        } cases[] = {
            {"yyyy/M/d Bh:mm", "yyyy/M/d APh:mm"},
            {"Bh:mm:ss [t]", "APh:mm:ss [t]"},
            {"BBBBh:mm", "APh:mm"},
            {"h 'B' B", "h 'B' AP"},
            {"h 'o''clock' B", "h 'o''clock' AP"},
            {"dd.MM.yyyy HH:mm", "dd.MM.yyyy HH:mm"},
            {"", ""},
        };
        for (const auto& c : cases)
            QCOMPARE(formattableDateTimeFormat(QString::fromUtf8(c.format)), QString::fromUtf8(c.expected));
        const QLocale taiwan(QLocale::Chinese, QLocale::TraditionalHanScript, QLocale::Taiwan);
        const QDateTime afternoon(QDate(2026, 12, 13), QTime(17, 17));
        QCOMPARE(taiwan.toString(afternoon, formattableDateTimeFormat(taiwan.dateTimeFormat(QLocale::ShortFormat))),
                 QString::fromUtf8("2026/12/13 下午5:17"));
    }

    // The export's save dialog in each language: no English left, and the
    // file list in the language, its times telling the afternoon.
    void saveDialogSpeaksTheWindowsLanguage_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < 3; ++i)
            QTest::newRow(Languages[i].name) << i;
    }
    void saveDialogSpeaksTheWindowsLanguage()
    {
        QFETCH(int, index);
        const Language& l = Languages[index];
        useLanguage(l.language, l.systemLangId);
        const ListedFolder& folder = listedFolder();
        QVERIFY(folder.dir.isValid());
        QDir::setCurrent(folder.dir.path());

        QStringList texts;
        QList<QStringList> rows;
        QString cancelText, saveText;
        bool datesShownWhole = false;
        onModal<QFileDialog>([&](QFileDialog* dialog) {
            rows = listedRows(dialog, 2);
            // The date column is as wide as its dates, also in a dialog as
            // narrow as it first opens on a desktop (a long date was cut in
            // the middle there).
            dialog->resize(560, dialog->height());
            if (auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView")))
                datesShownWhole =
                    !rows.isEmpty() &&
                    QTest::qWaitFor(
                        [&] {
                            return std::all_of(rows.cbegin(), rows.cend(), [&](const QStringList& r) {
                                return view->fontMetrics().horizontalAdvance(r.value(3)) < view->columnWidth(3);
                            });
                        },
                        2000);
            texts = visibleTexts(dialog);
            if (QAbstractButton* cancel = buttonWithText(dialog, QString::fromUtf8(l.cancel)))
                cancelText = cancel->text();
            if (QAbstractButton* save = buttonWithText(dialog, QString::fromUtf8(l.save)))
                saveText = save->text();
            dialog->reject();
        });
        QCOMPARE(askExportTarget(nullptr), QString());
        QVERIFY(datesShownWhole);
        QCOMPARE(cancelText, QString::fromUtf8(l.cancel));
        QCOMPARE(saveText, QString::fromUtf8(l.save));

        // The names the user gave the files and folders, the folder's path
        // (the look-in list, the side bar), the file types of the filter and
        // the symbols of the byte units.
        QStringList allowed{folder.dir.path(), QDir::toNativeSeparators(folder.dir.path())};
        for (const QString& part : folder.dir.path().split(QLatin1Char('/'), Qt::SkipEmptyParts))
            allowed << part;
        allowed << QDir::home().dirName() << QStringLiteral("old.xlsx") << QStringLiteral("sub")
                << QStringLiteral("Excel") << QStringLiteral("*.xlsx") << QStringLiteral("*.xls")
                << QStringLiteral("xlsx") << QStringLiteral("KiB");
        const QStringList english = englishWords(texts, allowed);
        QVERIFY2(english.isEmpty(), qPrintable(english.join(QLatin1Char('\n'))));

        const QLocale locale = qtTextsLocale();
        const QString date =
            locale.toString(folder.modified, formattableDateTimeFormat(locale.dateTimeFormat(QLocale::ShortFormat)));
        QVERIFY2(!date.contains(QLatin1Char('B')), qPrintable(date));
        // The folder first, then the file: name, size, type, date.
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).at(0), QStringLiteral("sub"));
        QCOMPARE(rows.at(1).at(0), QStringLiteral("old.xlsx"));
        QCOMPARE(rows.at(1).at(1), locale.formattedDataSize(2048));
        QCOMPARE(rows.at(1).at(3), date);
        if (index == 0) {
            QCOMPARE(rows.at(0).at(2), QString::fromUtf8("資料夾"));
            QCOMPARE(rows.at(1).at(2), QString::fromUtf8("xlsx 檔案"));
            QCOMPARE(date, QString::fromUtf8("2026/12/13 下午5:17"));
        } else if (index == 2) {
            QCOMPARE(rows.at(0).at(2), QString::fromUtf8("Папка"));
            QCOMPARE(date, QStringLiteral("13.12.2026 17:17"));
        }
    }

    // At its first opening, with no state of the dialog kept, the dialog is
    // wide enough for its detail view to show the date column whole: the
    // column as wide as its longest date and its right edge inside the view
    // (an English date lost its last digit there, a Chinese one its time).
    // So it stays when the dialog then lists a folder of 24 workbooks: the
    // vertical scroll bar that shows once they are listed takes its width
    // from the view (the dates' column keeps its width, and its end was cut).
    void saveDialogFirstOpensWithTheDatesWhole_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("systemLangId");
        QTest::addColumn<bool>("crowded");
        QTest::addColumn<bool>("opensCrowded");
        QTest::newRow("English") << 0 << 0x0409 << false << false;
        QTest::newRow("TRChinese") << 1 << 0x0404 << false << false;
        QTest::newRow("English, then 24 workbooks") << 0 << 0x0409 << true << false;
        QTest::newRow("TRChinese, then 24 workbooks") << 1 << 0x0404 << true << false;
        QTest::newRow("English, on 24 workbooks") << 0 << 0x0409 << true << true;
        QTest::newRow("TRChinese, on 24 workbooks") << 1 << 0x0404 << true << true;
    }
    void saveDialogFirstOpensWithTheDatesWhole()
    {
        QFETCH(int, language);
        QFETCH(int, systemLangId);
        QFETCH(bool, crowded);
        QFETCH(bool, opensCrowded);
        useLanguage(language, systemLangId);
        const ListedFolder& folder = opensCrowded ? crowdedFolder() : listedFolder();
        QVERIFY(folder.dir.isValid());
        QVERIFY(crowdedFolder().dir.isValid());
        QDir::setCurrent(folder.dir.path());
        // The dialog opens where the last one was left: one is left there.
        QFileDialog(nullptr, QString(), folder.dir.path()).setDirectory(folder.dir.path());
        // What Qt's file dialog keeps (the column widths among it) is
        // forgotten: this is the dialog's first opening.
        QSettings(QSettings::UserScope, QStringLiteral("QtProject")).remove(QStringLiteral("FileDialog"));

        QStringList dates;
        int widest = 0, columnWidth = 0, columnRight = 0, viewWidth = 0;
        bool scrollBar = false;
        onModal<QFileDialog>([&](QFileDialog* dialog) {
            auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
            QList<QStringList> rows = listedRows(dialog, opensCrowded ? 24 : 2);
            // The column takes its dates' width once the view has laid them
            // out, and the scroll bar shows (or not).
            const auto measure = [&] {
                widest = 0;
                for (const QStringList& r : rows)
                    widest = std::max(widest, view->fontMetrics().horizontalAdvance(r.value(3)));
                columnWidth = view->columnWidth(3);
                columnRight = view->header()->sectionViewportPosition(3) + columnWidth;
                viewWidth = view->viewport()->width();
                scrollBar = view->verticalScrollBar()->isVisible();
                return !rows.isEmpty() && columnWidth >= widest && columnRight <= viewWidth;
            };
            if (view && crowded && !opensCrowded && QTest::qWaitFor(measure, 2000)) {
                // The user goes into the folder of many workbooks (as typing
                // its path and Enter does).
                dialog->setDirectory(crowdedFolder().dir.path());
                rows = listedRows(dialog, 24);
            }
            if (view) {
                static_cast<void>(QTest::qWaitFor([&] { return measure() && scrollBar == crowded; }, 2000));
                QCoreApplication::processEvents();
                measure();
            }
            for (const QStringList& r : rows)
                dates << r.value(3);
            dialog->reject();
        });
        QCOMPARE(askExportTarget(nullptr), QString());
        QCOMPARE(dates.size(), crowded ? 24 : 2);
        const QString info = dates.mid(0, 2).join(QLatin1String(" | ")) +
                             QStringLiteral(": text %1, column %2, its right edge %3, view %4")
                                 .arg(widest)
                                 .arg(columnWidth)
                                 .arg(columnRight)
                                 .arg(viewWidth);
        QCOMPARE(scrollBar, crowded);
        QVERIFY2(columnWidth >= widest, qPrintable(info));
        QVERIFY2(columnRight <= viewWidth, qPrintable(info));
    }

    // The standard buttons of the message boxes, the input box and the
    // print preview in each language.
    void messageAndInputBoxesSpeakTheWindowsLanguage_data() { saveDialogSpeaksTheWindowsLanguage_data(); }
    void messageAndInputBoxesSpeakTheWindowsLanguage()
    {
        QFETCH(int, index);
        const Language& l = Languages[index];
        useLanguage(l.language, l.systemLangId);
        // Russian keeps the international "OK" of Qt's translation.
        const QStringList allowed{QStringLiteral("OK")};

        for (MsgKind kind : {MsgKind::Information, MsgKind::WarningYesNoCancel}) {
            QStringList texts;
            int buttons = 0;
            onModal<QMessageBox>([&](QMessageBox* box) {
                texts = visibleTexts(box);
                buttons = int(box->buttons().size());
                box->button(kind == MsgKind::Information ? QMessageBox::Ok : QMessageBox::Cancel)->click();
            });
            showMessage(QString::fromUtf8("訊息"), kind, QString::fromUtf8("標題"));
            QCOMPARE(buttons, kind == MsgKind::Information ? 1 : 3);
            const QStringList english = englishWords(texts, allowed);
            QVERIFY2(english.isEmpty(), qPrintable(english.join(QLatin1Char('\n'))));
        }

        QStringList texts;
        onModal<QDialog>([&](QDialog* input) {
            texts = visibleTexts(input);
            input->reject();
        });
        QVERIFY(!InputQuery(QString::fromUtf8("標題"), QString::fromUtf8("數值"), QStringLiteral("1")));
        QVERIFY(!texts.isEmpty());
        QStringList english = englishWords(texts, allowed);
        QVERIFY2(english.isEmpty(), qPrintable(english.join(QLatin1Char('\n'))));

        texts.clear();
        onModal<QDialog>([&](QDialog* preview) {
            texts = visibleTexts(preview);
            preview->reject();
        });
        ReportPage page;
        page.title = QString::fromUtf8("報表");
        PreviewReportPage(page, nullptr);
        QVERIFY(!texts.isEmpty());
        english = englishWords(texts, allowed);
        QVERIFY2(english.isEmpty(), qPrintable(english.join(QLatin1Char('\n'))));
    }

    // The language menu switches Qt's texts with the windows: back to
    // English, the dialog's buttons are English again.
    void switchingBackToEnglish()
    {
        useLanguage(2, 0x0409);
        QCOMPARE(qtTranslationSuffix(), QStringLiteral("_RUS"));
        useLanguage(1, 0x0404);
        QCOMPARE(qtTranslationSuffix(), QStringLiteral("_TR"));
        useLanguage(0, 0x0404);
        QCOMPARE(qtTranslationSuffix(), QString());
        QStringList buttons;
        onModal<QMessageBox>([&](QMessageBox* box) {
            for (QAbstractButton* b : box->buttons())
                buttons << b->text();
            box->button(QMessageBox::Cancel)->click();
        });
        QCOMPARE(askYesNoCancel(QStringLiteral("?")), MsgAnswer::Cancel);
        buttons.sort();
        QCOMPARE(buttons, (QStringList{QStringLiteral("&No"), QStringLiteral("&Yes"), QStringLiteral("Cancel")}));
    }
};

QTEST_MAIN(FormQtDialogs)
#include "form_qtdialogs.moc"
