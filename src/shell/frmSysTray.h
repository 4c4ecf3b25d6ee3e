#pragma once

#include <QIcon>
#include <QObject>
#include <QString>

class QSystemTrayIcon;

// The warning icon in the desktop's notification area: shown once it has an image, removed when
// the object goes; a double-click on it is passed on as SysTrayDoubleClick.
class frmSysTray : public QObject {
    Q_OBJECT

public:
    // The tooltip holds at most this many characters less one.
    static constexpr int TipCapacity = 128;

    explicit frmSysTray(QObject *parent = nullptr);
    ~frmSysTray() override;

    QIcon IconHandle() const;
    void setIconHandle(const QIcon &icon);
    QString ToolTip() const;
    void setToolTip(const QString &text);

    QSystemTrayIcon *trayIcon() const { return m_icon; }

signals:
    // eButton 1 for the left mouse button; the desktop does not tell the button apart, and
    // either button opens the same list.
    void SysTrayDoubleClick(int eButton);

private:
    QSystemTrayIcon *m_icon = nullptr;
    bool m_hasImage = false;
};
