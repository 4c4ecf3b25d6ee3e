#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>

// One command button of the program's message box, in twips.
struct MsgBoxButton {
    int code = 1;             // the result code it returns; -1 for the Help button
    QString caption;
    QString picture;          // file name in the pictures folder
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// A picture the box loads while it is built, and the step reported when the load fails.
struct MsgBoxPictureLoad {
    QString file;
    int line = 0;
};

// What the layout needs to know; all measures in twips.
struct MsgBoxLayoutInput {
    int buttons = 0;                          // standard style bits
    QStringList captions;                     // up to four, "" = the default caption of the code
    int labelWidth = 0;                       // the prompt's size, as wide as its longest line
    int labelHeight = 0;
    int frameWidth = 0;                       // outer size less inner size of the window
    int frameHeight = 0;
    int iconSize = 480;
    std::function<int(const QString &)> textWidth;   // width of a caption in twips
    // The room the screen leaves for the window's inner size; 0: no limit. A prompt wider than
    // its room is laid out again in lines that fit (wrapText: its size at a width, in twips); one
    // taller than its room scrolls, beside a scroll bar of scrollBarWidth.
    int maxInnerWidth = 0;
    int maxInnerHeight = 0;
    std::function<std::pair<int, int>(int width)> wrapText;
    int scrollBarWidth = 0;
};

// The worked-out message box: outer and inner window size, icon, prompt and button row.
struct MsgBoxLayout {
    int width = 0;
    int height = 0;
    int innerWidth = 0;
    int innerHeight = 0;
    bool iconShown = false;
    QString iconFile;
    int iconLeft = 0;
    int iconTop = 0;
    int labelLeft = 0;
    int labelTop = 0;
    int labelWidth = 0;                       // the prompt's place; its text, when it scrolls,
    int labelHeight = 0;                      // is textHeight high beside the scroll bar
    bool labelScrolls = false;
    int textHeight = 0;
    QList<MsgBoxButton> buttons;
    QList<int> tabOrder;                      // button indexes, first one has the focus
    int focusIndex = 0;
    int cancelIndex = -1;                     // the button Escape and the close box press; -1 none
    QList<MsgBoxPictureLoad> pictureLoads;    // in the order the box loads them
    int restarts = 0;                         // passes redone because a caption did not fit
};

namespace MsgBoxLayoutRules {

inline constexpr int Margin = 200;
inline constexpr int ButtonWidth = 1095;
inline constexpr int ButtonHeight = 375;
inline constexpr int ButtonGap = 100;
inline constexpr int CaptionSpare = 200;
inline constexpr int TwipsPerPixel = 15;

// The default caption of a result code ("OK", "Anulare", ... "Nu"); the Help button's is "Ajutor".
QString defaultCaption(int code);

// The result codes of the buttons of a style, left to right (Help not included).
QList<int> buttonCodes(int buttons);

// v / 2 rounded to a whole number, halves to the even number.
int halfToEven(int v);

int twipsToPixels(int twips);

}

// Lays out the message box from the style bits, the captions and the prompt's size.
MsgBoxLayout computeMsgBoxLayout(const MsgBoxLayoutInput &in);
