#pragma once

// Carrier of an app's fatal error text (for instance "reconnecting timed out"). Observable:
// setting the error notifies every listener, even when the text did not change. The root view
// (or an embedding control) owns it and hands it to its session.

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class VornAppErrorsHandler {
public:
    const std::optional<QString> &error() const { return m_error; }
    void setError(const QString &error)
    {
        m_error = error;
        const auto listeners = m_listeners;
        for (const auto &[id, fn] : listeners)
            fn();
    }
    int addListener(std::function<void()> fn)
    {
        m_listeners.append({m_nextId, std::move(fn)});
        return m_nextId++;
    }
    void removeListener(int id)
    {
        for (qsizetype i = 0; i < m_listeners.size(); ++i)
            if (m_listeners[i].first == id) {
                m_listeners.remove(i);
                return;
            }
    }

private:
    std::optional<QString> m_error;
    QList<std::pair<int, std::function<void()>>> m_listeners;
    int m_nextId = 1;
};
