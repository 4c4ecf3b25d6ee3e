/*
 * Builds the program's message box: a white fixed-size window holding an icon label, a MessageText
 * prompt and a list of push buttons, each carrying its return code in a "Tag" property.
 * applyLayout takes a worked-out MsgBoxLayout in twips, converts every number through
 * MsgBoxLayoutRules::twipsToPixels, resizes the window, places icon and prompt (putting the prompt
 * in a scroll area when it scrolls) and matches the buttons to the layout's list. A click reads
 * the pressed button's code: -1 emits helpRequested and leaves the box open, and any other code is
 * stored as BtnPressed and ends the dialog with it.
 */
#include "frmMsgBox.h"

#include "MessageText.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>

namespace {

// The dynamic property under which each button keeps its integer code; the constructor,
// setNButtons, buttonCode, setButtonCode and cmdBtn_Click all use this one name, so it must stay
// shared.
const char *const TagProperty = "Tag";

// Every size and position below goes through here, so the layout numbers stay in twips until they
// reach Qt.
int px(int twips)
{
    return MsgBoxLayoutRules::twipsToPixels(twips);
}

}

// The box is usable before applyLayout runs: one button captioned OK with code 1 at the origin,
// and the icon and prompt at the margin.
frmMsgBox::frmMsgBox(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmMsgBox"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);
    // A default size only; applyLayout replaces it with the layout's inner width and height.
    setFixedSize(px(3465), px(1140));

    m_imgMsg = new QLabel(this);
    m_imgMsg->setObjectName(QStringLiteral("imgMsg"));
    m_imgMsg->setGeometry(px(MsgBoxLayoutRules::Margin), px(MsgBoxLayoutRules::Margin), px(480), px(480));
    m_imgMsg->setAlignment(Qt::AlignCenter);

    m_lblMsg = new MessageText(this);
    m_lblMsg->setObjectName(QStringLiteral("lblMsg"));
    m_lblMsg->setAutoFillBackground(true);
    m_lblMsg->move(px(MsgBoxLayoutRules::Margin), px(MsgBoxLayoutRules::Margin));

    // Button 0 is made here and never destroyed, because setNButtons never goes below one button
    // and copies new buttons from it.
    QPushButton *first = newButton();
    first->setGeometry(0, 0, px(MsgBoxLayoutRules::ButtonWidth), px(MsgBoxLayoutRules::ButtonHeight));
    first->setText(QStringLiteral("OK"));
    first->setProperty(TagProperty, 1);
    m_cmdBtn.append(first);
}

// Every button, first or copied, is made here so each gets the same look and its click connection;
// the lambda captures the button pointer so cmdBtn_Click knows which one was pressed.
QPushButton *frmMsgBox::newButton()
{
    auto *b = new QPushButton(this);
    b->setObjectName(QStringLiteral("cmdBtn"));
    // With autoDefault, Enter presses whichever button has the focus; applyLayout still marks one
    // button as the default.
    b->setAutoDefault(true);
    b->setIconSize(QSize(16, 16));
    QFont f = b->font();
    f.setPointSizeF(8.25);
    b->setFont(f);
    QPalette pal = b->palette();
    pal.setColor(QPalette::Button, pal.color(QPalette::ToolTipBase));
    b->setPalette(pal);
    connect(b, &QPushButton::clicked, this, [this, b] { cmdBtn_Click(b); });
    return b;
}

int frmMsgBox::nButtons() const
{
    return int(m_cmdBtn.size());
}

void frmMsgBox::setNButtons(int n)
{
    // Clamps the count to 1..255; for example setNButtons(0) keeps a single button and
    // setNButtons(300) ends with 255.
    n = qBound(1, n, 255);
    while (m_cmdBtn.size() > n)
        delete m_cmdBtn.takeLast();
    // Read after the shrink; the clamp to at least 1 guarantees button 0 is still there.
    QPushButton *first = m_cmdBtn.first();
    while (m_cmdBtn.size() < n) {
        QPushButton *copy = newButton();
        copy->setGeometry(first->geometry());
        copy->setText(first->text());
        copy->setIcon(first->icon());
        copy->setProperty(TagProperty, first->property(TagProperty));
        copy->hide();
        // The tab order is set before the append, while last() is still the previous button.
        QWidget::setTabOrder(m_cmdBtn.last(), copy);
        m_cmdBtn.append(copy);
    }
}

QVariant frmMsgBox::BtnPressed() const
{
    return m_btnPressed;
}

QVariant frmMsgBox::ProgID() const
{
    return m_progId;
}

void frmMsgBox::setProgID(const QVariant &id)
{
    m_progId = id;
}

bool frmMsgBox::bMessageBoxExt() const
{
    return m_bMessageBoxExt;
}

void frmMsgBox::setBMessageBoxExt(bool on)
{
    m_bMessageBoxExt = on;
}

int frmMsgBox::helpContext() const
{
    return m_helpContext;
}

void frmMsgBox::setHelpContext(int context)
{
    m_helpContext = context;
}

QLabel *frmMsgBox::imgMsg() const
{
    return m_imgMsg;
}

QLabel *frmMsgBox::lblMsg() const
{
    return m_lblMsg;
}

QPushButton *frmMsgBox::cmdBtn(int index) const
{
    // QList::value gives nullptr for an index out of range instead of failing.
    return m_cmdBtn.value(index);
}

int frmMsgBox::buttonCode(int index) const
{
    // Unlike cmdBtn(), this uses at(), so the index must be below nButtons().
    return m_cmdBtn.at(index)->property(TagProperty).toInt();
}

void frmMsgBox::setButtonCode(int index, int code)
{
    m_cmdBtn.at(index)->setProperty(TagProperty, code);
}

void frmMsgBox::setButtonCaption(int index, const QString &caption)
{
    // A caption shows an "&" as itself, like the prompt.
    QString shown = caption;
    m_cmdBtn.at(index)->setText(shown.replace(QLatin1Char('&'), QLatin1String("&&")));
}

// Returns the index of the first button whose code is 2, or -1 when no button has that code;
// reject() relies on the -1.
int frmMsgBox::cancelIndex() const
{
    for (int i = 0; i < m_cmdBtn.size(); ++i)
        if (buttonCode(i) == 2)
            return i;
    return -1;
}

void frmMsgBox::applyLayout(const MsgBoxLayout &layout, const QHash<QString, QPixmap> &pictures)
{
    // The window size comes from the layout, replacing the constructor's default.
    setFixedSize(px(layout.innerWidth), px(layout.innerHeight));

    m_imgMsg->setVisible(layout.iconShown);
    m_imgMsg->setGeometry(px(layout.iconLeft), px(layout.iconTop), px(480), px(480));
    // A missing picture name gives an empty pixmap, so the icon label shows nothing.
    m_imgMsg->setPixmap(pictures.value(layout.iconFile));

    const QRect place(px(layout.labelLeft), px(layout.labelTop), px(layout.labelWidth), px(layout.labelHeight));
    if (layout.labelScrolls) {
        // Taller than the screen leaves room for: the prompt scrolls in its place.
        if (!m_scroll) {
            m_scroll = new QScrollArea(this);
            m_scroll->setObjectName(QStringLiteral("scrMsg"));
            m_scroll->setFrameShape(QFrame::NoFrame);
            m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            // setWidget reparents the prompt into the scroll area; this happens once, and later
            // scrolling layouts only resize both.
            m_scroll->setWidget(m_lblMsg);
            m_scroll->viewport()->setAutoFillBackground(false);
        }
        m_scroll->setGeometry(place);
        // The width leaves room for the always-on vertical scroll bar, and the height is the whole
        // text's height so the area has something to scroll; a place 300 px wide with a 17 px bar
        // gives a label 283 px wide.
        m_lblMsg->resize(place.width() - style()->pixelMetric(QStyle::PM_ScrollBarExtent), px(layout.textHeight));
        m_scroll->show();
    } else {
        m_lblMsg->setGeometry(place);
    }

    // The buttons are matched to the layout's count first, so every index i below is valid.
    setNButtons(int(layout.buttons.size()));
    for (int i = 0; i < layout.buttons.size(); ++i) {
        const MsgBoxButton &b = layout.buttons.at(i);
        QPushButton *btn = m_cmdBtn.at(i);
        setButtonCode(i, b.code);
        setButtonCaption(i, b.caption);
        // A button whose picture name is not among the loaded pictures gets an empty icon.
        btn->setIcon(QIcon(pictures.value(b.picture)));
        btn->setGeometry(px(b.left), px(b.top), px(b.width), px(b.height));
        btn->show();
    }

    // The tab order is chained pairwise along the layout's list of indices; for {2, 0, 1} it sets
    // 2 before 0, then 0 before 1.
    for (int i = 1; i < layout.tabOrder.size(); ++i)
        QWidget::setTabOrder(m_cmdBtn.at(layout.tabOrder.at(i - 1)), m_cmdBtn.at(layout.tabOrder.at(i)));
    // A focusIndex outside the button list falls back to button 0, which always exists.
    QPushButton *focus = m_cmdBtn.value(layout.focusIndex, m_cmdBtn.first());
    focus->setDefault(true);
    focus->setFocus();
}

void frmMsgBox::cmdBtn_Click(QPushButton *button)
{
    const int code = button->property(TagProperty).toInt();
    // Code -1 is the help button: it emits the help context and the box stays open.
    if (code == -1) {
        emit helpRequested(m_helpContext);
        return;
    }
    m_btnPressed = code;
    // The dialog's result is the button's code, the same value BtnPressed reports.
    done(code);
}

// Escape, the close box and any other close request from outside end up here.
void frmMsgBox::reject()
{
    // Without the flag, Escape and the close box act as in any QDialog, and BtnPressed stays
    // empty.
    if (!m_bMessageBoxExt) {
        QDialog::reject();
        return;
    }
    // The code-2 button is pressed through cmdBtn_Click, so the box ends with done(2) and
    // BtnPressed 2.
    const int cancel = cancelIndex();
    if (cancel >= 0)
        cmdBtn_Click(m_cmdBtn.at(cancel));
}
