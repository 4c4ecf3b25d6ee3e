/*
 * Wraps a desktop notification-area icon owned as a child object. The tooltip is set at
 * construction, the icon shows once it gets a non-null image and is hidden on destruction. A
 * double-click activation is re-emitted as SysTrayDoubleClick(1).
 */
#include "frmSysTray.h"

#include <QSystemTrayIcon>

frmSysTray::frmSysTray(QObject *parent)
    : QObject(parent)
    , m_icon(new QSystemTrayIcon(this))
{
    setObjectName(QStringLiteral("frmSysTray"));
    setToolTip(QStringLiteral("Program de gestiune comerciala pentru comisionari vamali"));
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::DoubleClick)
            emit SysTrayDoubleClick(1);
    });
}

frmSysTray::~frmSysTray()
{
    m_icon->hide();
}

QIcon frmSysTray::IconHandle() const
{
    return m_icon->icon();
}

void frmSysTray::setIconHandle(const QIcon &icon)
{
    // Re-setting an image with the same cache key while one is shown does nothing.
    if (m_hasImage && icon.cacheKey() == m_icon->icon().cacheKey())
        return;
    m_icon->setIcon(icon);
    m_hasImage = !icon.isNull();
    if (m_hasImage)
        m_icon->show();
}

QString frmSysTray::ToolTip() const
{
    return m_icon->toolTip();
}

void frmSysTray::setToolTip(const QString &text)
{
    // Keeps at most TipCapacity - 1 characters, 127.
    m_icon->setToolTip(text.left(TipCapacity - 1));
}
