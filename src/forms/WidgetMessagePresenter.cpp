/*
 * Shows a message request in one of two boxes and returns the code of the button pressed. With
 * request.extended set it uses the program's own frmMsgBox, laid out by computeMsgBoxLayout from
 * measured text sizes, with button pictures read from a folder. Otherwise it uses a plain
 * QMessageBox. Both boxes belong to the modal window on top, else the active window. The pictures
 * folder is process-wide state and falls back to BMP beside the executable. Any failure while the
 * extended box is built is reported through MsgBox, and the call returns 0.
 */
#include "WidgetMessagePresenter.h"

#include "MessageText.h"
#include "MsgBoxLayout.h"
#include "TvError.h"
#include "WindowHost.h"
#include "frmMsgBox.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImageReader>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <memory>

namespace {

// This stays empty until setPicturesFolder is called. picturesFolder reads it on every call, so a
// change applies to the next box.
QString gPicturesFolder;

// What a window's frame and title take beside its inner size, with a margin to the screen's edge.
const QSize kScreenMargin(48, 96);

// The window the box is centred on: the modal window on top, else the active one.
QWidget *owner()
{
    if (QWidget *w = QApplication::activeModalWidget())
        return w;
    return QApplication::activeWindow();
}

// Finds a file in a folder whatever the case of its name.
QString findFile(const QString &folder, const QString &name)
{
    const QDir dir(folder);
    // The exact name is tried first, and the folder is listed only on a miss. When several entries
    // differ only in case, the first one in the listing wins.
    if (dir.exists(name))
        return dir.filePath(name);
    const QStringList entries = dir.entryList(QDir::Files);
    for (const QString &entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return QString();
}

QPixmap loadPicture(const QString &name)
{
    const QString folder = WidgetMessagePresenter::picturesFolder();
    const QString path = findFile(folder, name);
    // A missing picture throws TvError 53 naming the path that was looked for. presentExtended
    // catches it and reports it instead of showing the box.
    if (path.isEmpty())
        throw TvError(53, QStringLiteral("Fisierul nu a fost gasit: %1").arg(QDir(folder).filePath(name)));
    QImageReader reader(path);
    const QImage image = reader.read();
    if (image.isNull())
        throw TvError(481, QStringLiteral("Imagine nevalida: %1").arg(path));
    return QPixmap::fromImage(image);
}

QMessageBox::StandardButton standardButtonOf(int code)
{
    switch (code) {
    case vbOK: return QMessageBox::Ok;
    case vbCancel: return QMessageBox::Cancel;
    case vbAbort: return QMessageBox::Abort;
    case vbRetry: return QMessageBox::Retry;
    case vbIgnore: return QMessageBox::Ignore;
    case vbYes: return QMessageBox::Yes;
    default: return QMessageBox::No;
    }
}

QMessageBox::Icon iconOf(int buttons)
{
    // 0x30 also has 0x10 set, so the combined test must come before the single-bit ones. For
    // example, 0x34 gives Warning and 0x14 gives Critical.
    if ((buttons & 0x30) == 0x30)
        return QMessageBox::Warning;
    if (buttons & 0x10)
        return QMessageBox::Critical;
    if (buttons & 0x40)
        return QMessageBox::Information;
    if (buttons & 0x20)
        return QMessageBox::Question;
    return QMessageBox::NoIcon;
}

}

void WidgetMessagePresenter::setPicturesFolder(const QString &folder)
{
    gPicturesFolder = folder;
}

QString WidgetMessagePresenter::picturesFolder()
{
    if (!gPicturesFolder.isEmpty())
        return gPicturesFolder;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/BMP");
}

int WidgetMessagePresenter::present(const MessageRequest &request)
{
    return request.extended ? presentExtended(request) : presentPlain(request);
}

int WidgetMessagePresenter::presentExtended(const MessageRequest &request)
{
    auto dlg = std::make_unique<frmMsgBox>(owner());
    // line records the step reached so the error report can name it: 60 during setup, then the
    // line each picture load carries.
    int line = 0;
    try {
        line = 60;
        QHash<QString, QPixmap> pictures;
        // OK.bmp is loaded up front whatever the layout asks for. The hash then keeps any file
        // from being read twice.
        pictures.insert(QStringLiteral("OK.bmp"), loadPicture(QStringLiteral("OK.bmp")));
        dlg->setProgID(6);
        auto *text = static_cast<MessageText *>(dlg->lblMsg());
        text->setText(request.prompt);
        const QSize label = text->sizeHint();

        // A caption must leave room for the button's picture beside it.
        const QFontMetrics metrics(dlg->font());
        const int pictureRoom = dlg->cmdBtn(0)->iconSize().width() + 4;
        MsgBoxLayoutInput in;
        in.buttons = request.buttons;
        in.captions = request.captions;
        // The layout works in twips: pixel sizes are multiplied by TwipsPerPixel, and wrapText
        // divides back to pixels before measuring.
        in.labelWidth = label.width() * MsgBoxLayoutRules::TwipsPerPixel;
        in.labelHeight = label.height() * MsgBoxLayoutRules::TwipsPerPixel;
        in.textWidth = [&metrics, pictureRoom](const QString &caption) {
            return (metrics.horizontalAdvance(caption) + pictureRoom) * MsgBoxLayoutRules::TwipsPerPixel;
        };
        // The box fits the screen it is shown on, its frame and a margin around it included.
        const QScreen *screen = dlg->parentWidget() ? dlg->parentWidget()->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            const QRect room = screen->availableGeometry();
            // std::max keeps a screen smaller than the margin from giving a negative limit.
            // Without a screen the limits keep the input's defaults.
            in.maxInnerWidth = std::max(0, room.width() - kScreenMargin.width()) * MsgBoxLayoutRules::TwipsPerPixel;
            in.maxInnerHeight = std::max(0, room.height() - kScreenMargin.height()) * MsgBoxLayoutRules::TwipsPerPixel;
        }
        in.wrapText = [text](int width) {
            const QSize size = text->sizeForWidth(width / MsgBoxLayoutRules::TwipsPerPixel);
            return std::pair<int, int>(size.width() * MsgBoxLayoutRules::TwipsPerPixel, size.height() * MsgBoxLayoutRules::TwipsPerPixel);
        };
        in.scrollBarWidth = dlg->style()->pixelMetric(QStyle::PM_ScrollBarExtent) * MsgBoxLayoutRules::TwipsPerPixel;
        const MsgBoxLayout layout = computeMsgBoxLayout(in);

        for (const MsgBoxPictureLoad &load : layout.pictureLoads) {
            line = load.line;
            if (!pictures.contains(load.file))
                pictures.insert(load.file, loadPicture(load.file));
        }
        dlg->applyLayout(layout, pictures);
        dlg->setWindowTitle(request.title);
        dlg->setHelpContext(request.helpContext);
    } catch (const std::exception &e) {
        // The half-built box is destroyed before the error box is shown.
        dlg.reset();
        MsgBox(ErrorReport::text(ErrorReport::numberOf(e), ErrorReport::descriptionOf(e), QStringLiteral("MsgBoxEx"),
                                 QStringLiteral("Module Module1"), line),
               vbOKOnly);
        return 0;
    }

    dlg->setBMessageBoxExt(true);
    // Help opens the program's help as the main window's help command does; the box stays.
    QObject::connect(dlg.get(), &frmMsgBox::helpRequested, dlg.get(), [](int context) { WindowHost::help(context); });
    dlg->exec();
    QCoreApplication::processEvents();
    bool ok = false;
    // BtnPressed is text. Anything that does not parse as an integer returns 0.
    const int result = dlg->BtnPressed().toInt(&ok);
    return ok ? result : 0;
}

int WidgetMessagePresenter::presentPlain(const MessageRequest &request)
{
    QMessageBox box(owner());
    box.setTextFormat(Qt::PlainText);
    box.setText(request.prompt);
    box.setWindowTitle(request.title);
    box.setIcon(iconOf(request.buttons));

    const QList<int> codes = MsgBoxLayoutRules::buttonCodes(request.buttons);
    QList<QPushButton *> buttons;
    for (int code : codes) {
        // Each code gets a standard role but the program's own caption. Codes outside
        // standardButtonOf's list get the No role.
        QPushButton *b = box.addButton(standardButtonOf(code));
        b->setText(MsgBoxLayoutRules::defaultCaption(code));
        buttons.append(b);
    }
    // Bits 0x300 give the index of the default button. For example, 0x100 gives 1, the second
    // button. An index past the last button falls back to the first.
    const int d = (request.buttons & 0x300) >> 8;
    box.setDefaultButton(buttons.value(d < buttons.size() ? d : 0));
    // Escape is bound explicitly only when the buttons include vbCancel.
    const int cancel = int(codes.indexOf(vbCancel));
    if (cancel >= 0)
        box.setEscapeButton(buttons.at(cancel));

    box.exec();
    // The clicked button's position in the list maps back to its code. A close by any other means
    // returns 0.
    const int index = int(buttons.indexOf(qobject_cast<QPushButton *>(box.clickedButton())));
    return index >= 0 ? codes.at(index) : 0;
}
