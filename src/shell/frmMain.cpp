/*
 * Builds and runs the main window: a white work area that holds child windows, a menu bar whose
 * entries open named windows, a three-panel status bar with a clock, and a window position saved
 * between runs. A menu entry goes through openWindow, which either brings an open shared window
 * forward or asks the windows service to create one, and then showWindow. Depending on the
 * OpenMode, showWindow frames the window in the work area, runs it modally, or shows it as a
 * separate top-level window. m_front records the last child activated, and ReturnToOpener uses it
 * to give the front back to the child a window was opened from. Closing the main window closes
 * every child, then every other visible top-level window, saves the position and drops the tray
 * icon.
 */
#include "frmMain.h"

#include "ChildAccessKeys.h"
#include "FileUtil.h"
#include "MessagePresenter.h"
#include "OpenWindows.h"
#include "Session.h"
#include "StartupHooks.h"
#include "TvError.h"
#include "WarningIcon.h"
#include "WindowBorder.h"
#include "WindowRegistry.h"
#include "frmAbout.h"
#include "frmSysTray.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QLabel>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QTime>
#include <QTimer>
#include <QUrl>

namespace {

// Positions are stored in twips, at 15 per pixel, so 1000 twips reads as 66 pixels after integer
// division.
constexpr int kTwipsPerPixel = 15;
// Passed to ErrorReport::report with each handler's name and line marker.
const QString kWhere = QStringLiteral("Form frmMain");

// Removes each & that is not directly followed by another &, so "C&reare" becomes "Creare".
QString withoutMnemonic(QString caption)
{
    caption.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    return caption;
}

// Gives the front back to the child a window was opened from once the window closes in front:
// a print dialog closed after its preview returns the clerk to the search that opened it, not to
// whichever child the work area would pick. Lives as long as the window's frame.
class ReturnToOpener final : public QObject {
public:
    // Parented to the frame, so its destructor runs when the frame is destroyed. It filters both
    // the frame and its window, so a close request from either one is seen.
    ReturnToOpener(QMdiSubWindow *frame, QMdiSubWindow *opener, std::function<bool(const QMdiSubWindow *)> inFront)
        : QObject(frame), m_frame(frame), m_opener(opener), m_inFront(std::move(inFront))
    {
        frame->installEventFilter(this);
        if (frame->widget())
            frame->widget()->installEventFilter(this);
    }
    // Acts only when the last close request came while the frame was in front and the opener still
    // exists; the QPointer turns null if the opener was deleted first.
    ~ReturnToOpener() override
    {
        if (!m_closedInFront || !m_opener)
            return;
        // After the work area has made its own choice, which the frame's closing set off.
        QMetaObject::invokeMethod(m_opener.data(), [opener = m_opener] {
            // The opener may have left the work area or been hidden before the queued call runs,
            // so this is checked again here.
            if (opener && opener->mdiArea() && opener->isVisible())
                opener->mdiArea()->setActiveSubWindow(opener);
        }, Qt::QueuedConnection);
    }

protected:
    // m_inFront is asked at the moment of the request, before the work area activates another
    // child and moves m_front.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The window itself or its frame asked to close: the last such request counts. A frame
        // closing after its window went only follows that window's request.
        if (event->type() == QEvent::Close && !(watched == m_frame && !m_frame->widget()))
            m_closedInFront = m_inFront(m_frame);
        // Only watches, never consumes: the close goes ahead as usual.
        return false;
    }

private:
    // Not guarded, because this object is a child of the frame and is destroyed along with it.
    QMdiSubWindow *m_frame;
    QPointer<QMdiSubWindow> m_opener;
    std::function<bool(const QMdiSubWindow *)> m_inFront;
    // Stays false when the frame was closed while another child was in front, and then the
    // destructor refocuses nothing.
    bool m_closedInFront = false;
};

}

// Order matters here. The status bar must exist before panel 0 is written, and the menus must
// exist before applyUserType looks up entries by object name. The windows service is required
// because openWindow and addCommandEntry use it without checking.
frmMain::frmMain(MainWindowServices services, QWidget *parent)
    : QMainWindow(parent)
    , m_services(std::move(services))
{
    Q_ASSERT(m_services.windows);
    setObjectName(QStringLiteral("frmMain"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("mdiArea"));
    m_mdi->setBackground(Qt::white);
    // Each child keeps its own state: a window opened beside a maximised one is not maximised
    // with it, nor does the maximised one give up the work area.
    m_mdi->setOption(QMdiArea::DontMaximizeSubWindowOnActivation);
    // A null activation, sent when no child is active, is ignored, so m_front keeps the last child
    // that was in front.
    connect(m_mdi, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *w) {
        if (w)
            m_front = w;
    });
    setCentralWidget(m_mdi);
    new ChildAccessKeys(this, m_mdi);

    buildMenus();
    buildStatusBar();

    readPlacement();
    // Panel 0 keeps this text; panels 1 and 2 are rewritten by the clock.
    m_panels[0]->setText(QStringLiteral("Utilizator:") + gUserName);
    titlu();
    applyUserType(gTipUtilizator);
    // May create the tray icon, and only does so when expiring transfer requests exist.
    showWarning();
    WindowHost::install(this);
}

frmMain::~frmMain() = default;

// Used as both the organisation and the application name when QSettings is opened.
QString frmMain::settingsApplication()
{
    return QStringLiteral("Tolvanix");
}

QString frmMain::settingsSection()
{
    return QStringLiteral("Settings");
}

// Runs again each time a menu built with callsTitlu is about to show, so the title follows
// whatever StartupHooks::titlu returns at that moment.
void frmMain::titlu()
{
    setWindowTitle(StartupHooks::titlu());
}

// A hidden top menu hides all its entries, even those built as visible. The object name goes on
// both the menu and its action, so findChild can find either one by that name.
QMenu *frmMain::addTopMenu(const QString &control, const QString &caption, bool visible, bool callsTitlu)
{
    // A hidden entry takes no mnemonic: the menu bar would share the letter with a visible one,
    // and every second press of it would go to the hidden entry.
    QMenu *menu = menuBar()->addMenu(visible ? caption : withoutMnemonic(caption));
    menu->setObjectName(control);
    menu->menuAction()->setObjectName(control);
    menu->menuAction()->setVisible(visible);
    if (callsTitlu)
        connect(menu, &QMenu::aboutToShow, this, &frmMain::titlu);
    return menu;
}

// Hidden entries are still created, so findChild can reach them by name. An entry built without an
// action does nothing when clicked.
QAction *frmMain::addEntry(QMenu *menu, const QString &control, const QString &caption, bool visible,
                           std::function<void()> action)
{
    QAction *entry = menu->addAction(visible ? caption : withoutMnemonic(caption));
    entry->setObjectName(control);
    entry->setVisible(visible);
    if (action)
        connect(entry, &QAction::triggered, this, [action = std::move(action)] { action(); });
    return entry;
}

// An exception from opening the window is reported under the handler name control + "_Click" with
// marker 10. A window that has no title of its own is listed in the Ferestre menu under the menu
// caption without its mnemonic. The modal modes return null, so they never get that caption.
QAction *frmMain::addWindowEntry(QMenu *menu, const QString &control, const QString &caption,
                                 const QString &window, OpenMode mode, bool visible)
{
    return addEntry(menu, control, caption, visible, [this, control, caption, window, mode] {
        try {
            QWidget *opened = openWindow(window, mode);
            if (opened && opened->windowTitle().isEmpty())
                opened->setProperty(OpenWindows::kListCaption, withoutMnemonic(caption));
        } catch (const std::exception &e) {
            ErrorReport::report(e, control + QStringLiteral("_Click"), kWhere, 10);
        }
    });
}

// Always visible. The command string goes unchanged to the windows service's run, with the main
// window passed as the second argument.
QAction *frmMain::addCommandEntry(QMenu *menu, const QString &control, const QString &caption, const QString &command)
{
    return addEntry(menu, control, caption, true, [this, control, command] {
        try {
            m_services.windows->run(command, this);
        } catch (const std::exception &e) {
            ErrorReport::report(e, control + QStringLiteral("_Click"), kWhere, 10);
        }
    });
}

// Separators are named too, so they can be found and shown or hidden by object name.
void frmMain::addSeparator(QMenu *menu, const QString &control, bool visible)
{
    QAction *bar = menu->addSeparator();
    bar->setObjectName(control);
    bar->setVisible(visible);
}

void frmMain::buildMenus()
{
    // Used as the "visible" argument: an entry or menu passed hidden is built but not shown.
    const bool hidden = false;
    using M = OpenMode;

    // The OpenMode given to each window entry decides how it opens. SharedChild reuses an open
    // copy, NewChild opens another child each time, ModalOwned and Modal block until closed, and
    // Owned and Free open beside the main window.
    QMenu *m = addTopMenu(QStringLiteral("mnuFile"), QStringLiteral("&Societate"), true, true);
    addWindowEntry(m, QStringLiteral("mnuCreare"), QStringLiteral("C&reare"), QStringLiteral("frmSocietati"), M::SharedChild);
    addWindowEntry(m, QStringLiteral("mnuFilemnuSocConf"), QStringLiteral("&Configurare"), QStringLiteral("frmParamSoc"), M::SharedChild);
    addSeparator(m, QStringLiteral("mnuFileBar3"));
    addWindowEntry(m, QStringLiteral("mnuUtilizatori"), QStringLiteral("&Utilizatori"), QStringLiteral("frmUtilizatori"), M::SharedChild);
    addWindowEntry(m, QStringLiteral("mnuMagazii"), QStringLiteral("&Magazii"), QStringLiteral("frmMagazii"), M::SharedChild, hidden);
    addSeparator(m, QStringLiteral("mnuFileBar0"));
    addEntry(m, QStringLiteral("mnuFilePageSetup"), QStringLiteral("Im&primanta"), hidden, [this] { mnuFilePageSetup_Click(); });
    addSeparator(m, QStringLiteral("mnuFileBar1"), hidden);
    addEntry(m, QStringLiteral("mnuFileExit"), QStringLiteral("&Iesire"), true, [this] { close(); });

    m = addTopMenu(QStringLiteral("mnuView"), QStringLiteral("&Afisare"), hidden, true);
    addSeparator(m, QStringLiteral("mnuViewBar0"));
    // Checked from the start to match the visible status bar; unticking it hides the bar.
    QAction *statusSwitch = addEntry(m, QStringLiteral("mnuViewStatusBar"), QStringLiteral("&Bara de Stare"), true);
    statusSwitch->setCheckable(true);
    statusSwitch->setChecked(true);
    connect(statusSwitch, &QAction::toggled, this, [this](bool on) { statusBar()->setVisible(on); });

    m = addTopMenu(QStringLiteral("mnumnuTabele"), QStringLiteral("&Tabele"), true, true);
    addWindowEntry(m, QStringLiteral("mnuTabeleClienti"), QStringLiteral("&Terti"), QStringLiteral("frmTerti"), M::SharedChild);
    addSeparator(m, QStringLiteral("mnuTabeleBar0"));
    addWindowEntry(m, QStringLiteral("mnuTabeleFamArt"), QStringLiteral("&Familii Articole"), QStringLiteral("frmFamArticole"), M::SharedChild);
    addWindowEntry(m, QStringLiteral("mnuTabeleArticole"), QStringLiteral("&Articole"), QStringLiteral("frmArticole"), M::SharedChild);
    addWindowEntry(m, QStringLiteral("mnuFactFamArt"), QStringLiteral("Factura - Familii Articole"), QStringLiteral("frmFacturaFamilii"), M::ModalOwned);
    addWindowEntry(m, QStringLiteral("mnuTipMarfa"), QStringLiteral("Fel &Marfa"), QStringLiteral("frmTipMarfa"), M::NewChild);
    addWindowEntry(m, QStringLiteral("mnuDiscounturiArt"), QStringLiteral("&Discounturi Articole"), QStringLiteral("frmArticoleDiscount"), M::NewChild, hidden);
    addSeparator(m, QStringLiteral("mnuTabeleBar1"));
    addWindowEntry(m, QStringLiteral("mnumnuTabelemnuTabTVA"), QStringLiteral("&TVA"), QStringLiteral("frmCoteTVA"), M::SharedChild);
    addWindowEntry(m, QStringLiteral("mnumnuTabelemnuPrelValuta"), QStringLiteral("&Valute"), QStringLiteral("frmValute"), M::SharedChild);
    addWindowEntry(m, QStringLiteral("mnuVami"), QStringLiteral("Vami"), QStringLiteral("frmVama"), M::Modal);
    addWindowEntry(m, QStringLiteral("mnuTari"), QStringLiteral("Tari"), QStringLiteral("frmTari"), M::NewChild);
    addWindowEntry(m, QStringLiteral("mnuTarife"), QStringLiteral("Tarife"), QStringLiteral("frmTarife"), M::NewChild);
    addSeparator(m, QStringLiteral("mnumnuTabeleBar1"), hidden);
    addEntry(m, QStringLiteral("mnuMiscastoc"), QStringLiteral("&Miscari de stoc"), hidden);
    addSeparator(m, QStringLiteral("mnuLine122"));
    addWindowEntry(m, QStringLiteral("mnuCerereTransfer"), QStringLiteral("Cereri de transfer"), QStringLiteral("frmListaCereriTransfer"), M::NewChild);
    addWindowEntry(m, QStringLiteral("mnuCerereTransferExpirate"), QStringLiteral("Cereri de transfer expirate"), QStringLiteral("frmCereriExpirate"), M::NewChild);
    addSeparator(m, QStringLiteral("mnuLine232"));
    addWindowEntry(m, QStringLiteral("mnuTabeleDocumente"), QStringLiteral("&Facturi"), QStringLiteral("frmSearchForFacturi"), M::NewChild);

    m = addTopMenu(QStringLiteral("mnuCumparari"), QStringLiteral("&Cumparari"), hidden, true);
    addEntry(m, QStringLiteral("mnuCumpFactura"), QStringLiteral("&Factura"), true);
    addEntry(m, QStringLiteral("mnuCumpFacturaImport"), QStringLiteral("&Factura Import"), true);
    addSeparator(m, QStringLiteral("mnuCumpBar0"));
    addEntry(m, QStringLiteral("mnuCumpNIR"), QStringLiteral("&N.I.R."), true);
    addEntry(m, QStringLiteral("mnuBonIntr"), QStringLiteral("&Bon de intrare"), true);
    addSeparator(m, QStringLiteral("mnuCumpBar1"));
    addEntry(m, QStringLiteral("mnuCumpComanda"), QStringLiteral("&Comanda"), true);

    // No callsTitlu here, so opening this menu leaves the title as it is.
    m = addTopMenu(QStringLiteral("mnuVanzarile"), QStringLiteral("&Vanzari"), hidden, false);
    addEntry(m, QStringLiteral("mnuVanzFactura"), QStringLiteral("&Factura"), true);
    addEntry(m, QStringLiteral("mnuVanzariProforma"), QStringLiteral("&Proforma"), true);
    addEntry(m, QStringLiteral("mnuStorno"), QStringLiteral("Factura &Storno"), true);
    addSeparator(m, QStringLiteral("mnuVanzariBar0"));
    addEntry(m, QStringLiteral("mnuBonConsum"), QStringLiteral("&Bon de consum"), hidden);
    addEntry(m, QStringLiteral("mnuVanzariAE"), QStringLiteral("&Aviz de Expeditie"), hidden);
    addEntry(m, QStringLiteral("mnuVanzariComanda"), QStringLiteral("&Comanda"), true);
    addEntry(m, QStringLiteral("mnuTransfer"), QStringLiteral("&Document de transfer"), hidden);

    m = addTopMenu(QStringLiteral("mnuOpImport"), QStringLiteral("&Culegere date"), true, false);
    addWindowEntry(m, QStringLiteral("mnuCT"), QStringLiteral("Cerere de &Transfer"), QStringLiteral("frmCerereTransfer"), M::NewChild);
    addWindowEntry(m, QStringLiteral("mnuComandaImport"), QStringLiteral("&Comanda Import"), QStringLiteral("frmComandaImport"), M::NewChild);
    addSeparator(m, QStringLiteral("mnuLine21"));
    addWindowEntry(m, QStringLiteral("mnuNotaCalculatie"), QStringLiteral("&Nota de calculatie"), QStringLiteral("frmNotaCalculatie"), M::NewChild);
    addWindowEntry(m, QStringLiteral("mnuFacturaImport"), QStringLiteral("&Factura client"), QStringLiteral("frmFacturaImport"), M::NewChild);

    m = addTopMenu(QStringLiteral("mnuRap"), QStringLiteral("&Rapoarte"), true, true);
    addWindowEntry(m, QStringLiteral("mnuCereriTR"), QStringLiteral("Ce&reri de Transfer"), QStringLiteral("frmRapcereriTR"), M::Owned);
    addWindowEntry(m, QStringLiteral("mnuComenzi"), QStringLiteral("&Comenzi"), QStringLiteral("frmRapComNelivCl"), M::Free);
    addSeparator(m, QStringLiteral("mnuLine2"));
    addWindowEntry(m, QStringLiteral("mnuStaClienti"), QStringLiteral("Statistici &Clienti"), QStringLiteral("frmRapStaCl"), M::NewChild);
    addWindowEntry(m, QStringLiteral("mnuVanzari"), QStringLiteral("&Vanzari"), QStringLiteral("frmRapVanzari"), M::Free);

    m = addTopMenu(QStringLiteral("mnuIE"), QStringLiteral("&Export / Import"), true, false);
    addWindowEntry(m, QStringLiteral("mnuExport"), QStringLiteral("&Export"), QStringLiteral("frmExport"), M::ModalOwned);
    addWindowEntry(m, QStringLiteral("mnuImport"), QStringLiteral("&Import"), QStringLiteral("frmImport"), M::ModalOwned);
    addSeparator(m, QStringLiteral("mnuLine213"));
    addEntry(m, QStringLiteral("mnuRenumerotare"), QStringLiteral("Renumerotare Cereri Transfer"), true,
             [this] { mnuRenumerotare_Click(); });

    m = addTopMenu(QStringLiteral("mnuIntretinere"), QStringLiteral("&Intretinere"), true, true);
    // These entries run named commands through the windows service instead of opening a window.
    addCommandEntry(m, QStringLiteral("mnuIntCompactare"), QStringLiteral("&Compactare"), QStringLiteral("basUtilities.Compactare"));
    addSeparator(m, QStringLiteral("mnuIntretinere0"));
    addCommandEntry(m, QStringLiteral("mnuIntSalvare"), QStringLiteral("&Salvare"), QStringLiteral("basUtilities.Salvare"));
    addEntry(m, QStringLiteral("mnuIntRestaurare"), QStringLiteral("&Restaurare"), true, [this] { mnuRestaurare_Click(); });
    addSeparator(m, QStringLiteral("mnuIntretinere1"));
    addCommandEntry(m, QStringLiteral("mnuDenominare"), QStringLiteral("&Denominare"), QStringLiteral("Module1.Denominare"));

    // Kept so fillWindowList can append the open-window list. That slot is connected after the
    // titlu connection, so both run on each opening, in that order.
    m_mnuWindow = addTopMenu(QStringLiteral("mnuWindow"), QStringLiteral("&Ferestre"), true, true);
    connect(m_mnuWindow, &QMenu::aboutToShow, this, &frmMain::fillWindowList);
    addEntry(m_mnuWindow, QStringLiteral("mnuWindowCascade"), QStringLiteral("&Cascada"), true,
             [this] { m_mdi->cascadeSubWindows(); });
    addEntry(m_mnuWindow, QStringLiteral("mnuWindowTileHorizontal"), QStringLiteral("&Orizontal"), true,
             [this] { tile(Qt::Horizontal); });
    addEntry(m_mnuWindow, QStringLiteral("mnuWindowTileVertical"), QStringLiteral("&Vertical"), true,
             [this] { tile(Qt::Vertical); });

    m = addTopMenu(QStringLiteral("mnuHelp"), QStringLiteral("&Help"), true, false);
    addEntry(m, QStringLiteral("mnuHelpContents"), QStringLiteral("&Continut"), true, [this] { mnuHelpContents_Click(); });
    addSeparator(m, QStringLiteral("mnuHelpBar0"));
    addEntry(m, QStringLiteral("mnuHelpAbout"), QStringLiteral("&Informatii"), true, [this] { mnuHelpAbout_Click(); });
}

// Panel 1 takes stretch 1 and so absorbs any spare width, while the date and time panels keep
// their natural size. The clock ticks every 1000 ms, and it is also updated once at once so the
// panels are not empty during the first second.
void frmMain::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("sbStatusBar"));
    bar->setSizeGripEnabled(false);
    for (int i = 0; i < 3; ++i) {
        m_panels[i] = new QLabel(bar);
        m_panels[i]->setObjectName(QStringLiteral("Panel%1").arg(i + 1));
        m_panels[i]->setTextFormat(Qt::PlainText);
        m_panels[i]->setFrameShape(QFrame::StyledPanel);
        m_panels[i]->setFrameShadow(QFrame::Sunken);
        m_panels[i]->setContentsMargins(4, 0, 4, 0);
        bar->addPermanentWidget(m_panels[i], i == 0 ? 1 : 0);
    }
    m_clock = new QTimer(this);
    connect(m_clock, &QTimer::timeout, this, &frmMain::updateClock);
    m_clock->start(1000);
    updateClock();
}

void frmMain::updateClock()
{
    // A default QLocale follows the application's default locale, so the date and time use its
    // short formats.
    const QLocale locale;
    m_panels[1]->setText(locale.toString(QDate::currentDate(), QLocale::ShortFormat));
    m_panels[2]->setText(locale.toString(QTime::currentTime(), QLocale::ShortFormat));
}

// All five gated entries are disabled first, and then the user type enables some of them again.
// Type 0 enables all five, 1 only Cereri de Transfer, 2 Comanda Import and Nota de calculatie, and
// 3 Factura client; any other value leaves all five disabled. Every name looked up here must exist
// in buildMenus, since the results are used without a null check.
void frmMain::applyUserType(int tipUtilizator)
{
    QAction *cereri = findChild<QAction *>(QStringLiteral("mnuCT"));
    QAction *comanda = findChild<QAction *>(QStringLiteral("mnuComandaImport"));
    QAction *factura = findChild<QAction *>(QStringLiteral("mnuFacturaImport"));
    QAction *nota = findChild<QAction *>(QStringLiteral("mnuNotaCalculatie"));
    QAction *utilizatori = findChild<QAction *>(QStringLiteral("mnuUtilizatori"));
    for (QAction *gated : {cereri, comanda, factura, nota, utilizatori})
        gated->setEnabled(false);
    // Tarife is enabled for every user type.
    findChild<QAction *>(QStringLiteral("mnuTarife"))->setEnabled(true);
    switch (tipUtilizator) {
    case 0:
        for (QAction *gated : {cereri, comanda, factura, nota, utilizatori})
            gated->setEnabled(true);
        break;
    case 1:
        cereri->setEnabled(true);
        break;
    case 2:
        comanda->setEnabled(true);
        nota->setEnabled(true);
        break;
    case 3:
        factura->setEnabled(true);
        break;
    default:
        break;
    }
}

// Values are read as strings. A missing or non-numeric value falls back to its default, so with no
// saved values the window opens at (66, 66) and is 433 by 433 pixels.
void frmMain::readPlacement()
{
    QSettings settings(settingsApplication(), settingsApplication());
    settings.beginGroup(settingsSection());
    const auto twips = [&settings](const char *key, int fallback) {
        bool ok = false;
        const int value = settings.value(QLatin1String(key)).toString().toInt(&ok);
        return ok ? value : fallback;
    };
    const int left = twips("MainLeft", 1000);
    const int top = twips("MainTop", 1000);
    const int width = twips("MainWidth", 6500);
    const int height = twips("MainHeight", 6500);
    setGeometry(left / kTwipsPerPixel, top / kTwipsPerPixel, width / kTwipsPerPixel, height / kTwipsPerPixel);
}

// Nothing is written while the window is minimised, so the earlier values stay. A left edge of 66
// pixels is saved as 990 twips, so one round trip can shift a stored 1000 by up to 14. If the
// settings cannot be written, TvError 75 is thrown; closeEvent catches it.
void frmMain::savePlacement()
{
    if (isMinimized())
        return;
    const QRect bounds = geometry();
    QSettings settings(settingsApplication(), settingsApplication());
    settings.beginGroup(settingsSection());
    settings.setValue(QStringLiteral("MainLeft"), QString::number(bounds.x() * kTwipsPerPixel));
    settings.setValue(QStringLiteral("MainTop"), QString::number(bounds.y() * kTwipsPerPixel));
    settings.setValue(QStringLiteral("MainWidth"), QString::number(bounds.width() * kTwipsPerPixel));
    settings.setValue(QStringLiteral("MainHeight"), QString::number(bounds.height() * kTwipsPerPixel));
    settings.sync();
    if (settings.status() != QSettings::NoError)
        throw TvError(75, QStringLiteral("Pozitia ferestrei nu a putut fi salvata"));
}

void frmMain::showWarning()
{
    Recordset lines = m_services.cereriExpirate();
    // isNone is checked first, so recordCount is asked only of a result that has one.
    if (lines.isNone() || lines.recordCount() == 0)
        return;
    if (!m_services.trayAvailable())
        return;
    // Owned by the main window and released in closeEvent, which removes the tray icon.
    m_frm = std::make_unique<frmSysTray>();
    m_frm->setIconHandle(WarningIcon::icon());
    m_frm->setToolTip(QStringLiteral("Cereri de transfer care expira!"));
    connect(m_frm.get(), &frmSysTray::SysTrayDoubleClick, this, &frmMain::frm_SysTrayDoubleClick);
}

// Only the minimised bit is cleared, so a window that was maximised before it was minimised comes
// back maximised. Each double-click opens another expired-requests child, because NewChild never
// reuses one.
void frmMain::frm_SysTrayDoubleClick(int)
{
    try {
        if (isMinimized())
            setWindowState(windowState() & ~Qt::WindowMinimized);
        openWindow(QStringLiteral("frmCereriExpirate"), OpenMode::NewChild);
        activateWindow();
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("frm_SysTrayDoubleClick"), kWhere, 10);
    }
}

QWidget *frmMain::openWindow(const QString &name, OpenMode mode)
{
    return openWindow(name, {}, mode);
}

// m_shared is keyed by the created window's objectName. This lookup, made before any window is
// created, succeeds only when that objectName equals the requested name; showWindow checks again
// after creation.
QWidget *frmMain::openWindow(const QString &name, const QVariantMap &args, OpenMode mode)
{
    if (mode == OpenMode::SharedChild) {
        if (QWidget *open = bringForward(name))
            return open;
    }
    return showWindow(m_services.windows->create(name, args), mode);
}

// Returns null when nothing is recorded under the name, or when the frame no longer holds a
// window. Otherwise it restores a minimised frame, then activates and raises it.
QWidget *frmMain::bringForward(const QString &name)
{
    QMdiSubWindow *open = m_shared.value(name);
    if (!open || !open->widget())
        return nullptr;
    if (open->isMinimized())
        open->showNormal();
    open->show();
    m_mdi->setActiveSubWindow(open);
    open->raise();
    return open->widget();
}

// Takes ownership of the created window. A null window gives null. Framed children and the Owned
// and Free windows are returned. The modal modes return null, because their window has been
// deleted by the time they return.
QWidget *frmMain::showWindow(std::unique_ptr<QWidget> created, OpenMode mode)
{
    QWidget *window = created.get();
    if (!window)
        return nullptr;
    const QString name = window->objectName();
    if (mode == OpenMode::SharedChild) {
        if (QWidget *open = bringForward(name))
            return open;
    }
    switch (mode) {
    case OpenMode::SharedChild:
    case OpenMode::NewChild: {
        // The frame would otherwise take the window's smallest comfortable size, not the one
        // the window chose for itself.
        const QSize chosen = window->testAttribute(Qt::WA_Resized) ? window->size() : QSize();
        // A window that chose its own title-bar buttons keeps them in its frame, and a fixed
        // border stays fixed: neither the user nor Cascade and Tile change its size.
        const Qt::WindowFlags own = window->windowFlags();
        const bool fixed = WindowBorder::isFixed(window);
        // With CustomizeWindowHint, the frame becomes a SubWindow that keeps the window's hint
        // bits; masking out WindowType_Mask drops the window's own type. Without it, the work area
        // chooses the default frame.
        const Qt::WindowFlags frameFlags = own.testFlag(Qt::CustomizeWindowHint)
            ? Qt::SubWindow | (own & ~Qt::WindowType_Mask)
            : Qt::WindowFlags();
        // Read before addSubWindow, because showing and activating the new child moves m_front
        // onto it.
        QMdiSubWindow *opener = m_front;
        QMdiSubWindow *child = m_mdi->addSubWindow(created.release(), frameFlags);
        // The frame and the window are both deleted when closed, so closing either one frees it.
        child->setAttribute(Qt::WA_DeleteOnClose);
        if (opener)
            new ReturnToOpener(child, opener, [this](const QMdiSubWindow *frame) { return frame == m_front; });
        window->setAttribute(Qt::WA_DeleteOnClose);
        // A window that closes itself takes its frame along. The frame may be in its own
        // destructor when this runs: it is touched only from the queued call, which Qt drops
        // for a deleted object.
        QObject *frame = child;
        // The connection's context is the frame, so it is dropped if the frame goes first.
        connect(window, &QObject::destroyed, child, [frame] {
            QMetaObject::invokeMethod(frame, [frame] {
                auto *sub = static_cast<QMdiSubWindow *>(frame);
                // Closes the frame only if it has been left without a window.
                if (!sub->widget())
                    sub->close();
            }, Qt::QueuedConnection);
        });
        if (mode == OpenMode::SharedChild)
            m_shared.insert(name, child);
        // Shown before any measuring, because the frame's title bar and borders are known only
        // once it is on screen.
        child->show();
        // A maximised window fills the work area and its chosen size is the one a restore gives
        // back; a fixed border is never maximised (as it would be beside a maximised window).
        const bool maximised = child->isMaximized() && !fixed;
        if (child->isMaximized())
            child->showNormal();
        if (chosen.isValid())
            fitChildFrame(child, chosen);
        bringIntoView(child);
        if (fixed)
            child->setFixedSize(child->size());
        if (maximised)
            child->showMaximized();
        // Activated last, so m_front ends up on the new child.
        m_mdi->setActiveSubWindow(child);
        return window;
    }
    case OpenMode::ModalOwned:
        // The window becomes a dialog parented to the main window, keeping its own hint bits;
        // execModal then blocks until it closes.
        window->setParent(this, Qt::Dialog | (window->windowFlags() & ~Qt::WindowType_Mask));
        execModal(created.release());
        return nullptr;
    case OpenMode::Modal:
        window->setWindowFlags(Qt::Dialog | (window->windowFlags() & ~Qt::WindowType_Mask));
        execModal(created.release());
        return nullptr;
    case OpenMode::Owned:
        // As a Qt child of the main window, it is destroyed with it. Free windows, below, change
        // their flags but not their parent.
        window->setParent(this, Qt::Window | (window->windowFlags() & ~Qt::WindowType_Mask));
        window->setAttribute(Qt::WA_DeleteOnClose);
        keepFixedBorder(window);
        created.release()->show();
        return window;
    case OpenMode::Free:
        window->setWindowFlags(Qt::Window | (window->windowFlags() & ~Qt::WindowType_Mask));
        window->setAttribute(Qt::WA_DeleteOnClose);
        keepFixedBorder(window);
        created.release()->show();
        return window;
    }
    return nullptr;
}

// Adds the chosen size's difference to the frame. For example, a 420×330 frame around a 400×300
// window, with 600×400 chosen, becomes 620×430. The result is then bounded to a visible, non-empty
// viewport and kept at least at the frame's minimum size hint.
void frmMain::fitChildFrame(QMdiSubWindow *child, QSize chosen)
{
    // The frame's title bar and borders are known once it is shown and laid out.
    if (child->layout())
        child->layout()->activate();
    QSize outer = child->size() + (chosen - child->widget()->size());
    const QSize room = m_mdi->viewport()->size();
    if (m_mdi->isVisible() && !room.isEmpty())
        outer = outer.boundedTo(room);
    child->resize(outer.expandedTo(child->minimumSizeHint()));
}

// Skipped while the main window is hidden, maximised or full-screen, since its size cannot grow
// then. For example, with an 800×500 viewport and a 900×450 child, 100 pixels are missing in
// width, so the main window grows 100 pixels wider.
void frmMain::bringIntoView(QMdiSubWindow *child)
{
    if (!m_mdi->isVisible() || isMaximized() || isFullScreen())
        return;
    // A window larger than the work area would open with its fields and buttons out of sight:
    // the main window grows for it, as far as the screen allows.
    const QSize room = m_mdi->viewport()->size();
    const QSize missing = (child->size() - room).expandedTo(QSize(0, 0));
    if (missing.width() > 0 || missing.height() > 0) {
        if (const QScreen *screen = this->screen()) {
            const QRect avail = screen->availableGeometry();
            const QRect frame = frameGeometry();
            const QSize decoration = frame.size() - size();
            // Bounded by the screen's available area minus the window decoration. The top-left
            // corner is then clamped so the whole frame stays on that screen.
            const QSize wanted = (size() + missing).boundedTo(avail.size() - decoration);
            const QPoint topLeft(qBound(avail.left(), frame.left(), avail.right() - wanted.width() - decoration.width() + 1),
                                 qBound(avail.top(), frame.top(), avail.bottom() - wanted.height() - decoration.height() + 1));
            // expandedTo keeps the window from shrinking. The layout is activated so the viewport
            // size read below already reflects the new size.
            resize(wanted.expandedTo(size()));
            move(topLeft);
            if (layout())
                layout()->activate();
        }
    }
    // Moves the child left or up only as far as needed to fit. With an 800-pixel-wide area, a
    // 400-pixel child at x 500 moves to x 400. A child wider than the area goes to 0, so its
    // top-left stays visible.
    const QSize area = m_mdi->viewport()->size();
    const QPoint at(qMax(0, qMin(child->x(), area.width() - child->width())),
                    qMax(0, qMin(child->y(), area.height() - child->height())));
    if (at != child->pos())
        child->move(at);
}

// Uses the size the window chose for itself, or its size hint when it never chose one.
void frmMain::keepFixedBorder(QWidget *window)
{
    // The desktop's window manager knows no fixed border of its own: a fixed size gives it.
    if (WindowBorder::isFixed(window))
        window->setFixedSize(window->testAttribute(Qt::WA_Resized) ? window->size() : window->sizeHint());
}

// A QDialog is owned here and deleted on return. Its delete-on-close is switched off so the close
// that ends exec does not delete it a second time. Any other widget is shown application-modal and
// waited for in a local loop, which ends when closing deletes it; modality is set before show,
// which is when Qt applies it.
void frmMain::execModal(QWidget *window)
{
    keepFixedBorder(window);
    if (auto *dialog = qobject_cast<QDialog *>(window)) {
        std::unique_ptr<QDialog> owner(dialog);
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        dialog->exec();
        return;
    }
    QEventLoop loop;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowModality(Qt::ApplicationModal);
    connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    window->show();
    loop.exec(QEventLoop::DialogExec);
}

// Only visible, non-minimised children are tiled, in stacking order. Integer slices cover the area
// exactly: a height of 500 split among 3 gives tops 0, 166 and 333, with heights 166, 167 and 167.
void frmMain::tile(Qt::Orientation orientation)
{
    QList<QMdiSubWindow *> windows;
    for (QMdiSubWindow *w : m_mdi->subWindowList(QMdiArea::StackingOrder)) {
        if (w->isVisible() && !w->isMinimized())
            windows.append(w);
    }
    if (windows.isEmpty())
        return;
    const QRect area = m_mdi->viewport()->rect();
    const int n = int(windows.size());
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow *w = windows.at(i);
        if (w->isMaximized())
            w->showNormal();
        if (orientation == Qt::Horizontal) {
            const int top = area.height() * i / n;
            w->setGeometry(0, top, area.width(), area.height() * (i + 1) / n - top);
        } else {
            const int left = area.width() * i / n;
            w->setGeometry(left, 0, area.width() * (i + 1) / n - left, area.height());
        }
    }
}

// Deleting the actions added last time also removes them from the menu, so the list is rebuilt
// fresh on each opening. The separator is added only when there are windows to list.
void frmMain::fillWindowList()
{
    qDeleteAll(m_windowList);
    m_windowList.clear();
    // The report windows and print dialogs standing beside the main window are listed too: one
    // hidden behind it can be found and brought forward.
    const QList<QWidget *> windows = OpenWindows::list();
    if (windows.isEmpty())
        return;
    QAction *bar = m_mnuWindow->addSeparator();
    m_windowList.append(bar);
    int number = 0;
    for (QWidget *w : windows) {
        ++number;
        // The numbers 1, 2, … act as access keys, and the active window's entry is checked.
        QAction *entry = m_mnuWindow->addAction(QStringLiteral("&%1 %2").arg(number).arg(OpenWindows::caption(w)));
        entry->setCheckable(true);
        entry->setChecked(OpenWindows::isActive(w));
        QPointer<QWidget> target(w);
        // The QPointer guards against a window that was deleted while the menu was open.
        connect(entry, &QAction::triggered, this, [target] {
            if (target)
                OpenWindows::bringForward(target);
        });
        m_windowList.append(entry);
    }
}

// The line marker records how far the handler got, so an error report shows whether it failed
// before or after the renumbering call.
void frmMain::mnuRenumerotare_Click()
{
    int line = 10;
    try {
        if (MsgBoxEx(QStringLiteral("Sigur doriti sa renumerotati cererile de transfer neinchise?"), vbYesNo) != vbYes)
            return;
        line = 20;
        // The current year is passed narrowed to qint16; the success message appears only when the
        // call reports true.
        const bool done = m_services.numerotareCereriTransfer(qint16(QDate::currentDate().year()));
        line = 30;
        if (done)
            MsgBoxEx(QStringLiteral("Numerotare cu succes!"), vbInformation);
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("mnuRenumerotare_Click"), kWhere, line);
    }
}

void frmMain::mnuRestaurare_Click()
{
    try {
        openWindow(QStringLiteral("frmRestaurare"), OpenMode::ModalOwned);
    } catch (const std::exception &e) {
        ErrorReport::report(e, QStringLiteral("mnuRestaurare_Click"), kWhere, 10);
    }
}

// Looks for the help file under the program folder, and says where it was expected if it is not
// found. The path found is stored as the application property "helpFile". The help is opened with
// the system's URL handler first, then with xchm, kchmviewer and hh in that order; the first
// viewer that is found and starts ends the search.
void frmMain::mnuHelpContents_Click()
{
    const QString folder = m_services.programFolder();
    QString help = FileUtil::findFile(folder, QStringLiteral("Brisko.chm"));
    if (help.isEmpty()) {
        MsgBoxEx(QStringLiteral("Fisierul de ajutor %1 nu a fost gasit.")
                     .arg(QDir::toNativeSeparators(QDir(folder).filePath(QStringLiteral("Brisko.chm")))));
        return;
    }
    qApp->setProperty("helpFile", help);
    if (m_services.openUrl(QUrl::fromLocalFile(help)))
        return;
    for (const QString &viewer : {QStringLiteral("xchm"), QStringLiteral("kchmviewer"), QStringLiteral("hh")}) {
        const QString program = m_services.findExecutable(viewer);
        if (!program.isEmpty() && m_services.startDetached(program, {help}))
            return;
    }
    MsgBoxEx(QStringLiteral("Fisierul de ajutor %1 nu poate fi deschis: nu este instalat niciun program "
                            "care sa afiseze fisiere .chm.")
                 .arg(QDir::toNativeSeparators(help)));
}

// The argument is ignored.
void frmMain::openHelp(int)
{
    mnuHelpContents_Click();
}

// A stack dialog run modally, destroyed when this returns.
void frmMain::mnuHelpAbout_Click()
{
    frmAbout about(this);
    about.exec();
}

// The printer is local, so the settings chosen here are not kept after the dialog closes.
void frmMain::mnuFilePageSetup_Click()
{
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Page Setup"));
    dialog.exec();
}

// Popups and tooltips are left alone. A window may refuse to close, or may close others, so the
// list is held through QPointers and built again afterwards. The result is true only when no other
// visible window remains.
bool frmMain::closeOtherWindows()
{
    // The report windows, print dialogs and previews shown beside the main window go with it:
    // the program ends, and lets go of the company's file, when the main window closes.
    const auto others = [this] {
        QList<QPointer<QWidget>> open;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w != this && w->isVisible() && !(w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip))
                open.append(w);
        return open;
    };
    for (const QPointer<QWidget> &w : others())
        if (w && w->isVisible())
            w->close();
    return others().isEmpty();
}

// Children close first, and if any one stays visible, the close is cancelled. Other top-level
// windows close next, under the same rule. Then the position is saved and the tray form released.
// After an exception, the tray form is still released and the error reported with the line marker
// reached, and the close is accepted.
void frmMain::closeEvent(QCloseEvent *event)
{
    int line = 10;
    try {
        m_mdi->closeAllSubWindows();
        const QList<QMdiSubWindow *> left = m_mdi->subWindowList();
        if (std::any_of(left.cbegin(), left.cend(), [](const QMdiSubWindow *w) { return w->isVisible(); })) {
            event->ignore();
            return;
        }
        line = 15;
        if (!closeOtherWindows()) {
            event->ignore();
            return;
        }
        line = 20;
        savePlacement();
        line = 30;
        m_frm.reset();
    } catch (const std::exception &e) {
        m_frm.reset();
        ErrorReport::report(e, QStringLiteral("MDIForm_Unload"), kWhere, line);
    }
    event->accept();
}
