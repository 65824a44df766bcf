/*
 * Hosts one control: listens for its change notifications, builds it through the view made by the
 * first extension that offers one, and falls back to an error view when the type is unknown or a
 * build throws. Theme, content color and direction are looked up along the parent widget chain;
 * each build records what it inherited and afterwards rebuilds only direct children whose
 * inherited values differ. A scroll key registers the widget in the context's and backend's global
 * key maps, and retiring, parking or a key change removes those entries. File-wide counters track
 * builds and live widgets for the shown-control limit.
 */
#include "framework/control_widget.h"

#include "extensions/vorn_extension.h"
#include "framework/decorations.h"
#include "framework/error_control.h"
#include "framework/in_place_update.h"
#include "models/errors.h"
#include "session/vorn_backend.h"

namespace {

// Raised by every full build and every in-place update.
quint64 g_buildCount = 0;
// Raised in the constructor and lowered in the destructor, so retired widgets still count until
// deleteLater() frees them.
qsizetype g_liveCount = 0;

} // namespace

// Nil gives no key; a map must have _type "value" or "scroll" with the key in "value", and any
// other type throws; every other value is a plain value key.
std::optional<ControlKey> parseKey(const Value &value)
{
    if (value.isNil())
        return std::nullopt;
    if (value.isMap()) {
        const Value type = value["_type"];
        const QString t = type.toString();
        if (t == QLatin1String("value"))
            return ControlKey{ControlKey::Kind::Value, value["value"]};
        if (t == QLatin1String("scroll"))
            return ControlKey{ControlKey::Kind::Scroll, value["value"]};
        throw VornError(QStringLiteral("Unknown key type: ") + type.toText());
    }
    return ControlKey{ControlKey::Kind::Value, value};
}

ControlWidget::ControlWidget(ControlPtr control, RenderContext *context, ControlWidget *parentWidget)
    : m_control(std::move(control)), m_context(context), m_parentWidget(parentWidget)
{
    // A child widget is a QObject child of its parent widget and a root one of the render context,
    // so deletion follows that tree.
    setParent(parentWidget ? static_cast<QObject *>(parentWidget) : static_cast<QObject *>(context));
    ++g_liveCount;
    subscribe();
    // Built at once, so a new widget already shows its view or its error view.
    build();
}

ControlWidget::~ControlWidget()
{
    --g_liveCount;
    // The listener captures this, so it is removed before any member goes away.
    unsubscribe();
    // Cleared first because it may point at the view's item, which the reset deletes.
    m_content = nullptr;
    m_view.reset();
}

quint64 ControlWidget::buildCount() { return g_buildCount; }

qsizetype ControlWidget::liveCount() { return g_liveCount; }

qsizetype ControlWidget::shownLimit()
{
    // Read once; an unset, non-numeric, zero or negative value gives 20000.
    static const qsizetype limit = [] {
        bool ok = false;
        const qsizetype value = qEnvironmentVariableIntValue("VORN_MAX_SHOWN_CONTROLS", &ok);
        return ok && value > 0 ? value : qsizetype(20000);
    }();
    return limit;
}

const UiTheme &ControlWidget::theme() const
{
    if (const auto t = themePtr())
        return *t;
    // Used when neither the widget chain nor the context has a theme.
    static const UiTheme fallback;
    return fallback;
}

std::shared_ptr<const UiTheme> ControlWidget::themePtr() const
{
    // The nearest own theme wins, walking up from this widget; the context theme is used only when
    // no widget in the chain set one.
    for (const ControlWidget *w = this; w; w = w->m_parentWidget) {
        if (w->m_ownTheme)
            return w->m_ownTheme;
    }
    return m_context->theme;
}

std::optional<QColor> ControlWidget::contentColor() const
{
    for (const ControlWidget *w = this; w; w = w->m_parentWidget) {
        if (w->m_ownContentColor)
            return w->m_ownContentColor;
    }
    return std::nullopt;
}

ControlWidget::Inherited ControlWidget::inherited() const
{
    // A root widget inherits the context theme, no content color, left-to-right, not disabled and
    // an unset adaptive.
    if (!m_parentWidget)
        return {m_context->theme, std::nullopt, false, false, std::nullopt};
    const Control &parent = *m_parentWidget->control();
    return {m_parentWidget->themePtr(), m_parentWidget->contentColor(), m_parentWidget->isRtl(), parent.disabled(),
            parent.adaptive()};
}

void ControlWidget::refreshChildren()
{
    const auto kids = findChildren<ControlWidget *>(Qt::FindDirectChildrenOnly);
    for (ControlWidget *kid : kids) {
        // Retired children are skipped; the comparison with the values a child recorded at its
        // last build keeps children whose inputs did not change from rebuilding.
        if (!kid->m_retired && kid->inherited() != kid->m_inherited)
            kid->rebuild();
    }
}

void ControlWidget::subscribe()
{
    // A control flagged skip_inherited_notifier gets no listener, so m_listenerId stays -1 and its
    // own notifications do not rebuild it.
    if (m_control->internals()["skip_inherited_notifier"].toBool())
        return;
    m_listenerId = m_control->addListener([this] { rebuild(); });
}

void ControlWidget::unsubscribe()
{
    if (m_listenerId >= 0 && m_control)
        m_control->removeListener(m_listenerId);
    m_listenerId = -1;
}

// A null control parks the widget: it stops listening and hides, keeping its view for reuse (a
// virtual list parks the widgets of items that left the view and binds them to entering items
// with setControl() later).
void ControlWidget::setControl(ControlPtr control)
{
    if (!control) {
        unsubscribe();
        dropScrollKey();
        setVisible(false);
        return;
    }
    // A parked widget has m_listenerId -1, so binding it again even to the same control
    // resubscribes and rebuilds.
    if (control == m_control && m_listenerId >= 0)
        return;
    unsubscribe();
    m_control = std::move(control);
    subscribe();
    rebuild();
}

void ControlWidget::retire()
{
    m_retired = true;
    unsubscribe();
    dropScrollKey();
    setVisible(false);
    // Hidden and detached from the item tree now, since deleteLater() frees it only once control
    // returns to the event loop.
    setParentItem(nullptr);
    deleteLater();
}

void ControlWidget::dropScrollKey()
{
    if (!m_key || m_key->kind != ControlKey::Kind::Scroll)
        return;
    const QString text = m_key->toText();
    // An entry is removed only while it still points at this widget, so another widget that took
    // the same key text keeps its entry.
    if (m_context->globalKeys.value(text) == this)
        m_context->globalKeys.remove(text);
    if (m_context->backend && m_context->backend->globalKeys().value(text) == this)
        m_context->backend->globalKeys().remove(text);
}

void ControlWidget::rebuild()
{
    // A notification raised while build() runs is dropped.
    if (m_building)
        return;
    // A change the view can show in place (one text set anew) needs no build: the key, theme,
    // direction and decorations come from properties that did not change.
    if (m_view && m_errorText.isEmpty() && m_content == m_view->item()) {
        if (auto *inPlace = dynamic_cast<InPlaceUpdates *>(m_view.get()); inPlace && inPlace->updateInPlace()) {
            ++g_buildCount;
            markNeedsLayout();
            return;
        }
    }
    build();
}

void ControlWidget::build()
{
    m_building = true;
    ++g_buildCount;
    m_inherited = inherited();
    try {
        const std::optional<ControlKey> key = parseKey(m_control->get("key"));
        // A new key is a new view: state kept by the old one (focus, scroll) does not carry over.
        const bool keyChanged = key != m_key;
        if (keyChanged)
            dropScrollKey();
        m_key = key;
        // A scroll key is registered again on every build, overwriting any entry under the same
        // text.
        if (m_key && m_key->kind == ControlKey::Kind::Scroll) {
            m_context->globalKeys.insert(m_key->toText(), this);
            if (m_context->backend)
                m_context->backend->globalKeys().insert(m_key->toText(), this);
        }
        applyTheme();
        applyDirection();
        // A view is made again when there is none, when the control type changed or when the key
        // changed; the first extension returning a view wins, and none gives the unknown-control
        // error below.
        if (!m_view || m_viewType != m_control->type() || keyChanged) {
            if (m_view && m_content == m_view->item())
                m_content = nullptr; // deleted with its view below
            m_view.reset();
            for (const auto &extension : std::as_const(m_context->extensions)) {
                m_view = extension->createWidget(m_key, this);
                if (m_view)
                    break;
            }
            m_viewType = m_control->type();
        }
        if (!m_view) {
            showError(QStringLiteral("Unknown control: ") + m_control->type());
        } else {
            // A throw from the view's build() skips the rest of this block and ends in one of the
            // handlers below, which show the error view.
            m_view->build();
            m_errorText.clear();
            setContent(m_view->item());
            applyDecorations(true);
        }
    } catch (const VornError &e) {
        showError(e.message());
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()));
    }
    m_building = false;
    markNeedsLayout();
    // Children kept from earlier builds that draw with what changed here (theme, content
    // color, direction, the inherited "disabled" and "adaptive") build again; the rest of the
    // subtree is left alone.
    refreshChildren();
}

void ControlWidget::applyTheme()
{
    const Value internals = m_control->internals();
    std::shared_ptr<const UiTheme> next;
    const Value themeValue = m_control->get("theme");
    const Value darkValue = m_control->get("dark_theme");
    const Value modeValue = m_control->get("theme_mode");
    // Pages and skip_inherited_notifier controls never get a theme of their own; others get one
    // only when theme, dark_theme or theme_mode is set.
    if (m_control->type() != QLatin1String("Page") && !internals["skip_inherited_notifier"].toBool()
        && (!themeValue.isNil() || !darkValue.isNil() || !modeValue.isNil())) {
        const QString mode = modeValue.toString().toLower();
        const UiTheme *surrounding = m_parentWidget ? &m_parentWidget->theme() : m_context->theme.get();
        // Brightness starts from the surrounding theme, light when there is none; e.g. theme_mode
        // "DARK" lowercases to dark, "system" takes the platform's, and any other text keeps the
        // surrounding one.
        Brightness brightness = surrounding ? surrounding->brightness : Brightness::Light;
        if (mode == QLatin1String("light"))
            brightness = Brightness::Light;
        else if (mode == QLatin1String("dark"))
            brightness = Brightness::Dark;
        else if (mode == QLatin1String("system"))
            brightness = m_context->platformBrightness;
        // Without a mode the surrounding theme is the base the parsed one modifies.
        const Theme *base = modeValue.isNil() && surrounding ? &surrounding->material : nullptr;
        // dark_theme is used only when the brightness is dark and it is set; otherwise theme,
        // which may be nil.
        const Value source = brightness == Brightness::Dark && !darkValue.isNil() ? darkValue : themeValue;
        next = UiTheme::from(parseTheme(source, brightness, base));
    }
    // An equal theme keeps its object, so the children see nothing new.
    const bool changed = bool(next) != bool(m_ownTheme) || (next && *next != *m_ownTheme);
    if (changed)
        m_ownTheme = next;
}

void ControlWidget::applyDirection()
{
    // The control's own bool rtl wins; a View without one takes its parent page's rtl; otherwise
    // the parent widget's direction, left-to-right at the root.
    bool rtl = m_parentWidget && m_parentWidget->isRtl();
    const Value own = m_control->get("rtl");
    if (own.isBool()) {
        rtl = own.toBool();
    } else if (m_control->type() == QLatin1String("View")) {
        if (const ControlPtr page = m_control->parent())
            rtl = page->get("rtl").toBool();
    }
    m_rtl = rtl;
}

void ControlWidget::showError(const QString &title, const QString &description)
{
    // Title and description are joined with a newline; a non-empty m_errorText also keeps
    // rebuild() off the in-place path.
    m_errorText = description.isEmpty() ? title : title + QLatin1Char('\n') + description;
    // The error leaf is made once and updated on later errors, so repeated failures reuse one
    // item.
    if (!m_errorLeaf) {
        m_errorLeaf = createErrorControl(m_context, title, description);
        m_errorLeaf->setParent(this);
    }
    else
        updateErrorControl(m_errorLeaf, title, description);
    setContent(m_errorLeaf);
    // The error view stands alone: no decorations from the failed control.
    if (m_content) {
        m_content->setOpacity(1);
        m_content->setRotation(0);
        m_content->setScale(1);
    }
    m_decor.reset();
    parentData = {};
    if (m_tooltip) {
        delete m_tooltip;
        m_tooltip = nullptr;
    }
    if (m_badge) {
        delete m_badge;
        m_badge = nullptr;
    }
}

void ControlWidget::setContent(LayoutItem *content)
{
    // Setting the same content again does nothing; the old content is hidden, not deleted, since
    // its view or this widget still owns it.
    if (content == m_content)
        return;
    if (m_content)
        m_content->setVisible(false);
    m_content = content;
    if (content)
        content->setVisible(true);
    setLayoutChildren(content ? QList<LayoutItem *>{content} : QList<LayoutItem *>{});
}
