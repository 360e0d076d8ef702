#pragma once
// The program's save dialog: Qt's own file dialog rather than the desktop's,
// so that it speaks the windows' language (Qt's translation, qttranslation.h)
// whatever the language of the desktop. Its file list shows the sizes, types
// and dates in that language too, with the dates in a format this Qt can
// print (formattableDateTimeFormat).
#include <QIdentityProxyModel>
#include <QString>

class QWidget;

// Asks for a file name to save under; empty when the user cancels.
QString askSaveFileName(QWidget* parent, const QString& title, const QString& filter);

// The file list of that dialog over Qt's file-system model: the size of a
// file, the type of an entry and the date it was modified in the language of
// Qt's texts (qtTextsLocale(); without a translation the sizes and types are
// the model's own), every date in the locale's short format as this Qt can
// print it.
class FileListInLanguage : public QIdentityProxyModel {
    Q_OBJECT
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};
