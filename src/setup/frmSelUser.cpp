/*
 * A modal dialog that offers the names in UTILIZATORI in a combo box that cannot be edited, and
 * hands back one of them. The list is read again when the dialog is shown and each time it becomes
 * the active window. A typed choice is kept across rereads when the name is still listed. OK looks
 * the name up again with Module1::Exista before accepting. Cancel clears the result. After exec
 * the caller reads OkPressed and UserName.
 */
#include "frmSelUser.h"

#include "MessagePresenter.h"
#include "Module1.h"
#include "Module1Lookups.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// The flags give a title bar and a close button only, with a fixed-size hint.
frmSelUser::frmSelUser(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmSelUser"));
    setWindowTitle(QStringLiteral("Selectati utilizatorul"));
    setModal(true);

    auto *frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto *label = new QLabel(QStringLiteral("Utilizator"), frame);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    cboUsername = new QComboBox(frame);
    cboUsername->setObjectName(QStringLiteral("cboUsername"));
    cboUsername->setEditable(false);
    cboUsername->setMinimumContentsLength(12);
    label->setBuddy(cboUsername);
    auto *frameLayout = new QHBoxLayout(frame);
    frameLayout->addWidget(label);
    frameLayout->addWidget(cboUsername, 1);

    cmdOk = new QPushButton(QStringLiteral("Ok"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdOk->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(buttons);
    // SetFixedSize makes the dialog always take the layout's size hint, so the user cannot resize
    // it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(cmdOk, &QPushButton::clicked, this, &frmSelUser::cmdOk_Click);
    // Cancel resets both results, so a caller reading them after reject sees false and an empty
    // name.
    connect(cmdCancel, &QPushButton::clicked, this, [this] {
        m_okPressed = false;
        m_userName.clear();
        reject();
    });
}

void frmSelUser::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centres the dialog on the parent's top-level window; without a parent, Qt's own placement
    // stays.
    if (parentWidget())
        move(parentWidget()->window()->geometry().center() - rect().center());
    // The activation that follows showing also reaches changeEvent, so the first show can read the
    // list twice.
    incarcaUtilizatori();
}

void frmSelUser::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        incarcaUtilizatori();
}

void frmSelUser::incarcaUtilizatori()
{
    // The list is read again whenever the dialog comes forward; the choice stays if the user is
    // still there.
    const QString ales = cboUsername->currentIndex() >= 0 ? cboUsername->currentText() : QString();
    // When no recordset comes back, nume stays empty and the combo is left with no items and no
    // choice.
    Recordset rs = Module1::getDisconectedRecordset(QStringLiteral("SELECT NUME FROM UTILIZATORI ORDER BY NUME"));
    QStringList nume;
    if (!rs.isNone()) {
        for (int r = 0; r < rs.recordCount(); ++r)
            nume.append(rs.valueAt(r, 0).toString());
        Module1::ir(rs);
    }
    // Blocking signals keeps clear, addItems and setCurrentIndex from emitting index-change
    // signals during the refill.
    const QSignalBlocker block(cboUsername);
    cboUsername->clear();
    cboUsername->addItems(nume);
    // For example, if "ANA" was chosen and the list now reads ANA, ION, the index is 0; if ANA is
    // gone, indexOf gives -1 and nothing is chosen.
    cboUsername->setCurrentIndex(ales.isEmpty() ? -1 : int(nume.indexOf(ales)));
}

void frmSelUser::cmdOk_Click()
{
    if (cboUsername->currentIndex() < 0 || cboUsername->currentText().isEmpty()) {
        MsgBoxEx(QStringLiteral("Va rog alegeti utilizatorul!"), vbInformation);
        cboUsername->setFocus();
        return;
    }
    const QString nume = cboUsername->currentText();
    // Failed returns with the focus on the combo and shows no message here. Absent rereads the
    // list, so the missing name disappears from the choices.
    switch (Module1::Exista(nume, QStringLiteral("UTILIZATOR"))) {
    case Module1::Existence::Failed:
        cboUsername->setFocus();
        return;
    case Module1::Existence::Absent:
        MsgBoxEx(QStringLiteral("Utilizatorul ") + nume + QStringLiteral(" nu exista !"), vbCritical);
        incarcaUtilizatori();
        cboUsername->setFocus();
        return;
    case Module1::Existence::Present:
        break;
    }
    m_okPressed = true;
    m_userName = nume;
    accept();
}
