/*
 * Lays out the About dialog from twips rectangles converted to pixels, over a painted blue
 * gradient with a gold rule, with labels that let it show through. The bottom notice label is
 * watched by eventFilter: a click shows the authors line and a double click another notice. Each
 * change re-places the label through placeNotice, so it keeps left of OK and inside the window.
 */
#include "frmAbout.h"

#include "FileUtil.h"
#include "WidgetMessagePresenter.h"

#include <QEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include <algorithm>

namespace {

// At 1440 twips an inch, 15 twips per pixel is 96 dpi.
constexpr int kTwipsPerPixel = 15;

QRect twips(int left, int top, int width, int height)
{
    // Integer division truncates: twips(480, 1320, 1455, 375) gives (32, 88, 97, 25).
    return QRect(left / kTwipsPerPixel, top / kTwipsPerPixel, width / kTwipsPerPixel, height / kTwipsPerPixel);
}

// Places a label at its twips rectangle, grown where the platform's font needs more room: a
// wrapping label grows downwards, any other to its one-line size.
void place(QLabel *label, const QRect &r)
{
    QRect g = r;
    if (label->wordWrap())
        g.setHeight(std::max(r.height(), label->heightForWidth(r.width())));
    else
        g.setSize(r.size().expandedTo(label->sizeHint()));
    label->setGeometry(g);
}

QLabel *transparentLabel(QWidget *parent, const QString &name, const QString &text, QRgb colour)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    // The translucent background lets the gradient from paintEvent show behind the text.
    label->setAttribute(Qt::WA_TranslucentBackground);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, QColor(colour));
    label->setPalette(pal);
    return label;
}

}

frmAbout::frmAbout(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("Informatii"));
    // 5220 by 5085 twips is 348 by 339 pixels.
    setFixedSize(5220 / kTwipsPerPixel, 5085 / kTwipsPerPixel);

    Label1 = transparentLabel(this, QStringLiteral("Label1"), QStringLiteral("Tolvanix"), 0xffffff00);
    QFont title(QStringLiteral("Times New Roman"));
    title.setPointSizeF(14.25);
    Label1->setFont(title);
    place(Label1, twips(480, 1320, 1455, 375));

    lblVersion = transparentLabel(this, QStringLiteral("lblVersion"),
                                  QStringLiteral("Versiune ") + QStringLiteral(TOLVANIX_VERSION), 0xffffff80);
    place(lblVersion, twips(120, 1800, 1335, 225));

    lblDescription = transparentLabel(this, QStringLiteral("lblDescription"),
                                      QStringLiteral("Program de Gestiune Comerciala pentru Comisionari Vamali"),
                                      0xffffff80);
    lblDescription->setWordWrap(true);
    place(lblDescription, twips(120, 2160, 2655, 450));

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry(twips(3960, 4440, 1095, 375));

    Label2 = transparentLabel(this, QStringLiteral("Label2"), makerNotice(), 0xffffffc0);
    Label2->setWordWrap(true);
    Label2->installEventFilter(this);
    // placeNotice reads cmdOK's position, so OK is placed before the notice.
    placeNotice();
    cmdOK->setDefault(true);
    const QString picture = FileUtil::findFile(WidgetMessagePresenter::picturesFolder(), QStringLiteral("OK.bmp"));
    // The picture is optional; without it the button keeps only its text.
    if (!picture.isEmpty())
        cmdOK->setIcon(QIcon(picture));
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
}

QString frmAbout::makerNotice()
{
    return QStringLiteral("Zelmar Software - toate drepturile rezervate");
}

QString frmAbout::authorsLine()
{
    return QStringLiteral("Autori: echipa de dezvoltare Zelmar");
}

QString frmAbout::makerNoticeAlt()
{
    return QStringLiteral("Realizat de Zelmar Software pentru comisionarii vamali");
}

// The notice keeps left of the OK button and inside the window, on as many lines as it needs.
void frmAbout::placeNotice()
{
    const int left = 120 / kTwipsPerPixel;
    // A 6-pixel gap to OK: with OK at 3960/15 = 264 and left at 8, the width is 250.
    const int width = cmdOK->x() - 6 - left;
    const int height = Label2->heightForWidth(width);
    // The notice stays level with OK unless its text would run past the bottom with a 4-pixel
    // margin; then it moves up.
    const int top = std::min(4440 / kTwipsPerPixel, this->height() - 4 - height);
    Label2->setGeometry(left, top, width, height);
}

bool frmAbout::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Label2) {
        QString text;
        if (event->type() == QEvent::MouseButtonRelease) {
            // A double click arrives as press, release, double click, release, and this flag
            // swallows that last release so the click text does not replace the double-click text.
            if (m_doubleClicked) {
                m_doubleClicked = false;
                return true;
            }
            text = authorsLine();
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            m_doubleClicked = true;
            text = makerNoticeAlt();
        }
        if (!text.isEmpty()) {
            Label2->setText(text);
            placeNotice();
            return true;
        }
    }
    // Other events, and events for other objects, go on to QDialog.
    return QDialog::eventFilter(watched, event);
}

void frmAbout::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor(0x1c, 0x4e, 0x8a));
    g.setColorAt(1, QColor(0x0c, 0x2a, 0x4f));
    p.fillRect(rect(), g);
    p.setPen(QPen(QColor(0xf2, 0xb7, 0x05), 3));
    const int rule = 1680 / kTwipsPerPixel;
    // The rule runs 112 pixels down, inset 32 pixels on each side, just under the title.
    p.drawLine(480 / kTwipsPerPixel, rule, width() - 480 / kTwipsPerPixel, rule);
}
