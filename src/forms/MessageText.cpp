/*
 * Draws a label's plain text through one QTextLayout pass that both sizing and painting use.
 * layOut turns every line break into a line separator, breaks lines at the given width (or only at
 * those separators for width 0), and returns the total height and the widest line. sizeForWidth
 * adds the contents margins to that result. sizeHint measures the text with only its own line
 * breaks, heightForWidth measures it at the width less the margins, and paintEvent lays it out
 * again at the contents width and draws it there.
 */
#include "MessageText.h"

#include <QPainter>
#include <QTextLayout>
#include <QtMath>

#include <algorithm>

MessageText::MessageText(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::NoTextInteraction);
}

qreal MessageText::layOut(QTextLayout &layout, int width, qreal *widest) const
{
    // Every way a prompt writes a line break ("\r\n" above all) ends a line.
    QString shown = text();
    shown.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
    shown.replace(QLatin1Char('\r'), QChar::LineSeparator);
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextOption option(Qt::AlignLeft);
    // For width 0 only the separators end lines; otherwise a word wider than the line is broken
    // inside it.
    option.setWrapMode(width > 0 ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::ManualWrap);
    layout.setText(shown);
    layout.setFont(font());
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    *widest = 0;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // Each line still needs a width under ManualWrap, so 1e6 pixels stands for no limit.
        line.setLineWidth(width > 0 ? width : 1e6);
        line.setPosition(QPointF(0, y));
        y += line.height();
        *widest = std::max(*widest, line.naturalTextWidth());
    }
    layout.endLayout();
    return y;
}

QSize MessageText::sizeForWidth(int width) const
{
    QTextLayout layout;
    qreal widest = 0;
    const qreal height = layOut(layout, width, &widest);
    const QMargins m = contentsMargins();
    return QSize(qCeil(widest) + m.left() + m.right(), qCeil(height) + m.top() + m.bottom());
}

QSize MessageText::sizeHint() const
{
    return sizeForWidth(0);
}

QSize MessageText::minimumSizeHint() const
{
    // The minimum is ten average characters wide and as tall as the text with only its own line
    // breaks.
    return QSize(fontMetrics().averageCharWidth() * 10, sizeForWidth(0).height());
}

int MessageText::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    // Kept at 1 or more, so a margin wider than the widget never asks for width 0, which means no
    // limit.
    return sizeForWidth(std::max(1, width - m.left() - m.right())).height();
}

void MessageText::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    QTextLayout layout;
    qreal widest = 0;
    const QRect area = contentsRect();
    // Laid out at the width it was given: no wider than the text, it keeps the text's own lines.
    layOut(layout, area.width(), &widest);
    layout.draw(&painter, area.topLeft());
}
