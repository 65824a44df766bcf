#pragma once

// An extension maps control type names to view implementations and service type names to
// services. The session asks the app's extensions in order, then the built-in one; the first
// non-null answer wins.

#include "models/value.h"
#include "props/icons.h"

#include <QList>

#include <memory>
#include <optional>
#include <vector>

class ControlView;
class ControlWidget;
class VornService;
struct ControlKey;

class VornExtension {
public:
    virtual ~VornExtension() = default;
    // The view for widget->control()'s type, or null when this extension does not know it.
    virtual std::unique_ptr<ControlView> createWidget(const std::optional<ControlKey> &key, ControlWidget *widget) = 0;
    // A new service for the control's type, or null when this extension does not know it.
    virtual std::unique_ptr<VornService> createService(const ControlPtr &control) = 0;
    // The glyph of an icon code this extension defines, or nothing; apps can bring icon sets.
    virtual std::optional<IconGlyph> createIconData(qint64 code)
    {
        Q_UNUSED(code);
        return std::nullopt;
    }
};

// The icon resolvers of a session's extensions, in their lookup order, for parseIconData.
std::vector<IconResolver> iconResolvers(const QList<std::shared_ptr<VornExtension>> &extensions);
