#include "frmSocietati.h"

#include "BusyCursor.h"
#include "DatabaseCopy.h"
#include "DbGrid.h"
#include "FileUtil.h"
#include "ListaSocietati.h"
#include "MessagePresenter.h"
#include "Module1.h"
#include "Session.h"
#include "TemplateDb.h"
#include "Transaction.h"
#include "TvError.h"
#include "basUtilities.h"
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
#include <memory>
#include <sqlite3.h>

namespace {

const QString kWhere = QStringLiteral("Form frmSocietati");

// A new company's code: two letters or digits. The posting reads the branch code from the two
// characters of the file name after "Zelmar", and the file name is built from the code.
bool codNouValid(const QString &cod)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9]{2}$"));
    return pattern.match(cod).hasMatch();
}

// A code already in a list may be an older one-character code; anything else names no file.
bool codListaValid(const QString &cod)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9]{1,2}$"));
    return pattern.match(cod).hasMatch();
}

QString numeFisier(const QString &cod)
{
    return QStringLiteral("Zelmar") + cod.toUpper() + QStringLiteral(".mdb");
}

struct DbCloser {
    void operator()(sqlite3 *db) const { sqlite3_close_v2(db); }
};

// True when another connection holds the database: it cannot be locked for writing at once, or it
// has a journal left by an unfinished write.
bool folositaDeAltaConexiune(const QString &path)
{
    if (QFileInfo::exists(path + QStringLiteral("-journal")))
        return true;
    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    std::unique_ptr<sqlite3, DbCloser> db(raw);
    if (rc != SQLITE_OK)
        return false;
    sqlite3_busy_timeout(raw, 250);
    const int lock = sqlite3_exec(raw, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
    if (lock == SQLITE_OK) {
        sqlite3_exec(raw, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
    return (lock & 0xff) == SQLITE_BUSY || (lock & 0xff) == SQLITE_LOCKED;
}

// Thrown inside the list's lock when the file already has the code being added.
struct CodExistent {};

QString codCheie(const Value &cod)
{
    return cod.isNull() ? QString() : cod.toDisplayString().toUpper();
}

bool aceeasiValoare(const Value &a, const Value &b)
{
    return a.isNull() == b.isNull() && a.toDisplayString() == b.toDisplayString();
}

const QString kCodExistent = QStringLiteral("Acest cod de societate exista deja ! Adaugarea nu se poate efectua !");

bool acelasiFisier(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QFileInfo fa(a), fb(b);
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
    delete TDBGrid1;
    TDBGrid1 = nullptr;
    m_rs = UpdatableRecordset();
    m_list = Connection();
    if (!m_scratchPath.isEmpty())
        Connection::closeFile(m_scratchPath);
}

void frmSocietati::buildUi()
{
    setObjectName(QStringLiteral("frmSocietati"));
    setWindowTitle(QStringLiteral("Lista Societati"));
    WindowBorder::setFixed(this);

    TDBGrid1 = new DbGrid(this);
    TDBGrid1->setObjectName(QStringLiteral("TDBGrid1"));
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
    connect(TDBGrid1, &DbGrid::afterUpdate, this, [this]() { saveNames(QStringLiteral("TDBGrid1_AfterUpdate")); });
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
    int line = 10;
    try {
        line = 20;
        const Recordset lista = ListaSocietati::load(gCaleBazaDate);
        line = 30;
        if (!m_scratch.isValid())
            throw TvError(75, QStringLiteral("Nu se poate crea un dosar temporar: ") + FileUtil::errorText(m_scratch.errorString()));
        m_scratchPath = m_scratch.filePath(QStringLiteral("Societat.db"));
        QFile scratch(m_scratchPath);
        if (!scratch.open(QIODevice::WriteOnly))
            throw TvError(75, FileUtil::errorText(scratch));
        scratch.close();
        line = 40;
        m_list = Connection::open(m_scratchPath);
        m_list.executeScript(QStringLiteral(
            "CREATE TABLE Societat (COD TEXT(2) COLLATE NOCASE, DENUMIRE TEXT(50), NUMEBD TEXT(15));"));
        showList(lista);
        line = 50;
        TDBGrid1->column(0).setVisible(false);
        TDBGrid1->column(QStringLiteral("COD")).setCaption(QStringLiteral("Cod"));
        TDBGrid1->column(QStringLiteral("COD")).setLocked(true);
        TDBGrid1->column(QStringLiteral("DENUMIRE")).setCaption(QStringLiteral("Denumire"));
        TDBGrid1->column(QStringLiteral("NUMEBD")).setCaption(QStringLiteral("Baza de date"));
        TDBGrid1->column(QStringLiteral("NUMEBD")).setLocked(true);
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
    Transaction transaction(m_list);
    m_list.execute(QStringLiteral("DELETE FROM Societat"));
    const int cod = lista.fieldIndex(QStringLiteral("COD"));
    const int den = lista.fieldIndex(QStringLiteral("DENUMIRE"));
    const int bd = lista.fieldIndex(QStringLiteral("NUMEBD"));
    m_names.clear();
    for (int r = 0; r < lista.recordCount(); ++r) {
        m_list.execute(QStringLiteral("INSERT INTO Societat (COD, DENUMIRE, NUMEBD) VALUES (?, ?, ?)"),
                       {lista.valueAt(r, cod), lista.valueAt(r, den), lista.valueAt(r, bd)});
        m_names.insert(codCheie(lista.valueAt(r, cod)), lista.valueAt(r, den));
    }
    transaction.commit();
    requery(codToShow);
}

void frmSocietati::requery(const QString &codToShow)
{
    m_rs = m_list.queryUpdatable(QStringLiteral("SELECT rowid, COD, DENUMIRE, NUMEBD FROM Societat ORDER BY COD"));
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
    return TDBGrid1->commitEdit() && TDBGrid1->updateRow();
}

std::optional<bool> frmSocietati::ExistaCodSocietate(const QString &cod)
{
    try {
        return m_list.scalar(QStringLiteral("SELECT COUNT(*) FROM Societat WHERE COD = ?"), {Value(cod.toUpper())}).toInt() > 0;
    } catch (const std::exception &e) {
        MsgBoxEx(ErrorReport::descriptionOf(e), vbCritical, QStringLiteral("ExistaCodSocietate"));
        return std::nullopt;
    }
}

QString frmSocietati::CreeazaBazaDate(const QString &cod)
{
    const QString fisier = numeFisier(cod);
    const QString sablon = FileUtil::findFile(gCaleBazaDate, TemplateDb::fileName());
    if (sablon.isEmpty())
        throw TvError(53, QStringLiteral("Fisierul %1 nu exista").arg(QDir::toNativeSeparators(gCaleBazaDate + TemplateDb::fileName())));
    const QString tinta = gCaleBazaDate + fisier;
    DatabaseCopy::copy(sablon, tinta);
    try {
        basUtilities::ActualizareInfoBD(fisier);
    } catch (...) {
        // A copy that could not be stamped is nobody's database yet: take it away, so the code
        // can be added again.
        Connection::closeFile(tinta);
        QFile::remove(tinta);
        throw;
    }
    return fisier;
}

bool frmSocietati::AdaugaSocietate(const QString &cod, const QString &denumire)
{
    QString creata;
    try {
        BusyCursor busy;
        // Under the list's lock: another workstation cannot add the same code or lose this one.
        const Recordset lista = ListaSocietati::update(gCaleBazaDate, [&](const Recordset &current) {
            if (ListaSocietati::hasCode(current, cod))
                throw CodExistent();
            const QString fisier = CreeazaBazaDate(cod);
            creata = gCaleBazaDate + fisier;
            return ListaSocietati::withRow(current, Value(cod.toUpper()), Value(denumire), Value(fisier));
        });
        showList(lista, cod);
        return true;
    } catch (const CodExistent &) {
        gDenumireSocietateNoua = QStringLiteral("00");
        MsgBoxEx(kCodExistent, vbCritical);
        try {
            showList(ListaSocietati::load(gCaleBazaDate));
        } catch (const std::exception &) {
        }
        return false;
    } catch (const std::exception &e) {
        // A database whose row could not be written is nobody's: it goes, so the code can be
        // added again.
        if (!creata.isEmpty()) {
            Connection::closeFile(creata);
            QFile::remove(creata);
        }
        // A name left pending would be stamped into whichever database is stamped next.
        gDenumireSocietateNoua = QStringLiteral("00");
        MsgBoxEx(ErrorReport::descriptionOf(e), vbCritical, QStringLiteral("AdaugaSocietate"));
        return false;
    }
}

void frmSocietati::cmdAdauga_Click()
{
    try {
        if (!m_loaded || !finishGridEdit() || !saveNames(QStringLiteral("Adauga societate")))
            return;
        const QString cod = txtCod->text().trimmed();
        const QString denumire = txtDenumire->text().trimmed();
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
        } else if (!FileUtil::findFile(gCaleBazaDate, numeFisier(cod)).isEmpty()) {
            // A database of that name may hold another company's documents: it is never replaced.
            MsgBoxEx(QStringLiteral("Baza de date %1 exista deja in directorul bazelor de date ! Adaugarea nu se poate efectua !")
                         .arg(numeFisier(cod)),
                     vbCritical);
            txtCod->setFocus();
            return;
        } else {
            gDenumireSocietateNoua = denumire;
            AdaugaSocietate(cod, txtDenumire->text());
        }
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
        if (TDBGrid1->rowCount() == 0 || TDBGrid1->isNewRowLine() || TDBGrid1->row() < 0)
            return;
        const QString cod = TDBGrid1->column(QStringLiteral("COD")).value().toString();
        const QString denumire = TDBGrid1->column(QStringLiteral("DENUMIRE")).value().toString();
        const QString numeBD = TDBGrid1->column(QStringLiteral("NUMEBD")).value().toString();
        if (cod == QLatin1String("01")) {
            MsgBoxEx(QStringLiteral("Societatea cu codul 01 nu se poate sterge !"), vbCritical);
            return;
        }
        const QString fisier = codListaValid(cod) ? numeFisier(cod) : QString();
        const QString sesiune = Module1::getDataSource(gConnectionString);
        const bool aSesiunii = (!gNumeBD.isEmpty()
                                && (gNumeBD.compare(numeBD, Qt::CaseInsensitive) == 0
                                    || gNumeBD.compare(fisier, Qt::CaseInsensitive) == 0))
            || (!fisier.isEmpty() && acelasiFisier(sesiune, gCaleBazaDate + fisier));
        if (aSesiunii) {
            MsgBoxEx(QStringLiteral("Societatea %1 este deschisa in aceasta sesiune ! Stergerea nu se poate efectua !").arg(cod),
                     vbCritical);
            return;
        }
        if (MsgBoxEx(QStringLiteral("Sunteti sigur ca doriti sa stergeti societatea : ") + cod + QStringLiteral(" - ") + denumire
                         + QStringLiteral(" si baza de date aferenta ?"),
                     vbYesNo | vbQuestion, QStringLiteral("Confirmare stergere"))
            != vbYes)
            return;

        BusyCursor busy;
        const QString cale = fisier.isEmpty() ? QString() : FileUtil::findFile(gCaleBazaDate, fisier);
        if (!cale.isEmpty()) {
            Connection::closeFile(cale);
            if (folositaDeAltaConexiune(cale)) {
                CursorForMessage normal;
                MsgBoxEx(QStringLiteral("Baza de date %1 este folosita de alta conexiune ! Stergerea nu se poate efectua !")
                             .arg(QFileInfo(cale).fileName()),
                         vbCritical);
                return;
            }
        }
        // The database is set aside, not deleted, until its row has left the list file: the row
        // and the file go together or neither goes.
        const QString deoparte = cale.isEmpty() ? QString() : ListaSocietati::setAsidePath(cale);
        Recordset lista;
        try {
            lista = ListaSocietati::update(gCaleBazaDate, [&](const Recordset &current) {
                if (!deoparte.isEmpty()) {
                    QFile::remove(deoparte);
                    QFile file(cale);
                    if (!file.rename(deoparte))
                        throw TvError(75, FileUtil::errorText(file) + QStringLiteral(": ") + QDir::toNativeSeparators(cale));
                }
                return ListaSocietati::without(current, cod);
            });
        } catch (...) {
            if (!deoparte.isEmpty() && QFileInfo::exists(deoparte))
                QFile::rename(deoparte, cale);
            throw;
        }
        if (!deoparte.isEmpty())
            QFile::remove(deoparte);
        showList(lista);
    } catch (const std::exception &e) {
        MsgBoxEx(ErrorReport::shortText(e));
    }
}

bool frmSocietati::saveNames(const QString &proc)
{
    int line = 10;
    try {
        QHash<QString, Value> schimbate;
        const Recordset rows = m_list.query(QStringLiteral("SELECT COD, DENUMIRE FROM Societat"));
        for (int r = 0; r < rows.recordCount(); ++r) {
            const QString cod = codCheie(rows.valueAt(r, 0));
            if (!aceeasiValoare(m_names.value(cod, Value::null()), rows.valueAt(r, 1)))
                schimbate.insert(cod, rows.valueAt(r, 1));
        }
        if (schimbate.isEmpty())
            return true;
        line = 20;
        BusyCursor busy;
        ListaSocietati::update(gCaleBazaDate, [&](const Recordset &current) {
            Recordset next = ListaSocietati::without(current, QString());
            const int cod = next.fieldIndex(QStringLiteral("COD"));
            const int den = next.fieldIndex(QStringLiteral("DENUMIRE"));
            for (int r = 0; r < next.recordCount(); ++r) {
                const QString cheie = codCheie(next.valueAt(r, cod));
                if (schimbate.contains(cheie))
                    next.setValueAt(r, den, schimbate.value(cheie));
            }
            return next;
        });
        for (auto it = schimbate.cbegin(); it != schimbate.cend(); ++it)
            m_names.insert(it.key(), it.value());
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
