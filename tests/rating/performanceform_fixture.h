#pragma once
// The rating form on the demonstration program directory: each test program
// works on its own copy of it; each test opens the data module on the copy,
// makes a series current as the start menu does and shows the form.
#include "engine/base/appstate.h"
#include "engine/base/messages.h"
#include "engine/base/numbers.h"
#include "engine/base/ratingstate.h"
#include "engine/data/datamodule.h"
#include "engine/properties/refprops.h"
#include "fixtures/demodir.h"
#include "fixtures/reset_rating.h"
#include "fixtures/testenv.h"
#include "rating/performance.h"
#include "rating/table.h"
#include "rating/updown.h"
#include "shell/programfiles.h"
#include "shell/translation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace perftest {

// This test program's copy of the demonstration program directory (made on
// first use); empty when it could not be made.
inline QString demoDir()
{
    static std::unique_ptr<QTemporaryDir> dir;
    static bool made = false;
    if (!dir) {
        dir = std::make_unique<QTemporaryDir>();
        QString error;
        made = dir->isValid() && makeDemoProgramDir(dir->path(), &error);
        if (!made)
            qWarning("demonstration program directory: %s", qPrintable(error));
    }
    return made ? dir->path() + QLatin1Char('/') : QString();
}

// Fresh program state with the data module open on the demonstration data:
// this test program's copy, or the program directory `programDir` (a path
// ending in '/').
inline bool openDemoData(const QString& programDir = QString())
{
    const QString dir = programDir.isEmpty() ? demoDir() : programDir;
    if (dir.isEmpty())
        return false;
    resetRatingLayerState();
    // The performance notes that open at a run's first show (tests of them
    // set this again).
    appState().FirstPerformanceShow = false;
    appState().AppDir = dir;
    QDir::setCurrent(dir);
    QString error;
    if (!DMAllData().DMAllDataCreate(nullptr, &error)) {
        qWarning("data module: %s", qPrintable(error));
        return false;
    }
    return true;
}

// A language file of the demonstration directory, put back as it was when
// the object goes.
struct LanguageFileKept {
    QString path;
    QByteArray before;
    explicit LanguageFileKept(const QString& langName) : path(demoDir() + langName + QStringLiteral(".lng"))
    {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            before = f.readAll();
    }
    ~LanguageFileKept() { write(before); }
    LanguageFileKept(const LanguageFileKept&) = delete;
    LanguageFileKept& operator=(const LanguageFileKept&) = delete;

    void write(const QByteArray& text) const
    {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(text);
    }
};

// Lines added to a language file of the demonstration directory (its one
// section "Translations" runs to the end of the file) for the life of the
// object.
struct LanguageLines : LanguageFileKept {
    LanguageLines(const QString& langName, const QStringList& lines) : LanguageFileKept(langName)
    {
        // The first key of a name wins: the lines go right after the section
        // header, ahead of the file's own captions.
        const QByteArray added = lines.join(QLatin1Char('\n')).toUtf8() + "\n";
        const qsizetype header = before.indexOf("\n[");
        const qsizetype at = before.startsWith('[') ? before.indexOf('\n')
                             : header < 0           ? -1
                                                    : before.indexOf('\n', header + 1);
        write(at < 0 ? before + (before.endsWith('\n') || before.isEmpty() ? "" : "\n") + added
                     : before.left(at + 1) + added + before.mid(at + 1));
    }
};

// A language file of the demonstration directory without the lines of the
// given keys ("frmPerformance.lbl_Base.Caption", ...) for the life of the
// object.
struct LanguageWithout : LanguageFileKept {
    LanguageWithout(const QString& langName, const QStringList& keys) : LanguageFileKept(langName)
    {
        QList<QByteArray> kept;
        for (const QByteArray& line : before.split('\n')) {
            const qsizetype eq = line.indexOf('=');
            if (eq < 0 || !keys.contains(QString::fromUtf8(line.left(eq).trimmed())))
                kept.append(line);
        }
        write(kept.join('\n'));
    }
};

// What the start menu does before it opens the rating form.
inline bool selectSeries(int serialNo)
{
    AppState& app = appState();
    TDMAllData& dm = DMAllData();
    if (!dm.tbSerials.Locate(QStringLiteral("SerialNo"), serialNo))
        return false;
    app.SerialNo = serialNo;
    app.Serial_Type = serialTypeOf(serialNo);
    app.MainSerialName = dm.tbSerials.FieldByName(QStringLiteral("MainSerialName")).AsString();
    app.SerialName = dm.tbSerials.FieldByName(QStringLiteral("SerialName")).AsString();
    dm.tbRef_Kind.Close();
    dm.tbRef_Kind.SetFiltered(false);
    dm.tbRef_Kind.SetFilter(QStringLiteral("SerialNo = ") + IntToStr(serialNo));
    dm.tbRef_Kind.SetFiltered(true);
    dm.tbRef_Kind.Open();
    return true;
}

// Screenshots of the forms, only when asked: with RFORM_SHOTS set, the
// pictures go into that directory when it exists, otherwise into a
// temporary directory of this test program that is kept (its path is
// printed once). Without it nothing is written.
inline void saveShot(QWidget* w, const QString& name)
{
    const QString asked = qEnvironmentVariable("RFORM_SHOTS");
    if (asked.isEmpty() || !w)
        return;
    static QString dir;
    if (dir.isEmpty()) {
        if (QDir(asked).exists()) {
            dir = asked;
        } else {
            static QTemporaryDir tmp(QDir::tempPath() + QStringLiteral("/") + QCoreApplication::applicationName() +
                                     QStringLiteral("-shots-XXXXXX"));
            tmp.setAutoRemove(false);
            dir = tmp.path();
            qInfo("screenshots in %s", qPrintable(dir));
        }
    }
    w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// A rating form shown for a series, its show and activation run.
struct Form {
    MessageCapture messages;
    QPointer<TfrmPerformance> f;

    // unitSystem 0 SI, 1 Imperial; language 0 English, 1 Chinese, 2 Russian;
    // systemLangId the system's locale, which chooses the Chinese file
    // (0x0404 traditional, 0x0804 simplified).
    explicit Form(int serialNo, bool firstRefrigerantChange = true, int unitSystem = 0, int language = 0,
                  int systemLangId = 0x0404)
    {
        if (!openDemoData())
            qFatal("the demonstration program directory could not be opened");
        setSystemLangIdProvider([systemLangId] { return systemLangId; });
        if (!selectSeries(serialNo))
            qFatal("no series %d", serialNo);
        appState().FirstRefrigerantChange = firstRefrigerantChange;
        appState().UnitSystem = unitSystem;
        appState().Language = language;
        f = new TfrmPerformance();
        f->show();
        settle();
    }
    ~Form()
    {
        if (f)
            delete f.data();
    }
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    static void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    template <typename T = QWidget>
    T* c(const char* name) const
    {
        T* w = qobject_cast<T*>(f->component(QString::fromLatin1(name)));
        if (!w)
            qFatal("no component %s", name);
        return w;
    }
    QLabel* label(const char* name) const { return c<QLabel>(name); }
    QLineEdit* edit(const char* name) const { return c<QLineEdit>(name); }
    QComboBox* combo(const char* name) const { return c<QComboBox>(name); }
    QPushButton* button(const char* name) const { return c<QPushButton>(name); }
    bool shown(const char* name) const { return f->isControlVisible(QString::fromLatin1(name)); }
    QString text(const char* name) const
    {
        QWidget* w = c(name);
        if (auto* l = qobject_cast<QLabel*>(w))
            return l->text();
        if (auto* e = qobject_cast<QLineEdit*>(w))
            return e->text();
        if (auto* b = qobject_cast<QComboBox*>(w))
            return b->currentText();
        if (auto* k = qobject_cast<QCheckBox*>(w))
            return k->text();
        return {};
    }
    QStringList items(const char* name) const
    {
        QStringList out;
        QComboBox* b = combo(name);
        for (int i = 0; i < b->count(); ++i)
            out << b->itemText(i);
        return out;
    }
    // The user picks an entry of a list (its change handler runs).
    void pick(const char* name, int index) const
    {
        QComboBox* b = combo(name);
        b->setCurrentIndex(index);
        emit b->activated(index);
        settle();
    }
    void pick(const char* name, const QString& text) const
    {
        const int index = combo(name)->findText(text);
        if (index < 0) {
            QTest::qFail(qPrintable(QStringLiteral("no entry %1 in %2").arg(text, QString::fromLatin1(name))), __FILE__,
                         __LINE__);
            return;
        }
        pick(name, index);
    }
    // The user types a whole entry.
    void type(const char* name, const QString& text) const
    {
        edit(name)->setText(text);
        settle();
    }
    void calculate() const
    {
        button("bnCalculate")->click();
        settle();
    }
    // The 26 result texts, index 1..26.
    QStringList results() const
    {
        QStringList out{QString()};
        for (int i = 1; i <= 26; ++i)
            out << f->resultLabelCaption(i);
        return out;
    }
    int top(const char* name) const { return c(name)->y(); }
};

// The form active with the focus in its supply entry, all of the entry's
// text selected (what typing replaces).
inline QLineEdit* focusSupplyEntry(const Form& w)
{
    w.f->activateWindow();
    if (!QTest::qWaitForWindowActive(w.f))
        return nullptr;
    QLineEdit* entry = w.combo("ComboPower")->lineEdit();
    entry->setFocus(Qt::MouseFocusReason);
    entry->selectAll();
    Form::settle();
    return entry->hasFocus() ? entry : nullptr;
}

// Types `text` key by key; the list's inline completion, which follows
// the keys, is removed at the end, so that the entry holds just the keys.
inline void typeKeys(QLineEdit* entry, const QString& text)
{
    QTest::keyClicks(entry, text);
    QTest::keyClick(entry, Qt::Key_Delete);
    Form::settle();
}

// The performance table window opened from the rating form (after a rating
// of its point, as the Tables button needs) and, with `build`, its table
// built by its Calculate; nullptr when it did not open.
inline QPointer<TfrmTable> openTableWindow(const Form& w, bool build = true)
{
    w.calculate();
    w.button("bnTable")->click();
    Form::settle();
    QPointer<TfrmTable> t = frmTable();
    if (t && build) {
        t->component<QPushButton>(QStringLiteral("bnCalculate"))->click();
        Form::settle();
    }
    return t;
}

}  // namespace perftest
