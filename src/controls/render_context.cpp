/*
 * Provides the shared baseline light and dark themes and a render context that turns named QML
 * looks into items. The context caches one component per look name and creates items from it on
 * demand. Its destructor deletes its child views before the cached components, because those views
 * still use them.
 */
#include "controls/render_context.h"

#include "models/errors.h"
#include "vorn_core_extension.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>

std::shared_ptr<const UiTheme> UiTheme::baseline(Brightness brightness)
{
    // Each theme is built once, on the first call, and then shared by every caller; any brightness
    // other than Dark returns the light theme.
    static const std::shared_ptr<const UiTheme> light = [] {
        auto t = std::make_shared<UiTheme>();
        t->scheme = ColorScheme::baselineLight().resolved();
        t->brightness = Brightness::Light;
        return t;
    }();
    static const std::shared_ptr<const UiTheme> dark = [] {
        auto t = std::make_shared<UiTheme>();
        t->scheme = ColorScheme::baselineDark().resolved();
        t->brightness = Brightness::Dark;
        return t;
    }();
    return brightness == Brightness::Dark ? dark : light;
}

RenderContext::RenderContext(QQmlEngine *engine, QObject *parent) : QObject(parent), m_engine(engine)
{
    extensions.append(std::make_shared<VornCoreExtension>());
    theme = UiTheme::baseline(Brightness::Light);
}

RenderContext::~RenderContext()
{
    // Views (children of this object) go first; they still use the components.
    const auto kids = children();
    for (QObject *kid : kids)
        delete kid;
    qDeleteAll(m_components);
}

QQuickItem *RenderContext::createVisual(const QString &name, QQuickItem *parent, const QVariantMap &properties)
{
    // Components are cached by look name, so each QML file is loaded once. A component that failed
    // to load stays in the cache, so every later request for that name throws again.
    QQmlComponent *component = m_components.value(name);
    if (!component) {
        component = new QQmlComponent(m_engine, QUrl(QStringLiteral("qrc:/Vorn/Ui/%1.qml").arg(name)),
                                      QQmlComponent::PreferSynchronous);
        m_components.insert(name, component);
    }
    if (component->isError())
        throw StateError(QStringLiteral("Cannot load the look ") + name + QStringLiteral(": ") + component->errorString());
    // beginCreate lets the given properties and parents be set before completeCreate, so the
    // item's bindings already see them when creation finishes.
    QObject *object = component->beginCreate(m_engine->rootContext());
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item) {
        delete object;
        throw StateError(QStringLiteral("The look ") + name + QStringLiteral(" is not an item"));
    }
    for (auto it = properties.begin(); it != properties.end(); ++it)
        item->setProperty(it.key().toUtf8().constData(), it.value());
    item->setParentItem(parent);
    item->setParent(parent);
    component->completeCreate();
    return item;
}
