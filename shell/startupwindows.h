#pragma once
// Three windows the program creates at start-up and keeps for the whole run,
// although no operation of the program shows them:
//  - TfrmInform ("Information"): invites the user to look for an upgrade on
//    the maker's web site; "Corvane website" opens the maker's service-program
//    page and closes, "Skip" closes; the window frees itself when closed.
//  - TfrmVersionNote ("frmVersionNote"): empty.
//  - TfrmIPLV1 ("IPLV"): the input layout of a weighted part-load rating
//    (refrigerant, model, supply, cooling method, liquid and suction entries,
//    four load points A to D, results). Its only code is bnCalculateClick,
//    which sends one request to the maker's notice host and discards the
//    reply; nothing is shown.
#include <QDialog>
#include <QString>
#include <QUrl>
#include <functional>

class QComboBox;
class QLineEdit;

class TfrmInform : public QDialog {
    Q_OBJECT
public:
    explicit TfrmInform(QWidget* parent = nullptr);
    void bnWebSiteClick();
    void bnSkipClick();
    // The address bnWebSiteClick opens.
    static QUrl servicePageUrl();
};

class TfrmVersionNote : public QDialog {
    Q_OBJECT
public:
    explicit TfrmVersionNote(QWidget* parent = nullptr);
};

class TfrmIPLV1 : public QDialog {
    Q_OBJECT
public:
    explicit TfrmIPLV1(QWidget* parent = nullptr);
    void bnCalculateClick();
    // The address bnCalculateClick requests.
    static QUrl noticeUrl();
};

// Sends the notice request (a GET whose reply is discarded). Tests replace
// it; an empty function restores the network one. Returns the previous one.
using NoticeRequester = std::function<void(const QUrl&)>;
NoticeRequester setNoticeRequester(NoticeRequester requester);

// The instances, created on first use (the program creates them at
// start-up, in its order of windows). frmInform() creates a new window after
// the previous one freed itself.
TfrmInform& frmInform();
TfrmVersionNote& frmVersionNote();
TfrmIPLV1& frmIPLV1();
// Deletes the instances still existing (the end of the program, tests).
void destroyStartupWindows();
