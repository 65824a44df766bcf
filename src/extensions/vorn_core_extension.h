#pragma once

// The built-in extension: the catalogue of every control type name with the implementation that
// draws it, and the catalogue of service types. The factories come from the control families
// and service units (extensions/control_families.h). Types whose implementation is not written
// yet have no factory: the wrapper then shows "Unknown control: <type>".

#include "extensions/vorn_extension.h"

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

    // In catalogue order, with the families' factories; names compare exactly.
    static const QList<ControlType> &controlTypes();
    static const QList<ServiceType> &serviceTypes();
    // Installs a factory for a listed service type (besides the service units' own rows).
    static bool setServiceFactory(QLatin1StringView name, ServiceFactory factory);
    // Names that a family or service registered but the catalogue does not list (a mistake).
    static QStringList strayRegistrations();

    std::unique_ptr<ControlView> createWidget(const std::optional<ControlKey> &key, ControlWidget *widget) override;
    std::unique_ptr<VornService> createService(const ControlPtr &control) override;
    // The built-in Material and iOS-style tables.
    std::optional<IconGlyph> createIconData(qint64 code) override;
};
