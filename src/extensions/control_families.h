#pragma once

// How control families and services add their rows to the core extension's tables, without a
// shared file that every family would edit.
//
// A family folder src/controls/<family>/ holds one unit <family>_family.cpp:
//     VORN_CONTROL_FAMILY(<family>) { table.add("Column", createColumnControl); ... }
// A service folder src/services/<service>/ holds one unit <service>_service.cpp with
//     VORN_SERVICE(<service>) { table.add("Clipboard", createClipboardService); }
// The build finds these units by their file names and generates the one function that calls them
// all (registered_units.cpp in the build folder). The type names themselves, and their order,
// stay in the core extension's catalogue; a family only supplies factories for names listed there.

#include "extensions/vorn_core_extension.h"
#include "framework/control_view.h"

class ControlFamilyTable {
public:
    explicit ControlFamilyTable(QList<VornCoreExtension::ControlType> &rows) : m_rows(rows) {}
    // Installs the factory of a catalogued type name; a name outside the catalogue is recorded
    // in VornCoreExtension::strayRegistrations() and otherwise ignored.
    void add(QLatin1StringView typeName, VornCoreExtension::WidgetFactory factory);

private:
    QList<VornCoreExtension::ControlType> &m_rows;
};

class ServiceTable {
public:
    explicit ServiceTable(QList<VornCoreExtension::ServiceType> &rows) : m_rows(rows) {}
    void add(QLatin1StringView typeName, VornCoreExtension::ServiceFactory factory);

private:
    QList<VornCoreExtension::ServiceType> &m_rows;
};

#define VORN_CONTROL_FAMILY(family) void vornRegisterControlFamily_##family(ControlFamilyTable &table)
#define VORN_SERVICE(service) void vornRegisterService_##service(ServiceTable &table)

// Generated: calls every family's and every service's registration once.
void registerControlFamilies(ControlFamilyTable &table);
void registerServices(ServiceTable &table);
