/*
 * Lets the user choose the folder of company databases and a company in it, then logs the user
 * into that company. The constructor builds the widgets and runs formLoad, which takes the stored
 * folder, or the program folder when it holds the template (making Zelmar01.mdb from it), lists
 * that folder's companies and enables the grid. Picking a row writes its file and name into the
 * session globals gNumeBD and gDenumireSocietate. cmdOK_Click then marks the company in use, opens
 * its database and runs StartupHooks::ComparatieVersiune with m_forteaza, which the key left of
 * "1" or the Actualizare button sets. After that it checks the user and password, binds the
 * session to the file and accepts the dialog.
 */
#include "frmLogin.h"

#include "Connection.h"
#include "DatabaseCopy.h"
#include "DataError.h"
#include "FileUtil.h"
#include "ListaSocietati.h"
#include "InUseMark.h"
#include "OpenFileDialog.h"
#include "MessagePresenter.h"
#include "Module1Params.h"
#include "RecordsetModel.h"
#include "Session.h"
#include "SessionDatabase.h"
#include "SharedFolder.h"
#include "StartupHooks.h"
#include "TemplateDb.h"
#include "TvError.h"
#include "basUtilities.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QScopeGuard>
#include <QTableView>
#include <QVBoxLayout>
#include <optional>

namespace {

// Location given to ErrorReport::text, so a reported error names this form.
const QString kWhere = QStringLiteral("Form frmLogin");
// The company file createCompany01 copies from the template when the folder has no file of this
// name in any case.
const QString kCompany01 = QStringLiteral("Zelmar01.mdb");

// A function-local static shared by every frmLogin. It stays empty unless setFileDialog fills it,
// and while empty opdialog falls back to OpenFileDialog::choose.
frmLogin::FileDialog &fileDialogHook()
{
    static frmLogin::FileDialog hook;
    return hook;
}

// While the window waits for another workstation: a wait cursor and what it waits for, painted at
// once (nothing else runs meanwhile), the window shown if it was not yet.
class Asteptare {
public:
    // Only non-input events are processed, so the text and cursor get painted while clicks and
    // keys wait. Showing the window matters because formLoad runs from the constructor, before
    // anything else has shown the dialog.
    Asteptare(QDialog *window, QLabel *stare, const QString &text)
        : m_stare(stare)
    {
        stare->setText(text);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        if (!window->isVisible())
            window->show();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    // Undoes both changes even when the guarded scope is left by an exception, so each
    // setOverrideCursor gets exactly one restore.
    ~Asteptare()
    {
        QApplication::restoreOverrideCursor();
        m_stare->clear();
    }
    // A copy would restore the override cursor and clear the label a second time.
    Asteptare(const Asteptare &) = delete;
    Asteptare &operator=(const Asteptare &) = delete;

private:
    QLabel *m_stare;
};


}

// buildUi must come first, because formLoad writes to Label1, TDBGrid1 and m_model.
frmLogin::frmLogin(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    buildUi();
    formLoad();
}

frmLogin::~frmLogin() = default;

void frmLogin::setFileDialog(FileDialog dialog)
{
    fileDialogHook() = std::move(dialog);
}

// Matches any file whose name ends in the letters mdb in any case, e.g. "soc.MDB"; no dot is
// required before them.
QString frmLogin::fileFilter()
{
    return QStringLiteral("ZELMAR.MDB (*[mM][dD][bB])");
}

// True for Qt's back-quote key or native virtual key 192. On X11 and Wayland the native scan code
// is checked instead, since key codes there follow the layout.
bool frmLogin::isKey192(const QKeyEvent *event)
{
    if (event->key() == Qt::Key_QuoteLeft || event->nativeVirtualKey() == 192)
        return true;
    // On X11 and Wayland the key left of "1" has the hardware code 49 on every layout.
    const QString platform = QGuiApplication::platformName();
    return (platform == QLatin1String("xcb") || platform == QLatin1String("wayland")) && event->nativeScanCode() == 49;
}

void frmLogin::buildUi()
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Selectie societate"));
    setModal(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);

    auto *frame = new QGroupBox(QStringLiteral("Selectie server "), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    Label1 = new QLabel(frame);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setTextFormat(Qt::PlainText);
    Label1->setWordWrap(true);
    cmdCauta = new QPushButton(QStringLiteral("Cautare"), frame);
    cmdCauta->setObjectName(QStringLiteral("cmdCauta"));
    auto *frameLayout = new QHBoxLayout(frame);
    frameLayout->addWidget(Label1, 1);
    frameLayout->addWidget(cmdCauta);

    auto *caption = new QLabel(QStringLiteral("Societati"), this);
    caption->setObjectName(QStringLiteral("lblSocietati"));
    caption->setAlignment(Qt::AlignCenter);
    caption->setAutoFillBackground(true);
    QPalette capPal = caption->palette();
    capPal.setColor(QPalette::Window, QColor(0xd4, 0xd0, 0xc8));
    caption->setPalette(capPal);
    TDBGrid1 = new QTableView(this);
    TDBGrid1->setObjectName(QStringLiteral("TDBGrid1"));
    // The grid is the model's parent, so the model is deleted with it.
    m_model = new RecordsetModel(TDBGrid1);
    TDBGrid1->setModel(m_model);
    TDBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    TDBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    // Rows are 6 pixels taller than the font.
    TDBGrid1->verticalHeader()->setDefaultSectionSize(TDBGrid1->fontMetrics().height() + 6);
    TDBGrid1->horizontalHeader()->setStretchLastSection(true);
    // Stays disabled until path() runs; cmdOK_Click does nothing and showEvent focuses Cautare
    // while it is disabled.
    TDBGrid1->setEnabled(false);
    // Each change of the current row copies the row's file and company name into the session
    // globals.
    connect(TDBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { currentRowChanged(); });
    auto *gridLayout = new QVBoxLayout;
    gridLayout->setSpacing(0);
    gridLayout->addWidget(caption);
    gridLayout->addWidget(TDBGrid1, 1);

    auto *lblUser = new QLabel(QStringLiteral("&Utilizator"), this);
    txtUserName = new QLineEdit(this);
    txtUserName->setObjectName(QStringLiteral("txtUserName"));
    lblUser->setBuddy(txtUserName);
    auto *lblPassword = new QLabel(QStringLiteral("&Parola"), this);
    txtPassword = new QLineEdit(this);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password);
    // Masks the password with the character of code 42, an asterisk.
    txtPassword->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    lblPassword->setBuddy(txtPassword);
    auto *fields = new QGridLayout;
    fields->addWidget(lblUser, 0, 0);
    fields->addWidget(txtUserName, 0, 1);
    fields->addWidget(lblPassword, 1, 0);
    fields->addWidget(txtPassword, 1, 1);

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdActualizare = new QPushButton(QStringLiteral("Actualizare"), this);
    cmdActualizare->setObjectName(QStringLiteral("cmdActualizare"));
    cmdIesire = new QPushButton(QStringLiteral("Iesire"), this);
    cmdIesire->setObjectName(QStringLiteral("cmdIesire"));
    // Enter logs in only from the password box, never through a default button.
    for (QPushButton *b : {cmdCauta, cmdOK, cmdActualizare, cmdIesire}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdActualizare);
    buttons->addWidget(cmdIesire);

    lblStare = new QLabel(this);
    lblStare->setObjectName(QStringLiteral("lblStare"));
    lblStare->setTextFormat(Qt::PlainText);
    lblStare->setWordWrap(true);
    // Leaves room for two wrapped lines of the wait messages that Asteptare writes here.
    lblStare->setMinimumHeight(2 * lblStare->fontMetrics().lineSpacing());

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(gridLayout, 1);
    layout->addLayout(fields);
    layout->addWidget(lblStare);
    layout->addLayout(buttons);

    // 6615 x 4515 twips, or more when the fonts need it.
    setFixedSize(QSize(6615 / 15, 4515 / 15).expandedTo(minimumSizeHint()));

    connect(cmdCauta, &QPushButton::clicked, this, &frmLogin::opdialog);
    connect(cmdOK, &QPushButton::clicked, this, &frmLogin::cmdOK_Click);
    connect(cmdActualizare, &QPushButton::clicked, this, &frmLogin::cmdActualizare_Click);
    connect(cmdIesire, &QPushButton::clicked, this, &frmLogin::cmdIesire_Click);
    // Enter in the password box is the only key path to login.
    connect(txtPassword, &QLineEdit::returnPressed, this, &frmLogin::cmdOK_Click);

    // The window sees every key first.
    installEventFilter(this);
    // Only widgets that exist at this point get the filter.
    const QList<QWidget *> children = findChildren<QWidget *>();
    for (QWidget *w : children)
        w->installEventFilter(this);
}

// Never consumes an event; it only raises m_forteaza. Nothing in this file lowers it again, so one
// press of the key forces the version step of every later login attempt from this dialog.
bool frmLogin::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && isKey192(static_cast<QKeyEvent *>(event)))
        m_forteaza = true;
    return QDialog::eventFilter(watched, event);
}

void frmLogin::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The user types the name at once; with no folder known yet only browsing leads on.
    if (TDBGrid1->isEnabled())
        txtUserName->setFocus(Qt::OtherFocusReason);
    else
        cmdCauta->setFocus(Qt::OtherFocusReason);
    // Centres the frame geometry, title bar included, on the available area of the dialog's
    // screen.
    if (const QScreen *screen = this->screen()) {
        QRect r = frameGeometry();
        r.moveCenter(screen->availableGeometry().center());
        move(r.topLeft());
    }
}

// line records the last step reached, so a failure reports where it happened. With no stored
// folder and no template in the program folder it returns silently, leaving the grid disabled so
// the user must browse.
void frmLogin::formLoad()
{
    int line = 10;
    try {
        QString folder = basUtilities::CaleBazaDateREG();
        if (folder.isEmpty()) {
            line = 20;
            const QString programFolder = basUtilities::programFolder();
            const QString templ = FileUtil::findFile(programFolder, TemplateDb::fileName());
            if (templ.isEmpty())
                return;
            line = 30;
            folder = basUtilities::folderWithSeparator(programFolder);
            SetCaleBazaDate(folder);
            line = 40;
            // The program folder becomes the stored folder before Zelmar01.mdb is made in it.
            createCompany01(folder);
        }
        line = 50;
        gCaleBazaDate = folder;
        IncarcaSocietati(folder);
        line = 60;
        // Only reached without an exception, so a failed load keeps the grid disabled.
        path(folder);
    } catch (const std::exception &e) {
        MsgBoxEx(ErrorReport::text(ErrorReport::numberOf(e), ErrorReport::descriptionOf(e), QStringLiteral("Form_Load"),
                                   kWhere, line), vbOKOnly);
    }
}

// Throws TvError when the template is missing. The file is closed both before and after stamping,
// so no connection to it outlives this call.
void frmLogin::createCompany01(const QString &folder)
{
    // An existing database, whatever the case of its name, is never replaced by the template.
    if (!FileUtil::findFile(folder, kCompany01).isEmpty())
        return;
    const QString templ = FileUtil::findFile(folder, TemplateDb::fileName());
    if (templ.isEmpty())
        throw TvError(53, QStringLiteral("Fisierul %1 nu exista").arg(QDir::toNativeSeparators(folder + TemplateDb::fileName())));
    const QString target = folder + kCompany01;
    DatabaseCopy::copy(templ, target);
    // A connection kept from an earlier file of that name must not be reused for the new one.
    Connection::closeFile(target);
    basUtilities::ActualizareInfoBD(kCompany01);
    // Its own stamp, as every company's: another company's file put in its place is told from it.
    SessionDatabase::stampCreation(target);
    Connection::closeFile(target);
}

// Shows the folder bold and centred and enables the grid; this is the only place in this file that
// enables it.
void frmLogin::path(const QString &folder)
{
    Label1->setText(QDir::toNativeSeparators(folder));
    Label1->setAlignment(Qt::AlignCenter);
    QFont f = Label1->font();
    f.setBold(true);
    Label1->setFont(f);
    TDBGrid1->setEnabled(true);
}

// Passes the folder to Update_CaleBazaDateREG, then shows it and makes it the session's folder for
// every later gCaleBazaDate + gNumeBD path.
void frmLogin::SetCaleBazaDate(const QString &folder)
{
    basUtilities::Update_CaleBazaDateREG(folder);
    Label1->setText(QDir::toNativeSeparators(folder));
    gCaleBazaDate = folder;
}

// Clears the grid, waits out another workstation's change through ListaSocietati::startUp, loads
// the list and selects its first row. It ends by making Zelmar01.mdb when missing, so that company
// is absent from the list shown now. Errors show a critical box with the step number instead of
// propagating.
void frmLogin::IncarcaSocietati(const QString &folder)
{
    tellSetup(folder);
    int line = 10;
    try {
        // The previous folder's companies never stay in view under the new folder.
        m_model->setRecordset(Recordset(ListaSocietati::fields()));
        {
            // Another workstation's create or delete holds the list for a while.
            std::optional<Asteptare> asteptare;
            // The wait object exists only when the list is in use. It is destroyed at the end of
            // this block, right after startUp, so the cursor is back before loading.
            if (ListaSocietati::inLucru(folder))
                asteptare.emplace(this, lblStare,
                                  QStringLiteral("Lista societatilor este modificata la alta statie de lucru. Asteptati..."));
            ListaSocietati::startUp(folder);
        }
        line = 20;
        const Recordset list = ListaSocietati::load(folder);
        line = 30;
        m_model->setRecordset(list);
        static const QStringList shown = {QStringLiteral("COD"), QStringLiteral("DENUMIRE"), QStringLiteral("NUMEBD")};
        static const QStringList captions = {QStringLiteral("Cod"), QStringLiteral("Denumire"), QStringLiteral("Baza de date")};
        for (int c = 0; c < m_model->columnCount(); ++c) {
            // Field names match case-insensitively: a field "numebd" becomes "NUMEBD", index 2,
            // captioned "Baza de date". Any field not in shown is hidden.
            const int i = int(shown.indexOf(list.field(c).name.toUpper()));
            TDBGrid1->setColumnHidden(c, i < 0);
            if (i >= 0)
                m_model->setHeader(c, captions.at(i));
        }
        // Names are shown whole: the columns take the width of their contents.
        TDBGrid1->resizeColumnsToContents();
        if (m_model->rowCount() > 0)
            TDBGrid1->setCurrentIndex(m_model->index(0, list.fieldIndex(QStringLiteral("COD"))));
        TDBGrid1->viewport()->update();
        line = 40;
        createCompany01(folder);
    } catch (const std::exception &e) {
        MsgBoxEx(QStringLiteral("%1 - %2 LINIA: %3")
                     .arg(QString::number(ErrorReport::numberOf(e)), ErrorReport::descriptionOf(e), QString::number(line)),
                 vbCritical);
    }
}

// The key is the cleaned absolute path, so "D:/date/" and "D:/date" count as one folder. The key
// is stored before the text is fetched, so a folder with nothing to tell is not asked about again
// during this run.
void frmLogin::tellSetup(const QString &folder)
{
    // Once a run for each folder: what it causes later is told again, by its cause, where it happens.
    static QSet<QString> told;
    const QString key = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    if (told.contains(key))
        return;
    told.insert(key);
    if (const QString text = SharedFolder::setupText(folder); !text.isEmpty())
        MsgBoxEx(text, vbExclamation, QStringLiteral("Dosarul bazelor de date"));
}

// Returns an empty string when there is no current row, no such field or a null value, so callers
// treat empty as "none".
QString frmLogin::currentText(const QString &field) const
{
    const int row = TDBGrid1->currentIndex().row();
    if (row < 0 || row >= m_model->rowCount())
        return QString();
    const int column = m_model->recordset().fieldIndex(field);
    if (column < 0)
        return QString();
    const Value v = m_model->value(row, column);
    return v.isNull() ? QString() : v.toString();
}

void frmLogin::currentRowChanged()
{
    gNumeBD = currentText(QStringLiteral("NUMEBD"));
    gDenumireSocietate = currentText(QStringLiteral("DENUMIRE"));
}

// A cancelled dialog returns an empty path, leaving chosenFolder empty. Only the template's file
// or the selected company's file is accepted, compared in upper case. With NUMEBD "SOC2.MDB",
// "E:/x/soc2.mdb" passes and sets the folder to "E:/x/".
void frmLogin::opdialog()
{
    const FileDialog &dialog = fileDialogHook();
    const QString title = QStringLiteral("Select Database");
    const QString file = dialog ? dialog(this, title, basUtilities::programFolder(), fileFilter())
                                : OpenFileDialog::choose(this, QStringLiteral("CD1"), title, basUtilities::programFolder(), fileFilter());
    const QString fileTitle = QFileInfo(file).fileName();
    const QString chosenFolder = file.left(file.size() - fileTitle.size());
    if (chosenFolder.trimmed().isEmpty())
        return;
    const QString name = fileTitle.toUpper().trimmed();
    const QString current = currentText(QStringLiteral("NUMEBD")).toUpper();
    const bool accepted = name == TemplateDb::fileName().toUpper() || (!current.isEmpty() && name == current);
    if (!accepted) {
        MsgBoxEx(QStringLiteral("Eroare selectare BD!"), vbOKOnly);
        TDBGrid1->viewport()->update();
        return;
    }
    // Shown and stored first, then listed, so the list reads the new gCaleBazaDate.
    const QString folder = basUtilities::folderWithSeparator(chosenFolder);
    path(folder);
    SetCaleBazaDate(folder);
    IncarcaSocietati(folder);
}

// line decides how a failure is reported: from 45 on, before m_ok, refuzDeschidere may turn it
// into a plain refusal.
void frmLogin::cmdOK_Click()
{
    if (!TDBGrid1->isEnabled())
        return;
    int line = 10;
    try {
        line = 20;
        gNumeBD = currentText(QStringLiteral("NUMEBD"));
        gDenumireSocietate = currentText(QStringLiteral("DENUMIRE"));
        line = 30;
        if (gNumeBD.isEmpty()) {
            MsgBoxEx(QStringLiteral("Va rugam selectati o societate !"), vbCritical);
            return;
        }
        // A list entry that is not a valid file name never reaches the connection string or a
        // path.
        if (!basUtilities::NumeBDValid(gNumeBD)) {
            MsgBoxEx(QStringLiteral("Baza de date \"%1\" din lista societatilor nu este un nume de fisier valid !").arg(gNumeBD),
                     vbCritical);
            return;
        }
        line = 40;
        gConnectionString = Connection::makeConnectionString(gCaleBazaDate + gNumeBD);
        line = 42;
        // The company stays marked in use while this workstation is logged in; a login that does
        // not go through gives the mark back.
        const auto releaseUnlessLoggedIn = qScopeGuard([this] {
            if (!m_ok)
                InUseMark::releaseSession();
        });
        QString refuz;
        {
            const Asteptare asteptare(this, lblStare, QStringLiteral("Se deschide societatea %1. Asteptati...").arg(gDenumireSocietate));
            // Only InUseMark's own error number becomes a refusal message; every other error goes
            // on to the outer handler.
            try {
                // A company an earlier version made gets its stamp before anyone's session binds to it.
                ListaSocietati::stampIfUnstamped(gCaleBazaDate + gNumeBD);
                if (!InUseMark::holdForSession(gCaleBazaDate + gNumeBD))
                    refuz = QStringLiteral("Societatea %1 este stearsa, redenumita sau restaurata la alta statie de lucru ! "
                                           "Incercati din nou peste cateva momente.")
                                .arg(gDenumireSocietate);
            } catch (const TvError &e) {
                if (e.number() != InUseMark::kErrorNumber)
                    throw;
                refuz = QStringLiteral("Nu se poate intra in societatea %1 !\r\n%2").arg(gDenumireSocietate, e.description());
            }
            line = 45;
            // A database that cannot be opened stops the login here, before anything reads or writes it.
            if (refuz.isEmpty())
                Connection::openConnectionString(gConnectionString).scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        }
        // Shown after the wait object has restored the cursor and cleared the status text.
        if (!refuz.isEmpty()) {
            MsgBoxEx(refuz, vbCritical);
            return;
        }
        line = 50;
        // Runs before the user checks, so the database is compared even when the password turns
        // out wrong.
        StartupHooks::ComparatieVersiune(m_forteaza);
        line = 60;
        const QString name = txtUserName->text();
        if (!basUtilities::NumeUtilizatorValid(name)) {
            MsgBoxEx(basUtilities::MesajNumeUtilizatorInvalid(), vbCritical);
            txtUserName->setFocus();
            return;
        }
        if (!basUtilities::ExistaUtilizator(name)) {
            MsgBoxEx(QStringLiteral("Utilizatorul ") + name + QStringLiteral(" nu exista !"), vbCritical);
            return;
        }
        line = 70;
        if (!basUtilities::ParolaValida(name, txtPassword->text())) {
            MsgBoxEx(QStringLiteral("Parola nu este corecta !"), vbCritical);
            return;
        }
        line = 80;
        const qint16 type = basUtilities::TipUtilizator(name);
        if (type < 0) {
            MsgBoxEx(QStringLiteral("Tipul utilizatorului ") + name + QStringLiteral(" nu este valid !"), vbCritical);
            return;
        }
        line = 90;
        // The checks used the text as typed; the session keeps it upper-cased and trimmed.
        gUserName = name.toUpper().trimmed();
        line = 100;
        gTipUtilizator = type;
        line = 105;
        // The session works on this very database until it ends: one put in its place is refused.
        SessionDatabase::bind(gCaleBazaDate + gNumeBD, gDenumireSocietate);
        line = 110;
        // Set before accept so the scope guard keeps the in-use mark. An exception from
        // InitParaSoc, which runs after the dialog is accepted, gets the generic report because
        // m_ok is already true.
        m_ok = true;
        accept();
        line = 120;
        Module1::InitParaSoc();
    } catch (const std::exception &e) {
        // Only a failure between opening the database and completing the login gets a refusal
        // text; anything else, or an empty text, gets the generic report.
        const QString refuz = line >= 45 && !m_ok ? refuzDeschidere(e) : QString();
        if (refuz.isEmpty()) {
            MsgBox(ErrorReport::text(ErrorReport::numberOf(e), ErrorReport::descriptionOf(e), QStringLiteral("cmdOK_Click"),
                                     kWhere, line),
                   vbOKOnly);
            return;
        }
        MsgBoxEx(refuz, vbCritical);
        // A company deleted since the list was read leaves the list.
        if (FileUtil::resolvePath(gCaleBazaDate + gNumeBD).isEmpty())
            IncarcaSocietati(gCaleBazaDate);
    }
}

// Checked in order: the file is missing, the journal left a text naming the company, or the error
// number is DataError::Busy. An empty result means none of these explains the failure.
QString frmLogin::refuzDeschidere(const std::exception &e)
{
    if (FileUtil::resolvePath(gCaleBazaDate + gNumeBD).isEmpty())
        return QStringLiteral("Baza de date %1 a societatii %2 nu exista in dosarul bazelor de date: a fost stearsa sau mutata !\r\n"
                              "Lista societatilor a fost citita din nou.")
            .arg(gNumeBD, gDenumireSocietate);
    // Named by the company the clerk chose, not only by its file.
    if (const QString left = FileUtil::leftJournalText(gCaleBazaDate + gNumeBD, gDenumireSocietate); !left.isEmpty())
        return left;
    const long number = ErrorReport::numberOf(e);
    if (number == DataError::Busy)
        return QStringLiteral("Societatea %1 este folosita la alta statie de lucru (o restaurare sau o compactare este in curs) !\r\n"
                              "Incercati din nou peste cateva momente.")
            .arg(gDenumireSocietate);
    return QString();
}

// Runs the same login with m_forteaza raised, and it stays raised if the login stops early.
void frmLogin::cmdActualizare_Click()
{
    m_forteaza = true;
    cmdOK_Click();
}

// m_ok false keeps the in-use mark from being treated as held by a login.
void frmLogin::cmdIesire_Click()
{
    m_ok = false;
    reject();
}
