/*
 * Holds what the views of one window share and turns look names into QML items. UiTheme pairs a
 * Theme with its resolved color scheme and a font family; baseline keeps one light and one dark
 * default. The RenderContext constructor loads the icon fonts once per process, registers QML
 * types, adds the built-in extension and starts on the light baseline theme. createVisual compiles
 * each look's QML file on first use and keeps the component until the context is destroyed.
 */
#include "framework/render_context.h"

#include "models/diagnostics.h"
#include "painting/backdrop_stage.h"
#include "painting/box_decoration_item.h"
#include "models/errors.h"
#include "props/icons.h"
#include "extensions/vorn_core_extension.h"

#include <QFontDatabase>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>

std::shared_ptr<const UiTheme> UiTheme::from(const Theme &theme)
{
    auto t = std::make_shared<UiTheme>();
    t->material = theme;
    t->scheme = theme.colorScheme.resolved();
    t->brightness = theme.brightness;
    // Roboto, the Material typeface, unless the theme names its own (fontconfig falls back when
    // it is not installed).
    t->fontFamily = theme.fontFamily.value_or(QStringLiteral("Roboto"));
    return t;
}

std::shared_ptr<const UiTheme> UiTheme::baseline(Brightness brightness)
{
    // Each default is built on the first call from an empty Value and then shared by every caller.
    static const std::shared_ptr<const UiTheme> light = from(parseTheme(Value(), Brightness::Light));
    static const std::shared_ptr<const UiTheme> dark = from(parseTheme(Value(), Brightness::Dark));
    return brightness == Brightness::Dark ? dark : light;
}

namespace {

void loadIconFonts()
{
    // The lambda runs once per process however many contexts are made; a font that fails to load
    // is only logged.
    static const bool loaded = [] {
        for (const IconFontInfo &font : iconFonts()) {
            const QString path = QStringLiteral(":/vorn/fonts/") + QString::fromLatin1(font.fileName);
            if (QFontDatabase::addApplicationFont(path) < 0)
                VORN_DEBUG(QStringLiteral("Icon font not loaded: ") + path);
        }
        return true;
    }();
    Q_UNUSED(loaded);
}

} // namespace

RenderContext::RenderContext(QQmlEngine *engine, QObject *parent) : QObject(parent), m_engine(engine)
{
    loadIconFonts();
    BoxDecorationItem::registerQmlType();
    BackdropStage::registerQmlType();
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
    QQmlComponent *component = m_components.value(name);
    if (!component) {
        component = new QQmlComponent(m_engine, QUrl(QStringLiteral("qrc:/Vorn/Ui/%1.qml").arg(name)),
                                      QQmlComponent::PreferSynchronous);
        m_components.insert(name, component);
    }
    if (component->isError())
        throw StateError(QStringLiteral("Cannot load the look ") + name + QStringLiteral(": ") + component->errorString());
    // Splitting beginCreate and completeCreate lets the initial properties and the parent be set
    // before the look's completion handlers run, so the look starts with them.
    QObject *object = component->beginCreate(m_engine->rootContext());
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item) {
        delete object;
        throw StateError(QStringLiteral("The look ") + name + QStringLiteral(" is not an item"));
    }
    for (auto it = properties.begin(); it != properties.end(); ++it)
        item->setProperty(it.key().toUtf8().constData(), it.value());
    item->setParentItem(parent);
    // Parenting the QObject as well means the look is deleted with its parent item.
    item->setParent(parent);
    component->completeCreate();
    return item;
}
