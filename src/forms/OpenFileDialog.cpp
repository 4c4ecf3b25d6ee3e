/*
 * Runs Qt's own open dialog for a single existing file and returns the first chosen path, or an
 * empty string when the dialog is not accepted. When an order is given, a proxy model sorts the
 * name column by it while folders sort apart by case-blind name. The tree views then start sorted
 * by name, ascending. Each time the file model finishes loading a folder, the detail view's
 * columns are resized to their contents.
 */
#include "OpenFileDialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QSortFilterProxyModel>
#include <QTreeView>

namespace OpenFileDialog {

namespace {

// The dialog's list sorted by the caller's order of names; the other columns as the file
// system model sorts them.
class OrderedFiles : public QSortFilterProxyModel {
public:
    OrderedFiles(Order before, QObject *parent) : QSortFilterProxyModel(parent), m_before(std::move(before)) {}

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override
    {
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (!files)
            return QSortFilterProxyModel::lessThan(left, right);
        const QFileInfo a = files->fileInfo(left);
        const QFileInfo b = files->fileInfo(right);
        // The result flips with the sort order because a descending sort reverses it, so folders
        // stay first either way.
        if (a.isDir() != b.isDir())
            return (sortOrder() == Qt::AscendingOrder) == a.isDir();
        switch (left.column()) {
        case 0:
            // The caller's order is the list's ascending one.
            return a.isDir() ? a.fileName().compare(b.fileName(), Qt::CaseInsensitive) < 0 : m_before(a.fileName(), b.fileName());
        // Size and date compare the file's bytes and modification time rather than their shown
        // text; the type column and any other use the proxy's default.
        case 1:
            return a.size() < b.size();
        case 3:
            return a.lastModified() < b.lastModified();
        default:
            return QSortFilterProxyModel::lessThan(left, right);
        }
    }

private:
    Order m_before;
};

}

QString choose(QWidget *parent, const QString &objectName, const QString &title, const QString &folder, const QString &filter,
               const Order &before)
{
    QFileDialog dialog(parent, title, folder, filter);
    dialog.setObjectName(objectName);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The filter's caption alone: its case-blind pattern means nothing to a clerk.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    if (before) {
        // The proxy is parented to the dialog, which deletes it.
        dialog.setProxyModel(new OrderedFiles(before, &dialog));
        // Each tree view is sorted by name ascending, so the list opens in the caller's order.
        for (auto *view : dialog.findChildren<QTreeView *>())
            view->sortByColumn(0, Qt::AscendingOrder);
    }
    // Room for long backup names with their size and date.
    dialog.resize(dialog.sizeHint().expandedTo(QSize(820, 480)));
    auto *details = dialog.findChild<QTreeView *>();
    auto *files = dialog.findChild<QFileSystemModel *>();
    // Either may be absent among the dialog's children; then the columns keep their sizes.
    if (details && files)
        QObject::connect(files, &QFileSystemModel::directoryLoaded, details, [details] {
            for (int c = 0; c < details->header()->count(); ++c)
                details->resizeColumnToContents(c);
        });
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.selectedFiles().value(0);
}

}
