#pragma once
// The notes windows: plain-text notes of the program directory's "Tdata"
// folder shown read-only in a small centred window (Memo1 fills it), and the
// addresses of the series' web documents.
//
//   TfrmTDataNote         "Technical Data Notes"
//                         Tdata\Technical Data notes<LangSuffix>.txt
//   TfrmPerformanceNote   "Performance Notes"
//                         Tdata\Performance notes<series part><LangSuffix>.txt
//                         (series part "_KJ" for KJ, "_VD5-AV" for VD5-AV and
//                         VD5-AVI, else none)
//   TfrmPerformanceNote2  "Performance Notes"
//                         Tdata\Performance notes2_GQ<LangSuffix>.txt
//
// Each window loads its file when it is shown (translated first), a text
// too long to show at once cut as shell/notesmemo.h says; a missing
// file gives the message "This file(<path>) is not exist, please contact
// Corvane!" and an empty window. The windows free themselves when closed.
#include <QDialog>
#include <QString>

class QPlainTextEdit;

class TNotesWindow : public QDialog {
    Q_OBJECT
public:
    // The full name of the notes file (AppDir + the file's name).
    virtual QString notesFileName() const = 0;
    // Loads the file into Memo1 (the message when it is missing).
    void FormShow();
    QPlainTextEdit* memo() const { return Memo1; }

protected:
    TNotesWindow(const QString& name, const QString& caption, bool verticalScrollBar, QWidget* parent);
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    QPlainTextEdit* Memo1 = nullptr;
};

class TfrmTDataNote : public TNotesWindow {
    Q_OBJECT
public:
    explicit TfrmTDataNote(QWidget* parent = nullptr);
    QString notesFileName() const override;
};

class TfrmPerformanceNote : public TNotesWindow {
    Q_OBJECT
public:
    explicit TfrmPerformanceNote(QWidget* parent = nullptr);
    QString notesFileName() const override;
};

class TfrmPerformanceNote2 : public TNotesWindow {
    Q_OBJECT
public:
    explicit TfrmPerformanceNote2(QWidget* parent = nullptr);
    QString notesFileName() const override;
};

// Whether the rating form opens the second performance notes for the
// refrigerant of this Ref_No: "98", "221", "114", "137", "138", "115", "116",
// "100", "186", "99", and "139" to "144" (compared as texts).
bool opensSecondPerformanceNotes(const QString& refNo);

// Series part of the performance notes' file name for a short series name.
QString performanceNotesSeriesPart(const QString& serialShortName);

// Web documents of the current series on the maker's document host:
//   technical data  /product/Tdata-2/<MainSerialName>/<SerialName>/<model><LangSuffix>.pdf
//   outline         /product/outline/<MainSerialName>/<SerialName>/<model>.pdf
QString technicalDataUrl(const QString& model);
QString outlineUrl(const QString& model);
