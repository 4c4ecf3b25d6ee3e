/*
 * Works out, in twips, the size and parts of the program's message box from its style bits. It
 * covers the button codes a style selects, their default captions and pictures, the icon file, and
 * the ordered picture loads, each with the step reported when it fails. computeMsgBoxLayout first
 * fits the prompt to the screen room, wrapping it through the caller's wrapText and making it
 * scroll when it is still too tall. It then repeats a layout pass that widens every button
 * whenever a caption does not fit. Each pass rebuilds from scratch the window size, the centred
 * button row, the tab order, the focus and the cancel button.
 */
#include "MsgBoxLayout.h"

#include <algorithm>
#include <tuple>

namespace MsgBoxLayoutRules {

QString defaultCaption(int code)
{
    switch (code) {
    case 1: return QStringLiteral("OK");
    case 2: return QStringLiteral("Anulare");
    case 3: return QStringLiteral("Abandon");
    case 4: return QStringLiteral("Reincearca");
    case 5: return QStringLiteral("Ignora");
    case 6: return QStringLiteral("Da");
    case 7: return QStringLiteral("Nu");
    default: return QStringLiteral("Ajutor");
    }
}

QList<int> buttonCodes(int buttons)
{
    // Only the low three bits pick the buttons; the icon (0x70), default button (0x300) and Help
    // (0x4000) bits are read elsewhere.
    const int set = buttons & 7;
    // Combined values are tested before single bits: 3 gives codes 6, 7, 2 (Da, Nu, Anulare), 2
    // gives 3, 4, 5, 5 gives 4, 2, 4 gives 6, 7, 1 gives 1, 2, and 0 gives OK alone.
    if ((set & 3) == 3)
        return {6, 7, 2};
    if (set & 2)
        return {3, 4, 5};
    if ((set & 5) == 5)
        return {4, 2};
    if (set & 4)
        return {6, 7};
    if (set & 1)
        return {1, 2};
    return {1};
}

int halfToEven(int v)
{
    int q = v / 2;
    // For an odd v the exact half lies between two whole numbers (division truncates toward zero,
    // so q is moved down first when v is negative) and q is moved to the even one: 5 gives 2, 7
    // gives 4, -5 gives -2.
    if (v % 2 != 0) {
        if (v < 0)
            --q;
        if (q % 2 != 0)
            ++q;
    }
    return q;
}

int twipsToPixels(int twips)
{
    // Adds 7 (half of 15, truncated) before dividing, so 22 twips give 1 pixel and 23 give 2.
    return (twips + TwipsPerPixel / 2) / TwipsPerPixel;
}

}

namespace {

using namespace MsgBoxLayoutRules;

const QString OkPicture = QStringLiteral("OK.bmp");
const QString ExitPicture = QStringLiteral("Iesire.bmp");

// Abort, No and Cancel show the exit picture; every other button, Help included, the check mark.
QString pictureOf(int code)
{
    return code == 3 || code == 7 || code == 2 ? ExitPicture : OkPicture;
}

QString iconFileOf(int buttons)
{
    // The combined value 0x30 is tested first, then 0x10, 0x40 and 0x20 in turn, so 0x50 gives the
    // 01 file and 0x60 the 04 file; none of these bits gives no file.
    if ((buttons & 0x30) == 0x30)
        return QStringLiteral("W95MBX03.ico");
    if (buttons & 0x10)
        return QStringLiteral("W95MBX01.ico");
    if (buttons & 0x40)
        return QStringLiteral("W95MBX04.ico");
    if (buttons & 0x20)
        return QStringLiteral("W95MBX02.ico");
    return QString();
}

int iconLineOf(const QString &file)
{
    // The step follows the file's ending; 02 and any other name report 850.
    if (file.endsWith(QLatin1String("03.ico")))
        return 790;
    if (file.endsWith(QLatin1String("01.ico")))
        return 810;
    if (file.endsWith(QLatin1String("04.ico")))
        return 830;
    return 850;
}

MsgBoxPictureLoad laterButtonLoad(int code)
{
    // Only codes 6, 7, 2 and 4 load a picture when later buttons get their captions; OK, Abandon,
    // Ignora and Help add no load.
    switch (code) {
    case 6: return {OkPicture, 980};
    case 7: return {ExitPicture, 1000};
    case 2: return {ExitPicture, 1020};
    case 4: return {OkPicture, 1040};
    default: return {};
    }
}

QString captionFor(const QStringList &captions, int position, int code)
{
    // value() gives an empty string past the list's end, so fewer than four captions also fall
    // back to the defaults.
    const QString given = captions.value(position);
    return given.isEmpty() ? defaultCaption(code) : given;
}

}

MsgBoxLayout computeMsgBoxLayout(const MsgBoxLayoutInput &in)
{
    // Without textWidth every caption measures 0, so no button is ever widened.
    const auto measure = [&in](const QString &s) { return in.textWidth ? in.textWidth(s) : 0; };
    const int M = Margin;
    const int H = ButtonHeight;
    int W = ButtonWidth;
    MsgBoxLayout out;

    // The prompt keeps its own lines while the window fits the screen; one wider than the room
    // left beside the icon is broken into lines that fit, and one still taller than the room
    // above the buttons scrolls, so every word of it can be read.
    const bool iconShown = (in.buttons & 0x70) != 0;
    const int iconRoom = iconShown ? in.iconSize + M : 0;
    int labelWidth = in.labelWidth;
    int labelHeight = in.labelHeight;
    int textHeight = labelHeight;
    bool scrolls = false;
    const int widthRoom = in.maxInnerWidth - 2 * M - iconRoom;
    // Wrapped only when a screen limit and wrapText are both given and some room is left; e.g. an
    // inner room of 6000 with the icon leaves 6000 - 400 - 680 = 4920 twips for the prompt.
    if (in.maxInnerWidth > 0 && in.wrapText && labelWidth > widthRoom && widthRoom > 0) {
        std::tie(labelWidth, labelHeight) = in.wrapText(widthRoom);
        textHeight = labelHeight;
    }
    const int heightRoom = in.maxInnerHeight - H - 3 * M;
    if (in.maxInnerHeight > 0 && in.wrapText && labelHeight > heightRoom && heightRoom > 0) {
        scrolls = true;
        // Beside the scroll bar, broken again only where the two do not fit the room together.
        const int textRoom = std::max(M, std::min(labelWidth, (widthRoom > 0 ? widthRoom : labelWidth + in.scrollBarWidth) - in.scrollBarWidth));
        int textWidth = 0;
        std::tie(textWidth, textHeight) = in.wrapText(textRoom);
        labelWidth = textWidth + in.scrollBarWidth;
        // The label is cut to the room while textHeight keeps the full height of the wrapped text
        // that scrolls inside it.
        labelHeight = heightRoom;
    }

    // A caption that does not fit widens every button and the pass starts again; each restart
    // makes the failing caption fit, the cap only guards against a measure that keeps changing.
    for (int pass = 0; pass < 32; ++pass) {
        out = MsgBoxLayout();
        out.restarts = pass;
        // Each pass starts the load list again, so only the final pass's loads are returned.
        out.pictureLoads.append({OkPicture, 60});

        out.iconShown = iconShown;
        const int iconSize = out.iconShown ? in.iconSize : 0;
        out.labelWidth = labelWidth;
        out.labelHeight = labelHeight;
        out.labelScrolls = scrolls;
        out.textHeight = textHeight;
        // The taller of prompt and icon, plus the button row and three margins: above the prompt,
        // between it and the buttons, and below them.
        out.innerHeight = std::max(labelHeight, iconSize) + H + 3 * M;
        out.height = out.innerHeight + in.frameHeight;
        const int top = out.innerHeight - M - H;

        const QList<int> codes = buttonCodes(in.buttons);
        if ((in.buttons & 3) == 3)
            out.pictureLoads.append({OkPicture, 200});
        else if (in.buttons & 2)
            out.pictureLoads.append({ExitPicture, 270});

        const QString first = captionFor(in.captions, 0, codes.first());
        // The first caption is checked before any button is built; the new width leaves
        // CaptionSpare beside the text, so a 1100-twip caption makes every button 1300 wide.
        if (W - CaptionSpare < measure(first)) {
            W = measure(first) + CaptionSpare;
            continue;
        }

        for (int i = 0; i < codes.size(); ++i) {
            MsgBoxButton b;
            b.code = codes[i];
            b.top = top;
            b.width = W;
            b.height = H;
            b.picture = pictureOf(b.code);
            out.buttons.append(b);
        }
        out.buttons[0].caption = first;
        // Help is a copy of the first button with code -1; the loop below gives it the caption at
        // its position, Ajutor by default.
        if (in.buttons & 0x4000) {
            MsgBoxButton help = out.buttons.first();
            help.code = -1;
            help.picture = OkPicture;
            out.buttons.append(help);
        }
        const int n = int(out.buttons.size());

        out.innerWidth = (out.iconShown ? 3 * M : 2 * M) + iconSize + labelWidth;
        // The window is at least as wide as the button row: three 1095-twip buttons need 3285 +
        // 200 + 400 = 3885.
        out.innerWidth = std::max(out.innerWidth, n * W + (n - 1) * ButtonGap + 2 * M);
        out.width = out.innerWidth + in.frameWidth;

        out.iconLeft = M;
        out.iconTop = M;
        out.labelLeft = out.iconShown ? iconSize + 2 * M : M;
        out.labelTop = M;

        // The row is centred on the space left over, halves rounded to even: an inner width of
        // 4000 with three buttons gives halfToEven(515) = 258.
        const int left = halfToEven(out.innerWidth - n * W - (n - 1) * ButtonGap);
        for (int i = 0; i < n; ++i) {
            out.buttons[i].left = left + i * (W + ButtonGap);
            if (out.buttons[i].code == 2)
                out.cancelIndex = i;
        }

        // Bits 0x300 give the default button's index, which falls back to the first when past the
        // buttons; the tab order starts there and wraps, so start 1 of 3 gives 1, 2, 0.
        const int d = (in.buttons & 0x300) >> 8;
        const int start = d < n ? d : 0;
        for (int i = 0; i < n; ++i)
            out.tabOrder.append((start + i) % n);
        out.focusIndex = start;

        out.iconFile = out.iconShown ? iconFileOf(in.buttons) : QString();
        if (!out.iconFile.isEmpty())
            out.pictureLoads.append({out.iconFile, iconLineOf(out.iconFile)});

        bool restart = false;
        // The first later caption that is too wide widens every button and abandons the pass,
        // dropping the loads gathered so far.
        for (int i = 1; i < n && !restart; ++i) {
            MsgBoxButton &b = out.buttons[i];
            b.caption = captionFor(in.captions, i, b.code);
            const MsgBoxPictureLoad load = laterButtonLoad(b.code);
            if (!load.file.isEmpty())
                out.pictureLoads.append(load);
            if (W - CaptionSpare < measure(b.caption)) {
                W = measure(b.caption) + CaptionSpare;
                restart = true;
            }
        }
        if (!restart)
            break;
    }
    return out;
}
