#pragma once
// The about box: program name, version, build date and the maker's contact
// lines. A double click on its picture asks for the maintenance password and,
// when it is right, opens the data-maintenance window.
//
// The start menu creates the box, shows it with showModal() (modalwindow.h:
// the box hides itself while the maintenance window is open, which would end
// a QDialog::exec()) and deletes it afterwards.
#include <QDialog>
#include <functional>

class QLabel;
class PictureBox;

class TfrmAbout : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget* parent = nullptr);

    // Every activation: translate, then show the version and the build date
    // behind their captions.
    void FormActivate();
    void FormShow() {}
    // Password entry and, with the right password, data maintenance.
    void Image1DblClick();
    void cmdAcceptClick();

    PictureBox* Image1 = nullptr;
    QLabel* lbl_version = nullptr;
    QLabel* lbl_date = nullptr;

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
};

// Runs the data-maintenance window modally over the about box (`about` is
// its parent). Installed by the data-maintenance module; until one is
// installed the about box says that the window is not available.
using DataInputRunner = std::function<void(QWidget* about)>;
// Installs the runner (an empty function removes it); returns the previous.
DataInputRunner setDataInputRunner(DataInputRunner runner);
// Shown after a right password while no runner is installed.
QString dataInputUnavailableMessage();
