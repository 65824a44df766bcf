#include "controls/menus/menus_support.h"

#include "props/colors.h"

#include <QQuickWindow>

namespace menus {

QColor faded(QColor color, qreal opacity)
{
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

QColor systemColor(const char *name, bool dark)
{
    const auto c = cupertinoColor(QString::fromLatin1(name));
    return c ? (dark ? c->dark : c->light) : QColor(Qt::gray);
}

void WindowKeyFilter::watch(QQuickWindow *window)
{
    if (window == m_window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (window)
        window->installEventFilter(this);
}

} // namespace menus
