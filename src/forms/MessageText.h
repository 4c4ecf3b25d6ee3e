#pragma once

#include <QLabel>

class QTextLayout;

// The text of a message box: plain text broken into lines between its words and, where a word is
// wider than the line (a long path), inside it, so a message is read whole at any width it is given.
class MessageText : public QLabel {
    Q_OBJECT

public:
    explicit MessageText(QWidget *parent = nullptr);

    // The size of the text laid out in lines no wider than width pixels: its widest line and the
    // height of its lines. A width of 0: lines broken only where the text breaks them.
    QSize sizeForWidth(int width) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Lays the text out at the width (0: no limit); returns its height and sets *widest.
    qreal layOut(QTextLayout &layout, int width, qreal *widest) const;
};
