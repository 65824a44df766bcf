#pragma once

// The bridge from a QML look back to C++: a look calls relay.fire("click", data) and the view
// that made it gets the call. Keeps looks free of knowledge about controls.

#include <QObject>
#include <QVariant>

#include <functional>

class EventRelay : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const QString &name, const QVariant &data)>;
    explicit EventRelay(Handler handler, QObject *parent = nullptr) : QObject(parent), m_handler(std::move(handler)) {}
    Q_INVOKABLE void fire(const QString &name, const QVariant &data = {})
    {
        if (m_handler)
            m_handler(name, data);
    }

private:
    Handler m_handler;
};
