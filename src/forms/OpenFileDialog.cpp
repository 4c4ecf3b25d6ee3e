#include "OpenFileDialog.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QTreeView>

namespace OpenFileDialog {

QString choose(QWidget *parent, const QString &objectName, const QString &title, const QString &folder, const QString &filter)
{
    QFileDialog dialog(parent, title, folder, filter);
    dialog.setObjectName(objectName);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The filter's caption alone: its case-blind pattern means nothing to a clerk.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    // Room for long backup names with their size and date.
    dialog.resize(dialog.sizeHint().expandedTo(QSize(820, 480)));
    auto *details = dialog.findChild<QTreeView *>();
    auto *files = dialog.findChild<QFileSystemModel *>();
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
