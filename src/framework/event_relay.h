#pragma once

// The bridge from a QML look back to C++: a look calls relay.fire("click", data) and the view
// that made it gets the call. Keeps looks free of knowledge about controls.

#include "models/diagnostics.h"

#include <QObject>
#include <QVariant>

#include <exception>
#include <functional>

class EventRelay : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const QString &name, const QVariant &data)>;
    explicit EventRelay(Handler handler, QObject *parent = nullptr) : QObject(parent), m_handler(std::move(handler)) {}
    // Called from QML: nothing may escape into the engine, so failures become diagnostics.
    Q_INVOKABLE void fire(const QString &name, const QVariant &data = {})
    {
        if (!m_handler)
            return;
        try {
            m_handler(name, data);
        } catch (const std::exception &e) {
            VORN_DEBUG(QStringLiteral("Event ") + name + QStringLiteral(" failed: ") + QString::fromUtf8(e.what()));
        }
    }

private:
    Handler m_handler;
};
