/*
 * Once the item sits in a window, check() runs after each animation frame. It compares brightness,
 * media and parent size with what the backend holds and sends only changes. After the first
 * report, sizes pass through the debouncer, and the destructor's dispose drops a pending one.
 */
#include "root/page_media.h"

#include "session/vorn_backend.h"

#include <QGuiApplication>
#include <QLocale>
#include <QPalette>
#include <QQuickWindow>

bool platformPrefersDark()
{
    const QPalette palette = QGuiApplication::palette();
    // Window colors with lightness below 128, on Qt's 0 to 255 scale, count as dark.
    return palette.color(QPalette::Window).lightness() < 128;
}

PageMedia::PageMedia(VornBackend *backend, ControlPtr view, QQuickItem *parent)
    : LayoutItem(parent), m_backend(backend), m_view(std::move(view)), m_debouncer(100)
{
}

PageMedia::~PageMedia() { m_debouncer.dispose(); }

QSizeF PageMedia::performLayout(const LayoutConstraints &constraints) { return constraints.smallest(); }

void PageMedia::itemChange(ItemChange change, const ItemChangeData &data)
{
    LayoutItem::itemChange(change, data);
    if (change != ItemSceneChange)
        return;
    // The old window's connection is dropped so a moved item is checked for one window only.
    // update() asks for a frame so the first check follows soon.
    disconnect(m_frame);
    if (data.window) {
        m_frame = connect(data.window, &QQuickWindow::afterAnimating, this, &PageMedia::check);
        data.window->update();
    }
}

void PageMedia::check()
{
    VornBackend *backend = m_backend;
    if (!backend || backend->isDisposed() || !parentItem())
        return;
    const bool first = !backend->firstSizeKnown();

    const PlatformBrightness brightness = platformPrefersDark() ? PlatformBrightness::dark : PlatformBrightness::light;
    if (first || brightness != backend->platformBrightness())
        backend->updateBrightness(brightness);

    const QSizeF size = parentItem()->size();
    // Padding, view padding and insets stay zero here, and a square size counts as portrait.
    PageMediaData media;
    media.devicePixelRatio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    media.orientation = size.width() > size.height() ? QStringLiteral("landscape") : QStringLiteral("portrait");
    const QString timeFormat = QLocale::system().timeFormat(QLocale::ShortFormat);
    // A short format such as "h:mm AP" gives false, and "HH:mm" gives true.
    media.alwaysUse24HourFormat = !timeFormat.contains(QLatin1String("AP"), Qt::CaseInsensitive);
    if (first || !(media == backend->media()))
        backend->updateMedia(media, m_view);

    if (size == backend->pageSize() || size.isEmpty())
        return;
    if (first) {
        backend->updatePageSize(size, m_view);
    } else if (!(m_debouncer.isPending() && m_pendingSize == size)) {
        // A size that is already waiting is not restarted by later frames of the same size.
        m_pendingSize = size;
        // The backend is held through a QPointer, so a backend deleted during the wait is skipped.
        QPointer<VornBackend> target = backend;
        ControlPtr view = m_view;
        m_debouncer.run([target, size, view] {
            if (target && !target->isDisposed())
                target->updatePageSize(size, view);
        });
    }
}
