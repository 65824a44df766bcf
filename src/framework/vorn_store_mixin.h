#pragma once

// Lets a view follow session state it depends on: the page size (with the size breakpoints)
// and the page platform. Reading a value through the mixin subscribes the view; the view is
// re-run only when the value it read changes, not on every session change.

#include "models/value.h"

#include <QSizeF>
#include <QString>

class ControlWidget;
class VornBackend;

struct PageSizeViewModel {
    QSizeF size;
    ValueMap breakpoints;
    bool operator==(const PageSizeViewModel &) const = default;
};

class VornStoreMixin {
public:
    explicit VornStoreMixin(ControlWidget *widget);
    ~VornStoreMixin();
    VornStoreMixin(const VornStoreMixin &) = delete;
    VornStoreMixin &operator=(const VornStoreMixin &) = delete;

    PageSizeViewModel withPageSize();
    QString withPagePlatform();

private:
    void onSessionChanged();
    VornBackend *session() const;

    ControlWidget *m_widget;
    int m_listener = 0;
    VornBackend *m_subscribed = nullptr;
    std::optional<PageSizeViewModel> m_size;
    std::optional<QString> m_platform;
};
