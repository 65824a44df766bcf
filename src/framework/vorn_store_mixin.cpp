/*
 * Tracks which session values the owning widget has read and rebuilds it when one of those values
 * changes. withPageSize and withPagePlatform subscribe once to the widget's backend, then cache
 * what they return. onSessionChanged compares each cached value with the backend's current one. A
 * value never read stays unset and cannot trigger a rebuild.
 */
#include "framework/vorn_store_mixin.h"

#include "framework/control_widget.h"
#include "session/vorn_backend.h"

VornStoreMixin::VornStoreMixin(ControlWidget *widget) : m_widget(widget) {}

VornStoreMixin::~VornStoreMixin()
{
    // The listener was registered on m_subscribed, so it is removed from that backend rather than
    // from whatever session() returns now.
    if (m_subscribed && m_listener)
        m_subscribed->removeListener(m_listener);
}

VornBackend *VornStoreMixin::session() const
{
    VornBackend *backend = m_widget->context()->backend;
    return backend;
}

static PageSizeViewModel pageSizeOf(const VornBackend &b) { return {b.pageSize(), b.sizeBreakpoints()}; }

PageSizeViewModel VornStoreMixin::withPageSize()
{
    VornBackend *b = session();
    // Without a backend nothing is subscribed and an empty view model is returned.
    if (!b)
        return {};
    // Only the first read subscribes; later reads through either method reuse the one listener.
    if (!m_subscribed) {
        m_subscribed = b;
        m_listener = b->addListener([this] { onSessionChanged(); });
    }
    m_size = pageSizeOf(*b);
    return *m_size;
}

QString VornStoreMixin::withPagePlatform()
{
    VornBackend *b = session();
    if (!b)
        return buildTargetPlatform();
    if (!m_subscribed) {
        m_subscribed = b;
        m_listener = b->addListener([this] { onSessionChanged(); });
    }
    m_platform = b->platform();
    return *m_platform;
}

void VornStoreMixin::onSessionChanged()
{
    VornBackend *b = m_subscribed;
    // An unset m_size means the page size was never read, so size changes are ignored.
    const bool sizeChanged = m_size && !(*m_size == pageSizeOf(*b));
    const bool platformChanged = m_platform && *m_platform != b->platform();
    if (sizeChanged || platformChanged)
        m_widget->rebuild();
}
