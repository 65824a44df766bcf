#pragma once

// The built-in extension: the table of every control type name with the implementation that
// draws it, and the table of service types. Types whose implementation is not written yet
// have no factory: the wrapper then shows "Unknown control: <type>".

#include "vorn_extension.h"

#include <QLatin1StringView>
#include <QList>

#include <functional>

class VornCoreExtension : public VornExtension {
public:
    using WidgetFactory = std::function<std::unique_ptr<ControlView>(ControlWidget *)>;
    using ServiceFactory = std::function<std::unique_ptr<VornService>(const ControlPtr &)>;

    struct ControlType {
        QLatin1StringView name;
        QLatin1StringView implementation;
        WidgetFactory factory; // empty until the implementation exists
    };
    struct ServiceType {
        QLatin1StringView name;
        QLatin1StringView implementation;
        ServiceFactory factory;
    };

    // In table order; names compare exactly.
    static const QList<ControlType> &controlTypes();
    static const QList<ServiceType> &serviceTypes();
    // Installs a factory for a listed service type (service units register at start-up).
    static bool setServiceFactory(QLatin1StringView name, ServiceFactory factory);

    std::unique_ptr<ControlView> createWidget(const std::optional<ControlKey> &key, ControlWidget *widget) override;
    std::unique_ptr<VornService> createService(const ControlPtr &control) override;
    // The built-in Material and iOS-style tables.
    std::optional<IconGlyph> createIconData(qint64 code) override;
};
