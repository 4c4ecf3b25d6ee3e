#pragma once

#include <QWidget>

// Stands in for a window that is not built yet: it carries the window's caption and says so.
class PlaceholderWindow : public QWidget {
    Q_OBJECT

public:
    explicit PlaceholderWindow(const QString &caption, QWidget *parent = nullptr);
};
