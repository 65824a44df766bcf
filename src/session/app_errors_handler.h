#pragma once

// Carrier of an app's fatal error text (for instance "reconnecting timed out"). Observable:
// setting the error notifies every listener, even when the text did not change. The root view
// (or an embedding control) owns it and hands it to its session.

#include "models/listener_list.h"

#include <QString>

#include <functional>
#include <optional>

class VornAppErrorsHandler {
public:
    const std::optional<QString> &error() const { return m_error; }
    void setError(const QString &error)
    {
        m_error = error;
        m_listeners.notify();
    }
    int addListener(std::function<void()> fn) { return m_listeners.add(std::move(fn)); }
    void removeListener(int id) { m_listeners.remove(id); }

private:
    std::optional<QString> m_error;
    ListenerList m_listeners;
};
