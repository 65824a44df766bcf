/*
 * Binds service controls to live service objects. ServiceRegistry listens to a registry control
 * and on every change reads its children under the configured property, creating a ServiceBinding
 * for each new child id and disposing bindings whose ids are gone. Each binding asks the
 * extensions in list order for a service, calls init() once, then update() on every change of its
 * control. dispose() on either class removes the listener before tearing down what it owns.
 */
#include "extensions/service_registry.h"

#include "models/diagnostics.h"
#include "models/errors.h"
#include "extensions/vorn_extension.h"
#include "extensions/vorn_service.h"

ServiceBinding::ServiceBinding(const ExtensionList &extensions, ControlPtr control) : m_control(std::move(control))
{
    for (const auto &extension : extensions) {
        // m_service is overwritten on each turn and the loop stops at the first non-null result,
        // so a later extension is only asked when every earlier one returned null.
        m_service = extension->createService(m_control);
        if (m_service)
            break;
    }
    if (!m_service)
        throw VornError(QStringLiteral("Unknown service: ") + m_control->type());
    m_service->init();
    m_listenerId = m_control->addListener([this] {
        if (!m_service)
            return;
        try {
            m_service->update();
        } catch (const std::exception &e) {
            // A notification runs from the event loop: the failure stays a diagnostic.
            VORN_DEBUG(m_control->type() + QStringLiteral(".update failed: ") + QString::fromUtf8(e.what()));
        }
    });
}

ServiceBinding::~ServiceBinding() { dispose(); }

void ServiceBinding::dispose()
{
    if (m_listenerId >= 0)
        m_control->removeListener(m_listenerId);
    m_listenerId = -1;
    if (m_service) {
        m_service->dispose();
        m_service.reset();
    }
}

ServiceRegistry::ServiceRegistry(const ExtensionList &extensions, ControlPtr registry, QByteArray property)
    : m_extensions(extensions), m_registry(std::move(registry)), m_property(std::move(property))
{
    VORN_DEBUG(QStringLiteral("Init service registry: %1").arg(m_registry->id()));
    m_listenerId = m_registry->addListener([this] { onServicesUpdated(); });
    // Run once directly so children that already exist are bound without waiting for the first
    // change notification.
    onServicesUpdated();
}

ServiceRegistry::~ServiceRegistry() { dispose(); }

ServiceBinding *ServiceRegistry::binding(qint64 id) const { return m_bindings.value(id).get(); }

void ServiceRegistry::onServicesUpdated()
{
    QList<ControlPtr> services;
    // When the children cannot be read, the error is kept and the pass returns before creating or
    // disposing anything, so the existing bindings stay as they were.
    try {
        services = m_registry->children(m_property);
    } catch (const VornError &e) {
        m_lastError = e.message();
        VORN_DEBUG(m_lastError);
        return;
    }
    VORN_DEBUG(QStringLiteral("_onServicesUpdated(%1)").arg(services.size()));
    QSet<qint64> current;
    for (const ControlPtr &c : std::as_const(services))
        current.insert(c->id());
    try {
        for (const ControlPtr &c : std::as_const(services)) {
            if (!m_bindings.contains(c->id()))
                m_bindings.insert(c->id(), std::make_shared<ServiceBinding>(m_extensions, c));
        }
        m_lastError.clear();
    } catch (const VornError &e) {
        // The pass stops at the failing control, as a thrown binding error would.
        m_lastError = e.message();
        VORN_DEBUG(m_lastError);
    }
    // Removal still runs after a failed creation pass, because current holds every child id read,
    // not only the ids that got a binding.
    for (auto it = m_bindings.begin(); it != m_bindings.end();) {
        if (!current.contains(it.key())) {
            it.value()->dispose();
            it = m_bindings.erase(it);
        } else {
            ++it;
        }
    }
}

void ServiceRegistry::dispose()
{
    if (m_listenerId >= 0)
        m_registry->removeListener(m_listenerId);
    m_listenerId = -1;
    for (auto &b : m_bindings)
        b->dispose();
    m_bindings.clear();
}
