#pragma once

// An invisible item that, after every frame, reports to the session what changed about the
// space it measures: the platform brightness, the media (padding, pixel ratio, orientation, clock
// format) and the size. The first report goes out at once; later sizes only once they have held
// still for 100 ms, so a window drag reports the final size.

#include "layout/layout_item.h"
#include "protocol/message.h"
#include "root/debouncer.h"

#include <QPointer>

class VornBackend;

class PageMedia : public LayoutItem {
    Q_OBJECT
public:
    explicit PageMedia(VornBackend *backend, ControlPtr view = {}, QQuickItem *parent = nullptr);
    ~PageMedia() override;

    // Runs the check now (normally after each frame). The measured size is the parent's.
    void check();
    Debouncer &debouncer() { return m_debouncer; }

protected:
    QSizeF performLayout(const LayoutConstraints &constraints) override;
    void itemChange(ItemChange change, const ItemChangeData &data) override;

private:
    QPointer<VornBackend> m_backend;
    ControlPtr m_view;
    Debouncer m_debouncer;
    QSizeF m_pendingSize;
    QMetaObject::Connection m_frame;
};

// The platform's light or dark preference, from the application palette.
bool platformPrefersDark();
