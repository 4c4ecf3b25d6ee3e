/*
 * A company list window that keeps its rows in a scratch database in a temporary directory. The
 * grid edits names there in place. m_rows holds each code's stored row, keyed by the upper-cased
 * code, and serves as the baseline that saveNames compares against. Adding, deleting and closing
 * first commit any grid edit and write changed names through ListaSocietati. Then the action calls
 * adauga or sterge, which return the list as stored, and showList rebuilds both the grid and
 * m_rows from it. A failed load leaves m_loaded false, which disables every write.
 */
#include "frmSocietati.h"

#include "BusyCursor.h"
#include "DbGrid.h"
#include "FileUtil.h"
#include "ListaSocietati.h"
#include "MessagePresenter.h"
#include "Module1.h"
#include "Session.h"
#include "Transaction.h"
#include "TvError.h"
#include "WindowBorder.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

// Passed to ErrorReport::report as the place an error came from.
const QString kWhere = QStringLiteral("Form frmSocietati");

// A new company's code: two letters or digits. The posting reads the branch code from the two
// characters of the file name after "Zelmar", and the file name is built from the code.
bool codNouValid(const QString &cod)
{
    // Built once on first use. "A1" matches; "A", "A-" and "ABC" do not.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9]{2}$"));
    return pattern.match(cod).hasMatch();
}

const QString kCodExistent = QStringLiteral("Acest cod de societate exista deja ! Adaugarea nu se poate efectua !");

QString codCheie(const Value &cod)
{
    // Codes that differ only in case share a key, so "ab" and "AB" find the same row. A null code
    // gives the empty key.
    return cod.isNull() ? QString() : cod.toDisplayString().toUpper();
}

bool aceeasiValoare(const Value &a, const Value &b)
{
    // Nullness is compared first, so a null name and an empty name count as different.
    return a.isNull() == b.isNull() && a.toDisplayString() == b.toDisplayString();
}

bool acelasiFisier(const QString &a, const QString &b)
{
    // An empty path never counts as the same file.
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QFileInfo fa(a), fb(b);
    // When both files exist, canonical paths resolve links and relative parts. Otherwise the
    // cleaned absolute paths are compared ignoring case.
    if (fa.exists() && fb.exists())
        return fa.canonicalFilePath() == fb.canonicalFilePath();
    return QDir::cleanPath(fa.absoluteFilePath()).compare(QDir::cleanPath(fb.absoluteFilePath()), Qt::CaseInsensitive) == 0;
}

}

frmSocietati::frmSocietati(QWidget *parent)
    : QWidget(parent)
{
    buildUi();
    formLoad();
}

frmSocietati::~frmSocietati()
{
    // Deleted here because members such as m_rs are destroyed before QWidget's destructor deletes
    // children; this way the grid goes before the recordset it shows.
    delete TDBGrid1;
    TDBGrid1 = nullptr;
    m_rs = UpdatableRecordset();
}

void frmSocietati::buildUi()
{
    setObjectName(QStringLiteral("frmSocietati"));
    setWindowTitle(QStringLiteral("Lista Societati"));
    WindowBorder::setFixed(this);

    TDBGrid1 = new DbGrid(this);
    TDBGrid1->setObjectName(QStringLiteral("TDBGrid1"));
    // Rows are added and deleted only through the buttons, which go through ListaSocietati.
    TDBGrid1->setAllowAddNew(false);
    TDBGrid1->setAllowDelete(false);

    fraInput = new QGroupBox(QStringLiteral("Societate"), this);
    fraInput->setObjectName(QStringLiteral("fraInput"));
    txtCod = new QLineEdit(fraInput);
    txtCod->setObjectName(QStringLiteral("txtCod"));
    txtCod->setMaxLength(2);
    txtDenumire = new QLineEdit(fraInput);
    txtDenumire->setObjectName(QStringLiteral("txtDenumire"));
    txtDenumire->setMaxLength(50);
    auto *form = new QFormLayout(fraInput);
    form->addRow(QStringLiteral("Cod"), txtCod);
    form->addRow(QStringLiteral("Denumire"), txtDenumire);

    cmdAdauga = new QPushButton(QStringLiteral("&Adaugare"), this);
    cmdAdauga->setObjectName(QStringLiteral("cmdAdauga"));
    cmdSterge = new QPushButton(QStringLiteral("&Stergere"), this);
    cmdSterge->setObjectName(QStringLiteral("cmdSterge"));
    cmdIesire = new QPushButton(QStringLiteral("&Iesire"), this);
    cmdIesire->setObjectName(QStringLiteral("cmdIesire"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdAdauga);
    buttons->addWidget(cmdSterge);
    buttons->addStretch(1);
    buttons->addWidget(cmdIesire);

    // The grid takes every change of height; the frame and the buttons keep theirs.
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(2);
    layout->addWidget(TDBGrid1, 1);
    layout->addWidget(fraInput);
    layout->addSpacing(5);
    layout->addLayout(buttons);
    resize(560, 420);

    connect(cmdAdauga, &QPushButton::clicked, this, &frmSocietati::cmdAdauga_Click);
    connect(cmdSterge, &QPushButton::clicked, this, &frmSocietati::cmdSterge_Click);
    connect(cmdIesire, &QPushButton::clicked, this, &QWidget::close);
    // Each finished row edit writes the changed names at once.
    connect(TDBGrid1, &DbGrid::afterUpdate, this, [this]() { saveNames(QStringLiteral("TDBGrid1_AfterUpdate")); });
    // Only the DENUMIRE column is checked. Setting cancel refuses a name longer than 50
    // characters, the same limit txtDenumire has.
    connect(TDBGrid1, &DbGrid::beforeColUpdate, this, [this](int col, const Value &, int &cancel) {
        if (TDBGrid1->column(col).dataField().compare(QLatin1String("DENUMIRE"), Qt::CaseInsensitive) != 0)
            return;
        if (TDBGrid1->column(col).value().toString().size() > 50) {
            MsgBoxEx(QStringLiteral("Denumirea societatii are cel mult 50 de caractere !"), vbCritical);
            cancel = 1;
        }
    });
}

void frmSocietati::formLoad()
{
    // line records the step reached, for the error report.
    int line = 10;
    try {
        line = 20;
        const Recordset lista = ListaSocietati::load(gCaleBazaDate);
        line = 30;
        if (!m_scratch.isValid())
            throw TvError(75, QStringLiteral("Nu se poate crea un dosar temporar: ") + FileUtil::errorText(m_scratch.errorString()));
        line = 40;
        // The scratch file lives inside m_scratch and goes away with the temporary directory.
        m_list.deschide(m_scratch.filePath(QStringLiteral("Societat.db")));
        showList(lista);
        line = 50;
        TDBGrid1->column(0).setVisible(false);
        TDBGrid1->column(QStringLiteral("COD")).setCaption(QStringLiteral("Cod"));
        TDBGrid1->column(QStringLiteral("COD")).setLocked(true);
        TDBGrid1->column(QStringLiteral("DENUMIRE")).setCaption(QStringLiteral("Denumire"));
        TDBGrid1->column(QStringLiteral("NUMEBD")).setCaption(QStringLiteral("Baza de date"));
        TDBGrid1->column(QStringLiteral("NUMEBD")).setLocked(true);
        // Set only after every step succeeds. Any throw leaves it false, so add, delete and close
        // write nothing.
        m_loaded = true;
    } catch (const std::exception &e) {
        // Without its list the window must not write one at closing: it would replace the file.
        ErrorReport::report(e, QStringLiteral("Form_Load"), kWhere, line);
        cmdAdauga->setEnabled(false);
        cmdSterge->setEnabled(false);
    }
}

void frmSocietati::showList(const Recordset &lista, const QString &codToShow)
{
    m_list.arata(lista);
    // Rebuilt from scratch each time, so codes no longer in the list drop out of the baseline.
    m_rows.clear();
    for (const ListaSocietati::Rand &rand : ListaSocietati::randuri(lista, gCaleBazaDate))
        m_rows.insert(codCheie(rand.cod), rand);
    requery(codToShow);
}

void frmSocietati::reload()
{
    // After a failure the user has been told of: a list that cannot be read stays as shown.
    try {
        showList(ListaSocietati::load(gCaleBazaDate));
    } catch (const std::exception &) {
    }
}

void frmSocietati::requery(const QString &codToShow)
{
    // Rebinds the grid to fresh rows; the row whose code matches codToShow, ignoring case, becomes
    // current. With no match the grid's row is left as set by the rebinding.
    m_rs = m_list.randuri();
    TDBGrid1->setDataSource(m_rs);
    if (codToShow.isEmpty())
        return;
    const Recordset &shown = TDBGrid1->recordset();
    const int c = shown.fieldIndex(QStringLiteral("COD"));
    for (int r = 0; r < TDBGrid1->rowCount(); ++r) {
        if (shown.valueAt(r, c).toString().compare(codToShow, Qt::CaseInsensitive) == 0) {
            TDBGrid1->setRow(r);
            break;
        }
    }
}

bool frmSocietati::finishGridEdit()
{
    // updateRow runs only if the pending cell edit committed.
    return TDBGrid1->commitEdit() && TDBGrid1->updateRow();
}

std::optional<bool> frmSocietati::ExistaCodSocietate(const QString &cod)
{
    try {
        // Returning nothing lets the caller stop without showing a second message.
        return m_list.areCod(cod);
    } catch (const std::exception &e) {
        MsgBoxEx(ErrorReport::descriptionOf(e), vbCritical, QStringLiteral("ExistaCodSocietate"));
        return std::nullopt;
    }
}

bool frmSocietati::AdaugaSocietate(const QString &cod, const QString &denumire)
{
    try {
        Recordset lista;
        BllResult result;
        {
            // The busy cursor is limited to the file work, so it is restored before any message
            // box appears.
            BusyCursor busy;
            result = ListaSocietati::adauga(gCaleBazaDate, cod, denumire, &lista);
        }
        // The returned list is shown even after a refusal; only a success moves the grid to the
        // new code.
        showList(lista, result ? cod : QString());
        if (!result) {
            // The typed code and name stay, to be mended or tried again.
            MsgBoxEx(result.message, result.style);
            if (result.field == QLatin1String("txtCod"))
                txtCod->setFocus();
            return false;
        }
        return true;
    } catch (const std::exception &e) {
        MsgBoxEx(ErrorReport::descriptionOf(e), vbCritical, QStringLiteral("AdaugaSocietate"));
        reload();
        return false;
    }
}

void frmSocietati::cmdAdauga_Click()
{
    try {
        // Pending grid edits are committed and written before the add, so the list file holds them
        // first; any failure stops here.
        if (!m_loaded || !finishGridEdit() || !saveNames(QStringLiteral("Adauga societate")))
            return;
        const QString cod = txtCod->text().trimmed();
        const QString denumire = txtDenumire->text().trimmed();
        // Emptiness is checked before the pattern, so a blank code gets its own message.
        if (cod.isEmpty()) {
            MsgBoxEx(QStringLiteral("Va rugam completati codul societatii  !"), vbCritical);
            txtCod->setFocus();
            return;
        }
        if (denumire.isEmpty()) {
            MsgBoxEx(QStringLiteral("Va rugam completati denumirea societatii  !"), vbCritical);
            txtDenumire->setFocus();
            return;
        }
        if (!codNouValid(cod)) {
            MsgBoxEx(QStringLiteral("Codul societatii trebuie sa aiba exact doua caractere, litere sau cifre !"), vbCritical);
            txtCod->setFocus();
            return;
        }
        const std::optional<bool> exista = ExistaCodSocietate(cod);
        if (!exista)
            return;
        if (*exista) {
            MsgBoxEx(kCodExistent, vbCritical);
            txtCod->setFocus();
            return;
        }
        if (!AdaugaSocietate(cod, txtDenumire->text()))
            return;
        txtCod->clear();
        txtDenumire->clear();
    } catch (const std::exception &e) {
        MsgBoxEx(ErrorReport::descriptionOf(e), vbCritical, QStringLiteral("Adauga societate"));
    }
}

void frmSocietati::cmdSterge_Click()
{
    try {
        if (!m_loaded || !finishGridEdit() || !saveNames(QStringLiteral("Sterge societate")))
            return;
        // There is nothing to delete with an empty grid, on the new-row line, or with no current
        // row.
        if (TDBGrid1->rowCount() == 0 || TDBGrid1->isNewRowLine() || TDBGrid1->row() < 0)
            return;
        const QString cod = TDBGrid1->column(QStringLiteral("COD")).value().toString();
        const QString denumire = TDBGrid1->column(QStringLiteral("DENUMIRE")).value().toString();
        const QString numeBD = TDBGrid1->column(QStringLiteral("NUMEBD")).value().toString();
        if (cod == QLatin1String("01")) {
            MsgBoxEx(QStringLiteral("Societatea cu codul 01 nu se poate sterge !"), vbCritical);
            return;
        }
        const QString fisier = ListaSocietati::numeFisier(cod);
        const QString sesiune = Module1::getDataSource(gConnectionString);
        // The company counts as open in this session if gNumeBD equals its NUMEBD or its file
        // name, ignoring case. It also counts if the session's data source resolves to the same
        // file as gCaleBazaDate plus that file name.
        const bool aSesiunii = (!gNumeBD.isEmpty()
                                && (gNumeBD.compare(numeBD, Qt::CaseInsensitive) == 0
                                    || gNumeBD.compare(fisier, Qt::CaseInsensitive) == 0))
            || acelasiFisier(sesiune, gCaleBazaDate + fisier);
        if (aSesiunii) {
            MsgBoxEx(QStringLiteral("Societatea %1 este deschisa in aceasta sesiune ! Stergerea nu se poate efectua !").arg(cod),
                     vbCritical);
            return;
        }
        // vbDefaultButton2 makes No the default; any answer but Yes cancels.
        if (MsgBoxEx(QStringLiteral("Sunteti sigur ca doriti sa stergeti societatea : ") + cod + QStringLiteral(" - ") + denumire
                         + QStringLiteral(" si baza de date aferenta ?"),
                     vbYesNo | vbQuestion | vbDefaultButton2, QStringLiteral("Confirmare stergere"))
            != vbYes)
            return;

        // The row as this window showed it, with its file as it was then.
        const ListaSocietati::Rand aratat = m_rows.value(codCheie(Value(cod)));
        Recordset lista;
        BllResult result;
        {
            BusyCursor busy;
            // sterge receives the row as last stored, not the grid's possibly edited values.
            result = ListaSocietati::sterge(gCaleBazaDate, aratat, &lista);
        }
        // A refused delete keeps its row in front, as stored.
        showList(lista, result ? QString() : cod);
        if (!result)
            MsgBoxEx(result.message, result.style);
    } catch (const std::exception &e) {
        // A failure here shows a short text, then rereads the stored list.
        MsgBoxEx(ErrorReport::shortText(e));
        reload();
    }
}

bool frmSocietati::saveNames(const QString &proc)
{
    int line = 10;
    try {
        QList<QPair<ListaSocietati::Rand, Value>> schimbate;
        // Each row of the scratch list (code, name) is compared with the stored name for that
        // code; only differing names are sent.
        const Recordset rows = m_list.nume();
        for (int r = 0; r < rows.recordCount(); ++r) {
            const ListaSocietati::Rand aratat = m_rows.value(codCheie(rows.valueAt(r, 0)));
            if (!aceeasiValoare(aratat.denumire, rows.valueAt(r, 1)))
                schimbate.append({aratat, rows.valueAt(r, 1)});
        }
        // With no changed name the file is not touched.
        if (schimbate.isEmpty())
            return true;
        line = 20;
        Recordset lista;
        BllResult result;
        {
            BusyCursor busy;
            result = ListaSocietati::redenumeste(gCaleBazaDate, schimbate, &lista);
        }
        if (!result) {
            MsgBoxEx(result.message, result.style);
            // Shown as stored once the grid has finished with the row.
            QMetaObject::invokeMethod(this, [this, lista]() { showList(lista); }, Qt::QueuedConnection);
            return false;
        }
        // The baseline takes the written names, so later saves do not send them again.
        for (const auto &[aratat, noua] : schimbate)
            m_rows[codCheie(aratat.cod)].denumire = noua;
        return true;
    } catch (const std::exception &e) {
        ErrorReport::report(e, proc, kWhere, line);
        return false;
    }
}

void frmSocietati::closeEvent(QCloseEvent *event)
{
    // The window stays open when a changed name cannot be written, so nothing typed here is lost.
    if (m_loaded && !(finishGridEdit() && saveNames(QStringLiteral("Form_Unload")))) {
        event->ignore();
        return;
    }
    event->accept();
}
