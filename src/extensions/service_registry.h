#pragma once

// Keeps the services of a registry control's "_services" children alive: one binding per
// child id, created when the child first appears, disposed when it leaves (or turns invisible).

#include "models/control.h"

#include <QHash>
#include <QList>

#include <memory>

class VornExtension;
class VornService;

using ExtensionList = QList<std::shared_ptr<VornExtension>>;

class ServiceBinding {
public:
    // Creates the service through the first extension that knows the control's type, calls
    // init() and listens for changes. Throws VornError "Unknown service: <type>".
    ServiceBinding(const ExtensionList &extensions, ControlPtr control);
    ~ServiceBinding();
    ServiceBinding(const ServiceBinding &) = delete;
    ServiceBinding &operator=(const ServiceBinding &) = delete;

    const ControlPtr &control() const { return m_control; }
    VornService *service() const { return m_service.get(); }
    // Stops listening and disposes the service; the destructor does it when not done.
    void dispose();

private:
    ControlPtr m_control;
    std::unique_ptr<VornService> m_service;
    int m_listenerId = -1;
};

class ServiceRegistry {
public:
    ServiceRegistry(const ExtensionList &extensions, ControlPtr registry, QByteArray property = "_services");
    ~ServiceRegistry();
    ServiceRegistry(const ServiceRegistry &) = delete;
    ServiceRegistry &operator=(const ServiceRegistry &) = delete;

    const ControlPtr &control() const { return m_registry; }
    ServiceBinding *binding(qint64 id) const;
    qsizetype size() const { return m_bindings.size(); }
    // The last binding failure (for example "Unknown service: X"), or empty.
    QString lastError() const { return m_lastError; }
    void dispose();

private:
    void onServicesUpdated();

    ExtensionList m_extensions;
    ControlPtr m_registry;
    QByteArray m_property;
    QHash<qint64, std::shared_ptr<ServiceBinding>> m_bindings;
    int m_listenerId = -1;
    QString m_lastError;
};
