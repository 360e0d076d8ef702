#include "shell/savedialog.h"

#include "shell/qttranslation.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QTreeView>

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
    // which cut it in the middle.
    if (auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView")))
        details->header()->setSectionResizeMode(kDateColumn, QHeaderView::ResizeToContents);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.selectedFiles().value(0);
}
