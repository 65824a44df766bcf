#pragma once

// What the page does besides drawing its views: the design and theme mode it publishes to its
// views, locale configuration, custom fonts, lifecycle events and the device information record.

#include "models/control.h"
#include "props/enums.h"

#include <QLocale>

#include <optional>

class QQuickItem;
class VornBackend;

enum class PageDesign { Material, Cupertino };

// The design, theme mode and platform brightness the page publishes to every view below it.
struct PageContext {
    std::optional<ThemeMode> themeMode;
    bool darkPlatform = false;
    PageDesign design = PageDesign::Material;
    bool operator==(const PageContext &) const = default;
};
// The context of a page control: the iOS-style design when "adaptive" is true and "platform" is
// "ios" or "macos"; "theme_mode" ("system", "light", "dark"; unset when absent or unknown).
PageContext pageContext(const Control &page, VornBackend *backend);
// The page above a control (itself when it is one), or null.
ControlPtr enclosingPage(const ControlPtr &control);

// "locale_configuration": {"supported_locales": [locale maps], "current_locale": locale map}.
// A locale map has "language_code" (empty or missing: "und"), "country_code", "script_code".
struct LocaleConfiguration {
    QList<QLocale> supported; // never empty: English (United States) when nothing usable is given
    std::optional<QLocale> current;
};
LocaleConfiguration parseLocaleConfiguration(const Value &value);
// One locale map; none for another value or a language this system does not know.
std::optional<QLocale> parseLocale(const Value &value);
// The locale in force: the current one, else the first supported locale that matches the
// system's preferred languages, else the first supported one. It becomes the process default.
QLocale applyLocale(const Value &configuration);

// Loads the fonts of "fonts" (family -> file, asset or address) once per family and source,
// in the background, and makes each usable by its family name in text styles. A font that
// cannot be loaded is a diagnostic line ("Error loading font <family>: <error>"). The loaded
// font answers to the given family name whatever the file calls it.
void loadFonts(const Control &page, VornBackend *backend);

// Sends "app_lifecycle_state_change" on the page for the window being shown or hidden and the
// application becoming active, inactive, hidden or suspended, and "detach" when it quits. The
// returned object owns the connections; delete it to stop.
QObject *watchLifecycle(QQuickItem *pageItem, ControlPtr page);

// "get_device_info" on Linux: the desktop record's keys in their order, with the values this
// system has (host name, cores, memory in MB, user, kernel version numbers, kernel build,
// distribution name, version and id, install date, machine id) and nil for the rest.
Value linuxDeviceInfo();
