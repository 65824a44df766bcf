#pragma once

// What every view of one window shares: the QML engine that makes the looks, the extensions
// that map type names to views, the default themes, the session (when there is one) and the
// global keys of scrolling controls.

#include "props/color_scheme.h"
#include "props/theme.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVariantMap>

#include <memory>

class ControlWidget;
class QQmlComponent;
class QQmlEngine;
class QQuickItem;
class VornBackend;
class VornExtension;
class ControlHost;

// The theme a view draws with: the full theme object plus its color scheme with every role
// resolved (what most looks read). Views reach it through ControlView::theme().
struct UiTheme {
    Theme material;
    ColorScheme scheme = ColorScheme::baselineLight().resolved();
    Brightness brightness = Brightness::Light;
    QString fontFamily;
    bool operator==(const UiTheme &) const = default;

    // The default theme of a brightness (from the default seed).
    static std::shared_ptr<const UiTheme> baseline(Brightness brightness);
    static std::shared_ptr<const UiTheme> from(const Theme &theme);
};

class RenderContext : public QObject {
    Q_OBJECT
public:
    explicit RenderContext(QQmlEngine *engine, QObject *parent = nullptr);
    ~RenderContext() override;

    QQmlEngine *engine() const { return m_engine; }

    // App extensions first, the built-in one last (added by the constructor).
    QList<std::shared_ptr<VornExtension>> extensions;

    // The session and tree host, when views run inside one (tests may leave them null).
    VornBackend *backend = nullptr;
    ControlHost *host = nullptr;

    Brightness platformBrightness = Brightness::Light;
    std::shared_ptr<const UiTheme> theme;

    // Views of controls that carry a scroll key, by the key's text form.
    QHash<QString, QPointer<ControlWidget>> globalKeys;

    // Creates one instance of a compiled look (qml/<name>.qml) under parent with initial
    // property values. Throws StateError when the file does not load.
    QQuickItem *createVisual(const QString &name, QQuickItem *parent, const QVariantMap &properties = {});

private:
    QQmlEngine *m_engine;
    QHash<QString, QQmlComponent *> m_components;
};
