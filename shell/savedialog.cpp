#include "shell/savedialog.h"

#include "shell/qttranslation.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QTreeView>

#include <algorithm>

namespace {

// Columns of the file-system model.
constexpr int kSizeColumn = 1;
constexpr int kTypeColumn = 2;
constexpr int kDateColumn = 3;

// The type of an entry in the words of Qt's file dialog ("Folder", "xlsx
// File", ...), translated.
QString typeText(const QFileInfo& info)
{
    const auto tr = [](const char* text) { return QCoreApplication::translate("QFileDialog", text); };
    if (info.isRoot())
        return tr("Drive");
    if (info.isDir())
        return tr("Folder");
    if (info.isFile())
        return info.suffix().isEmpty() ? tr("File") : tr("%1 File").arg(info.suffix());
    if (info.isSymLink())
        return tr("Shortcut");
    return tr("Unknown");
}

// Keeps the detail view's date column whole inside the view: whenever the
// columns reach past the view's right edge (the dialog opens at a width
// made for shorter dates, the date column takes its dates' width once they
// are listed, and a vertical scroll bar that shows once a long list is laid
// out takes its width from the view) the dialog widens by what is missing,
// as far as the screen allows. It only ever widens.
class DateColumnInView : public QObject {
public:
    DateColumnInView(QFileDialog* dialog, QTreeView* details) : QObject(dialog), m_dialog(dialog), m_details(details)
    {
        dialog->installEventFilter(this);
        // The folder is listed in the background: the scroll bar may show
        // after the date column has taken its width, with no change of that
        // width to tell it.
        details->verticalScrollBar()->installEventFilter(this);
        // Once the header has settled: while it resizes its sections to
        // their contents it tells each size before it has taken it.
        connect(
            details->header(), &QHeaderView::sectionResized, this,
            [this](int logicalIndex, int, int) {
                if (logicalIndex == kDateColumn)
                    fit();
            },
            Qt::QueuedConnection);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            if (watched == m_dialog)
                fit();
            // Once the view has given the scroll bar its room.
            else if (watched == m_details->verticalScrollBar())
                QMetaObject::invokeMethod(this, &DateColumnInView::fit, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // How far the date column reaches past the view's right edge.
    int overflow() const
    {
        const QHeaderView* header = m_details->header();
        if (header->isSectionHidden(kDateColumn))
            return 0;
        return header->sectionPosition(kDateColumn) + header->sectionSize(kDateColumn) - m_details->viewport()->width();
    }

    void fit()
    {
        if (!m_dialog->isVisible() || !m_details->isVisible())
            return;
        const QScreen* screen = m_dialog->screen();
        const QRect available = screen ? screen->availableGeometry() : QRect();
        const int frame = m_dialog->frameGeometry().width() - m_dialog->width();
        const int widest = available.isValid() ? available.width() - frame : QWIDGETSIZE_MAX;
        // The extra width may be shared with the side bar: a few rounds.
        for (int round = 0; round < 4; ++round) {
            const int missing = overflow();
            const int width = std::min(m_dialog->width() + missing, widest);
            if (missing <= 0 || width <= m_dialog->width())
                break;
            m_dialog->resize(width, m_dialog->height());
        }
        // Still on the screen.
        if (available.isValid() && m_dialog->frameGeometry().right() > available.right())
            m_dialog->move(
                std::max(available.left(), m_dialog->x() - (m_dialog->frameGeometry().right() - available.right())),
                m_dialog->y());
    }

    QFileDialog* m_dialog;
    QTreeView* m_details;
};

}  // namespace

QVariant FileListInLanguage::data(const QModelIndex& index, int role) const
{
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    const int column = index.column();
    if (!files || role != Qt::DisplayRole || column < kSizeColumn || column > kDateColumn)
        return QIdentityProxyModel::data(index, role);
    const QModelIndex source = mapToSource(index);
    const bool translated = !qtTranslationSuffix().isEmpty();
    switch (column) {
    case kSizeColumn:
        if (translated && !files->isDir(source))
            return qtTextsLocale().formattedDataSize(files->size(source));
        break;
    case kTypeColumn:
        if (translated)
            return typeText(files->fileInfo(source));
        break;
    case kDateColumn: {
        const QDateTime modified = files->lastModified(source);
        if (modified.isValid())
            return shortDateTimeText(modified);
        break;
    }
    default: break;
    }
    return QIdentityProxyModel::data(index, role);
}

QString askSaveFileName(QWidget* parent, const QString& title, const QString& filter)
{
    QFileDialog dialog(parent, title, QString(), filter);
    dialog.setObjectName(QStringLiteral("SaveDialog1"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setProxyModel(new FileListInLanguage(&dialog));
    // The detail view's date column takes the width of its dates: a Chinese
    // date with its day period is longer than the column's default width,
    // which cut it in the middle. The dialog widens to show it whole.
    if (auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        details->header()->setSectionResizeMode(kDateColumn, QHeaderView::ResizeToContents);
        new DateColumnInView(&dialog, details);
    }
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.selectedFiles().value(0);
}
