/*
 * Keeps the users table in a grid where names and types are edited in place, while adding,
 * deleting and setting a password go through the input frame and the buttons. Every write goes
 * through m_tabel, and afterwards requery() reads the list into m_rs again and can make a named
 * user current. Before any button acts, finishGridEdit writes a pending grid edit, and a refusal
 * stops the button. beforeColUpdate checks each edited name or type before the grid takes it.
 */
#include "frmUtilizatori.h"

#include "basUtilities.h"

#include "Connection.h"
#include "DbGrid.h"
#include "ListGrids.h"
#include "MessagePresenter.h"
#include "Module1.h"
#include "Module1Lookups.h"
#include "Session.h"
#include "TvError.h"
#include "WindowBorder.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kWhere = QStringLiteral("Form frmUtilizatori");
const QString kAdmin = QStringLiteral("admin");
// Ten characters is the limit for the name box, both password boxes and a name edited in the grid.
constexpr int kMaxNume = 10;

// Field names match without regard to case, so "Nume" and "NUME" both count.
bool isField(const QString &field, const char *name)
{
    return field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

QLineEdit *passwordBox(QWidget *parent, const QString &name)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setMaxLength(kMaxNume);
    box->setEchoMode(QLineEdit::Password);
    return box;
}

}

frmUtilizatori::frmUtilizatori(QWidget *parent)
    : QWidget(parent)
{
    buildUi();
    formLoad();
}

frmUtilizatori::~frmUtilizatori()
{
    // Deleting the grid in the body destroys it before m_rs and m_tabel; as members, those would
    // otherwise be destroyed before the QWidget base deletes its children.
    delete grdDataGrid;
    grdDataGrid = nullptr;
}

void frmUtilizatori::buildUi()
{
    setObjectName(QStringLiteral("frmUtilizatori"));
    setWindowTitle(QStringLiteral("Utilizatori"));
    WindowBorder::setFixed(this);

    grdDataGrid = new DbGrid(this);
    grdDataGrid->setObjectName(QStringLiteral("grdDataGrid"));
    // The grid has no new line and no deletion, so users are added and deleted only through the
    // buttons, which run the checks.
    grdDataGrid->setAllowAddNew(false);
    grdDataGrid->setAllowDelete(false);

    fraInput = new QGroupBox(QStringLiteral("Utilizator"), this);
    fraInput->setObjectName(QStringLiteral("fraInput"));
    txtNume = new QLineEdit(fraInput);
    txtNume->setObjectName(QStringLiteral("txtNume"));
    txtNume->setMaxLength(kMaxNume);
    txtParola = passwordBox(fraInput, QStringLiteral("txtParola"));
    txtConfirmare = passwordBox(fraInput, QStringLiteral("txtConfirmare"));
    cboTip = new QComboBox(fraInput);
    cboTip->setObjectName(QStringLiteral("cboTip"));
    // The item index is the type number, 0 to 3, and cmdAdauga_Click passes currentIndex as the
    // type.
    cboTip->addItems({QStringLiteral("0 (Administrator)"), QStringLiteral("1 (Cerere de transfer)"),
                      QStringLiteral("2 (Declarant Vamal)"), QStringLiteral("3 (Financiar)")});
    cboTip->setCurrentIndex(0);
    auto *form = new QFormLayout(fraInput);
    form->addRow(QStringLiteral("Nume"), txtNume);
    form->addRow(QStringLiteral("Parola"), txtParola);
    form->addRow(QStringLiteral("Confirmare parola"), txtConfirmare);
    form->addRow(QStringLiteral("Tip"), cboTip);

    cmdAdauga = new QPushButton(QStringLiteral("&Adaugare"), this);
    cmdAdauga->setObjectName(QStringLiteral("cmdAdauga"));
    cmdSterge = new QPushButton(QStringLiteral("&Stergere"), this);
    cmdSterge->setObjectName(QStringLiteral("cmdSterge"));
    cmdParola = new QPushButton(QStringLiteral("Schimbare &parola"), this);
    cmdParola->setObjectName(QStringLiteral("cmdParola"));
    cmdIesire = new QPushButton(QStringLiteral("&Iesire"), this);
    cmdIesire->setObjectName(QStringLiteral("cmdIesire"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdAdauga);
    buttons->addWidget(cmdSterge);
    buttons->addWidget(cmdParola);
    buttons->addStretch(1);
    buttons->addWidget(cmdIesire);

    // The grid takes every change of height; the frame and the buttons keep theirs.
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(2);
    layout->addWidget(grdDataGrid, 1);
    layout->addWidget(fraInput);
    layout->addSpacing(7);
    layout->addLayout(buttons);
    resize(480, 420);

    connect(cmdAdauga, &QPushButton::clicked, this, &frmUtilizatori::cmdAdauga_Click);
    connect(cmdSterge, &QPushButton::clicked, this, &frmUtilizatori::cmdSterge_Click);
    connect(cmdParola, &QPushButton::clicked, this, &frmUtilizatori::cmdParola_Click);
    connect(cmdIesire, &QPushButton::clicked, this, &QWidget::close);
    connect(grdDataGrid, &DbGrid::beforeColUpdate, this, &frmUtilizatori::beforeColUpdate);
    // A user changed or deleted elsewhere since the list was read: the list is read again.
    connect(grdDataGrid, &DbGrid::error, this, [this](DbGridError &error) {
        ListGrids::reloadAfterRefusal(error, this, QString(), [this] {
            try {
                requery();
            } catch (const std::exception &e) {
                ErrorReport::report(e, QStringLiteral("grdDataGrid_Error"), kWhere, 10);
            }
        });
    });
    // A name typed with outer blanks is stored trimmed, so " ion " becomes "ion", the same text
    // beforeColUpdate checked.
    connect(grdDataGrid, &DbGrid::afterColUpdate, this, [this](int col) {
        DbGridColumn &c = grdDataGrid->column(col);
        if (isField(c.dataField(), "NUME") && c.value().toString() != c.value().toString().trimmed())
            c.setValue(Value(c.value().toString().trimmed()));
    });
}

void frmUtilizatori::formLoad()
{
    try {
        requery();
        grdDataGrid->column(QStringLiteral("NUME")).setCaption(QStringLiteral("Nume"));
        grdDataGrid->column(QStringLiteral("TIP")).setCaption(QStringLiteral("Tip"));
    } catch (const std::exception &e) {
        // If the list cannot be read, the action buttons are disabled and only Exit stays usable.
        ErrorReport::report(e, QStringLiteral("Form_Load"), kWhere, 10);
        cmdAdauga->setEnabled(false);
        cmdSterge->setEnabled(false);
        cmdParola->setEnabled(false);
    }
}

void frmUtilizatori::requery(const QString &numeToShow)
{
    // The password column is never read into the window.
    m_rs = m_tabel.lista();
    grdDataGrid->setDataSource(m_rs);
    if (numeToShow.isEmpty())
        return;
    const Recordset &shown = grdDataGrid->recordset();
    for (int r = 0; r < grdDataGrid->rowCount(); ++r) {
        // Matches the first field without regard to case, so "Ion" finds "ION"; with no match, the
        // row the reload made current stays.
        if (shown.valueAt(r, 0).toString().compare(numeToShow, Qt::CaseInsensitive) == 0) {
            grdDataGrid->setRow(r);
            break;
        }
    }
}

bool frmUtilizatori::finishGridEdit()
{
    // updateRow runs only when commitEdit succeeds; false means an edit was refused, and the
    // caller must stop.
    return grdDataGrid->commitEdit() && grdDataGrid->updateRow();
}

bool frmUtilizatori::currentRow() const
{
    // The new-row line is not a user, so it does not count as a current row.
    return grdDataGrid->rowCount() > 0 && grdDataGrid->row() >= 0 && !grdDataGrid->isNewRowLine();
}

void frmUtilizatori::beforeColUpdate(int col, const Value &oldValue, int &cancel)
{
    // nou is the value about to be written; oldValue is what the column held before.
    DbGridColumn &column = grdDataGrid->column(col);
    const Value nou = column.value();
    try {
        if (isField(column.dataField(), "TIP")) {
            // The name compared is the current row's NUME, and it must match "admin" exactly.
            if (grdDataGrid->column(QStringLiteral("NUME")).value().toString() == kAdmin) {
                MsgBoxEx(QStringLiteral("Nu se poate modifica tipul pentru utilizatorul admin !"), vbCritical);
                cancel = 1;
                return;
            }
            // The type must be a whole number from 0 to 3: "2" passes, "2.5" fails because 2.5
            // differs from its integer part 2, and "4" fails the range.
            bool ok = !nou.isNull() && !nou.isEmpty() && nou.isNumeric();
            if (ok) {
                const double d = nou.toDouble();
                ok = d == double(qint64(d)) && d >= 0 && d <= 3;
            }
            if (!ok) {
                MsgBoxEx(QStringLiteral("Tipul utilizatorului este un numar de la 0 la 3 !"), vbCritical);
                cancel = 1;
            }
            return;
        }
        if (!isField(column.dataField(), "NUME"))
            return;
        const QString vechi = oldValue.toString();
        // The checks below work on the trimmed name, the same text afterColUpdate stores.
        const QString nume = nou.isNull() || nou.isEmpty() ? QString() : nou.toString().trimmed();
        if (vechi == kAdmin && nume != kAdmin) {
            MsgBoxEx(QStringLiteral("Utilizatorul admin nu se poate redenumi !"), vbCritical);
            cancel = 1;
        } else if (nume.isEmpty()) {
            MsgBoxEx(QStringLiteral("Va rugam introduceti numele !"), vbCritical);
            cancel = 1;
        } else if (nume.size() > kMaxNume) {
            MsgBoxEx(QStringLiteral("Numele utilizatorului are cel mult 10 caractere !"), vbCritical);
            cancel = 1;
        } else if (!basUtilities::NumeUtilizatorValid(nume)) {
            MsgBoxEx(basUtilities::MesajNumeUtilizatorInvalid(), vbCritical);
            cancel = 1;
        } else {
            // Names match without regard to case: another user may not take this one.
            const Connection cn = Connection::openConnectionString(gConnectionString);
            // Counts rows holding the new name, leaving out the row's old name, so keeping one's
            // own name is no duplicate; renaming "ion" to "ana" counts the rows named "ana".
            const int altii = cn.scalar(QStringLiteral("SELECT COUNT(*) FROM UTILIZATORI WHERE NUME = ? AND NOT (NUME = ?)"),
                                        {Value(nume), Value(vechi)})
                                  .toInt();
            if (altii > 0) {
                MsgBoxEx(QStringLiteral("Acest nume de utilizator exista deja !"), vbCritical);
                cancel = 1;
            }
        }
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("grdDataGrid_BeforeColUpdate"), kWhere, 10);
        // A check that throws refuses the change, so the grid never writes an unchecked value.
        cancel = 1;
    }
}

bool frmUtilizatori::parolaIntrodusa(QString &parola)
{
    // Both boxes are compared trimmed, so outer blanks never make a password or a mismatch.
    parola = txtParola->text().trimmed();
    if (parola.isEmpty()) {
        MsgBoxEx(QStringLiteral("Va rugam introduceti parola !"), vbCritical);
        txtParola->setFocus();
        return false;
    }
    if (txtConfirmare->text().trimmed() != parola) {
        MsgBoxEx(QStringLiteral("Parola si confirmarea parolei nu coincid !"), vbCritical);
        // Only the confirmation box is cleared, so just that one is typed again.
        txtConfirmare->clear();
        txtConfirmare->setFocus();
        return false;
    }
    return true;
}

void frmUtilizatori::cmdAdauga_Click()
{
    // A pending grid edit is written first; when it is refused, nothing is added.
    if (!finishGridEdit())
        return;
    const QString nume = txtNume->text().trimmed();
    if (nume.isEmpty()) {
        MsgBoxEx(QStringLiteral("Va rugam introduceti numele !"), vbCritical);
        txtNume->setFocus();
        return;
    }
    // No length check is needed here, because txtNume takes at most kMaxNume characters.
    if (!basUtilities::NumeUtilizatorValid(nume)) {
        MsgBoxEx(basUtilities::MesajNumeUtilizatorInvalid(), vbCritical);
        txtNume->setFocus();
        return;
    }
    QString parola;
    if (!parolaIntrodusa(parola))
        return;
    // On Failed, the method returns with no message of its own here.
    switch (Module1::Exista(nume, QStringLiteral("UTILIZATOR"))) {
    case Module1::Existence::Failed:
        return;
    case Module1::Existence::Present:
        MsgBoxEx(QStringLiteral("Acest nume de utilizator exista deja ! Adaugarea nu se poate efectua !"), vbCritical);
        return;
    case Module1::Existence::Absent:
        break;
    }
    AdaugaUtilizator(nume, parola, cboTip->currentIndex());
}

void frmUtilizatori::AdaugaUtilizator(const QString &nume, const QString &parola, int tip)
{
    // line tells the error report how far the method got: 20 during the write, 30 after it.
    int line = 10;
    try {
        line = 20;
        const BllResult r = m_tabel.adauga(nume, parola, tip);
        line = 30;
        if (!r) {
            MsgBoxEx(r.message, r.style);
            // The list is read again even after a refusal, and if the name is there, that user
            // becomes current.
            requery(nume);
            return;
        }
        requery(nume);
        // The input boxes are cleared only after a successful add; the type choice is kept.
        GolesteCampuri();
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("AdaugaUtilizator"), kWhere, line);
    }
}

void frmUtilizatori::cmdSterge_Click()
{
    try {
        // Stops when a pending edit is refused or no user row is current, which includes the
        // new-row line.
        if (!finishGridEdit() || !currentRow())
            return;
        const QString nume = grdDataGrid->column(QStringLiteral("NUME")).value().toString();
        if (nume == kAdmin) {
            MsgBoxEx(QStringLiteral("Utilizatorul admin nu se poate sterge !"), vbCritical);
            return;
        }
        const int raspuns = MsgBoxEx(QStringLiteral("Sunteti sigur ca doriti sa stergeti utilizatorul : ") + nume + QStringLiteral(" ?"),
                                     vbYesNo | vbQuestion, QStringLiteral("Confirmare stergere"));
        if (raspuns == vbYes) {
            // Only the user the list shows: refused when it was changed, deleted or made again elsewhere.
            const BllResult r = m_tabel.sterge(grdDataGrid->recordset(), grdDataGrid->row());
            requery();
            if (!r) {
                MsgBoxEx(r.message, r.style);
                return;
            }
        }
        // Also reached after a No answer, so the input boxes are cleared whenever the deletion was
        // not refused.
        GolesteCampuri();
    } catch (const std::exception &e) {
        MsgBox(ErrorReport::shortText(e));
    }
}

void frmUtilizatori::cmdParola_Click()
{
    int line = 10;
    try {
        if (!finishGridEdit() || !currentRow())
            return;
        // The name is read before the write, so the message and requery still have it after the
        // list is read again.
        const QString nume = grdDataGrid->column(QStringLiteral("NUME")).value().toString();
        QString parola;
        if (!parolaIntrodusa(parola))
            return;
        line = 20;
        // Only the user the list shows, as read: one deleted and made again elsewhere keeps its password.
        const BllResult r = m_tabel.schimbaParola(grdDataGrid->recordset(), grdDataGrid->row(), parola);
        line = 30;
        if (!r) {
            MsgBoxEx(r.message, r.style);
            requery(nume);
            return;
        }
        // No requery on success: the list holds no password, so nothing it shows has changed.
        GolesteCampuri();
        MsgBoxEx(QStringLiteral("Parola utilizatorului ") + nume + QStringLiteral(" a fost schimbata."), vbInformation);
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("cmdParola_Click"), kWhere, line);
    }
}

void frmUtilizatori::GolesteCampuri()
{
    // The type box keeps its choice.
    txtNume->clear();
    txtParola->clear();
    txtConfirmare->clear();
}
