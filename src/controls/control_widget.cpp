/*
 * Wraps one Control in a layout item: it listens for the control's changes, asks the context's
 * extensions for a ControlView matching the control's type and key, lets that view build its
 * content, and then applies the control's common decorations (opacity, rotation, scale, size,
 * margin, alignment, offset, positioned edges, tooltip, badge) around that content. ControlView
 * keeps the child widgets of each named slot matched to child controls by id, so unchanged
 * children keep their widgets across rebuilds. A build runs theme, then direction, then view
 * creation or reuse, then the view's own build, then decorations, and finally marks the layout
 * dirty. performLayout reads the stored decoration record, blended with the previous one while a
 * layout transition runs. Scroll keys are registered by text in the context's and the backend's
 * global key maps and removed only by the widget that owns them.
 */
#include "controls/control_widget.h"

#include "controls/ui_props.h"
#include "models/diagnostics.h"
#include "models/errors.h"
#include "vorn_backend.h"
#include "vorn_extension.h"
#include "utils/icons.h"
#include "utils/text_style.h"
#include "widgets/error_control.h"

#include <QPropertyAnimation>
#include <QVariantAnimation>

#include <cmath>

namespace {

// Counts build() calls across every ControlWidget; buildCount() reads it.
quint64 g_buildCount = 0;

// Detail text for the error view shown when "left", "top", "right", "bottom" or "animate_position"
// is set under a parent that does not host positioned children.
const char kPositionedError[] =
    "Control can be positioned absolutely with \"left\", \"top\", \"right\" and \"bottom\" properties "
    "inside Stack control only and page.overlay.";

// t = 0 gives a and t = 1 gives b; for example a = 10, b = 20, t = 0.25 gives 12.5. It is also
// used with QPointF for the offset.
template <typename T>
T lerp(T a, T b, qreal t)
{
    return a + (b - a) * t;
}

// Blends only when both ends are present; otherwise the result is the target, so a value that
// appears or disappears jumps instead of animating. For example a empty and b = 5 gives 5 at any
// t.
std::optional<qreal> lerpOpt(const std::optional<qreal> &a, const std::optional<qreal> &b, qreal t)
{
    if (a && b)
        return lerp(*a, *b, t);
    return b;
}

QQuickItem::TransformOrigin originFor(LayoutAlignment a)
{
    const int col = a.x < -0.5 ? 0 : a.x > 0.5 ? 2 : 1;
    const int row = a.y < -0.5 ? 0 : a.y > 0.5 ? 2 : 1;
    static const QQuickItem::TransformOrigin table[3][3] = {
        {QQuickItem::TopLeft, QQuickItem::Top, QQuickItem::TopRight},
        {QQuickItem::Left, QQuickItem::Center, QQuickItem::Right},
        {QQuickItem::BottomLeft, QQuickItem::Bottom, QQuickItem::BottomRight}};
    return table[row][col];
}

// Parents that lay out expanded or positioned children. The backend marks them with internal
// flags; the layout types themselves count as well, so a backend that leaves the flags out still
// gets the layout its properties ask for.
bool hostsExpanded(const ControlPtr &parent)
{
    // The root control has no parent and never hosts expanded children.
    if (!parent)
        return false;
    if (parent->internals()["host_expanded"].toBool())
        return true;
    const QString &t = parent->type();
    return t == QLatin1String("Row") || t == QLatin1String("Column") || t == QLatin1String("View");
}

bool hostsPositioned(const ControlPtr &parent)
{
    if (!parent)
        return false;
    if (parent->internals()["host_positioned"].toBool())
        return true;
    return parent->type() == QLatin1String("Stack");
}

// Whether any property of the common decorations is present (one pass over the map).
bool hasDecorations(const Control &c)
{
    // Lists the properties applyDecorations reads. An undecorated control skips applyDecorations
    // unless one of these is set, so a newly read decoration must be added here as well.
    static const QList<QByteArray> keys = {
        "opacity", "animate_opacity", "tooltip", "rtl", "width", "height", "animate_size", "rotate",
        "animate_rotation", "scale", "animate_scale", "offset", "animate_offset", "aspect_ratio", "align",
        "animate_align", "margin", "animate_margin", "left", "top", "right", "bottom", "animate_position",
        "badge", "expand", "expand_loose"};
    for (const auto &[k, v] : c.properties()) {
        // Nil values count as absent, and non-string keys are ignored.
        if (v.isNil() || !k.isString())
            continue;
        const QByteArrayView name = k.utf8();
        for (const QByteArray &key : keys) {
            if (name == key)
                return true;
        }
    }
    return false;
}

// True when the list holds a string equal to name; entries that are not strings never match.
bool listHas(const Value &list, const char *name)
{
    for (const Value &v : list.list()) {
        if (v.isString() && v.utf8() == QByteArrayView(name))
            return true;
    }
    return false;
}

} // namespace

// Nil means no key. A map whose "_type" is "value" or "scroll" yields a key of that kind holding
// its "value" entry. Any other map throws VornError, which build() turns into the error view.
// Every other value becomes a plain value key.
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

// ---------------------------------------------------------------------------------------------
// Decorations, as read from the control. Layout-affecting parts can be interpolated.

struct ControlWidget::Decor {
    // Set from the view's decoration kind; performLayout applies size, margin, alignment, aspect
    // ratio and offset only when this is true.
    bool full = true; // all steps (LayoutControl) or the reduced set (BaseControl)
    std::optional<qreal> opacity;
    std::optional<ui::Animation> animOpacity;
    Value tooltip;
    bool rtl = false;
    std::optional<qreal> width, height;
    std::optional<ui::Animation> animSize;
    // Converted to degrees in applyDecorations before it is set on the item.
    std::optional<qreal> rotation; // radians
    LayoutAlignment rotationOrigin{0, 0};
    std::optional<ui::Animation> animRotation;
    std::optional<qreal> scale;
    LayoutAlignment scaleOrigin{0, 0};
    std::optional<ui::Animation> animScale;
    QPointF offset;
    std::optional<ui::Animation> animOffset;
    std::optional<qreal> aspectRatio;
    std::optional<LayoutAlignment> align;
    std::optional<ui::Animation> animAlign;
    QMarginsF margin;
    std::optional<ui::Animation> animMargin;
    // Flex factor and positioned edges handed to the parent's layout through the widget's
    // parentData.
    ParentData parentData;
    std::optional<ui::Animation> animPosition;
    Value badge;

    // Nothing to apply: the wrapper passes its constraints straight to the content.
    bool isIdentity() const
    {
        // Lets applyDecorations drop the record. full and the two origins are not compared, so a
        // Decor that differs only in those still counts as identity.
        return !opacity && !animOpacity && tooltip.isNil() && !rtl && !width && !height && !animSize && !rotation
            && !animRotation && !scale && !animScale && offset.isNull() && !animOffset && !aspectRatio && !align
            && !animAlign && margin.isNull() && !animMargin && parentData == ParentData() && !animPosition
            && badge.isNil();
    }

    // Starts from the target, so every field that is not blended (opacity, rotation, scale,
    // tooltip, badge, flex) takes the new value at once. Size, offset, margin and the edges are
    // blended; for example width 100 to 200 at t = 0.5 gives 150. Alignment is blended only when
    // both ends have one; otherwise the target's alignment is used.
    Decor interpolated(const Decor &to, qreal t) const
    {
        Decor d = to;
        d.width = lerpOpt(width, to.width, t);
        d.height = lerpOpt(height, to.height, t);
        d.offset = lerp(offset, to.offset, t);
        if (align && to.align)
            d.align = LayoutAlignment{lerp(align->x, to.align->x, t), lerp(align->y, to.align->y, t)};
        d.margin = QMarginsF(lerp(margin.left(), to.margin.left(), t), lerp(margin.top(), to.margin.top(), t),
                             lerp(margin.right(), to.margin.right(), t),
                             lerp(margin.bottom(), to.margin.bottom(), t));
        d.parentData.left = lerpOpt(parentData.left, to.parentData.left, t);
        d.parentData.top = lerpOpt(parentData.top, to.parentData.top, t);
        d.parentData.right = lerpOpt(parentData.right, to.parentData.right, t);
        d.parentData.bottom = lerpOpt(parentData.bottom, to.parentData.bottom, t);
        return d;
    }
};

// ---------------------------------------------------------------------------------------------

ControlView::ControlView(ControlWidget *widget) : m_widget(widget) {}

// Every child widget in every slot is retired along with the view.
ControlView::~ControlView()
{
    for (auto &slot : m_slots) {
        for (ControlWidget *w : std::as_const(slot))
            w->retire();
    }
}

const ControlPtr &ControlView::control() const { return m_widget->control(); }
RenderContext *ControlView::context() const { return m_widget->context(); }
const UiTheme &ControlView::theme() const { return m_widget->theme(); }

// A single-child slot goes through the same reconcile path with zero or one control. value(0)
// yields nullptr when the slot is empty.
ControlWidget *ControlView::buildWidget(QByteArrayView name, bool notifyParent)
{
    ControlPtr child = control()->child(name);
    if (child)
        child->setNotifyParent(notifyParent);
    const QList<ControlWidget *> widgets = reconcile(name, child ? QList<ControlPtr>{child} : QList<ControlPtr>{});
    return widgets.value(0);
}

// Children of a list slot are set not to notify their parent.
QList<ControlWidget *> ControlView::buildWidgets(QByteArrayView name)
{
    QList<ControlPtr> children = control()->children(name);
    for (const ControlPtr &c : std::as_const(children))
        c->setNotifyParent(false);
    return reconcile(name, children);
}

// Matches the slot's widgets to the given controls by control id. A matched widget is reused and
// takes the new control if the pointer differs; an unmatched control gets a new widget parented to
// this view's widget. Any widget left in the old map is retired. The returned list follows the
// order of controls. For example, a slot holding ids {1, 2} reconciled with controls [2, 3] reuses
// 2, creates 3 and retires 1.
QList<ControlWidget *> ControlView::reconcile(QByteArrayView slotName, const QList<ControlPtr> &controls)
{
    auto &slot = m_slots[slotName.toByteArray()];
    QHash<qint64, ControlWidget *> next;
    next.reserve(controls.size());
    QList<ControlWidget *> out;
    out.reserve(controls.size());
    for (const ControlPtr &c : controls) {
        ControlWidget *w = slot.take(c->id());
        if (w) {
            if (w->control() != c)
                w->setControl(c);
        } else {
            w = new ControlWidget(c, context(), m_widget);
        }
        if (ControlWidget *dup = next.value(c->id()))
            dup->retire(); // the same id twice: the later one wins
        next.insert(c->id(), w);
        out.append(w);
    }
    for (ControlWidget *gone : std::as_const(slot))
        gone->retire();
    slot = std::move(next);
    return out;
}

// Each name has one TextView leaf. It is created with props on first use; later calls set each
// prop on the existing visual.
VisualLeaf *ControlView::leafFor(QByteArrayView name, const QVariantMap &props)
{
    VisualLeaf *&leaf = m_leaves[name.toByteArray()];
    if (!leaf) {
        leaf = new VisualLeaf;
        leaf->setParent(m_widget);
        leaf->setVisual(context()->createVisual(QStringLiteral("TextView"), leaf, props));
    } else {
        for (auto it = props.cbegin(); it != props.cend(); ++it)
            leaf->visual()->setProperty(it.key().toLatin1().constData(), it.value());
    }
    return leaf;
}

// Deleting the removed pointer is harmless when the name has no leaf.
void ControlView::dropLeaf(QByteArrayView name)
{
    delete m_leaves.take(name.toByteArray());
}

// A control value becomes a child widget and drops any text leaf. Any other value first retires
// the slot's child widget. A string becomes a text leaf, and a required slot with neither becomes
// an error leaf. When nothing applies, the result is nullptr.
LayoutItem *ControlView::buildTextOrWidget(QByteArrayView name, const TextStyle *style, bool required,
                                           const QString &errorText)
{
    const Value v = control()->get(name);
    if (v.isControl()) {
        dropLeaf(name);
        return buildWidget(name);
    }
    reconcile(name, {});
    if (v.isString()) {
        const TextStyle &body = theme().material.textTheme.style(TextTheme::BodyMedium);
        // The given style is merged over the theme's medium body style; the font starts from 14 px
        // and takes the theme's family if it has one.
        const TextStyle effective = style ? body.merge(*style) : body;
        QFont base;
        base.setPixelSize(14);
        if (!theme().fontFamily.isEmpty())
            base.setFamily(theme().fontFamily);
        return leafFor(name, {{"text", v.toString()},
                              {"font", effective.font(base)},
                              {"color", effective.color.value_or(theme().scheme.onSurface)}});
    }
    if (required) {
        // The error leaf uses its own "#error" key, so it never takes the text leaf's place. Once
        // created it is reused as it is.
        const QByteArray key = name.toByteArray() + "#error";
        VisualLeaf *&leaf = m_leaves[key];
        if (!leaf) {
            leaf = new ErrorControl(context(), errorText);
            leaf->setParent(m_widget);
        }
        return leaf;
    }
    dropLeaf(name);
    return nullptr;
}

// A control value is unwrapped from its component and shown only when visible. An int value is
// read as icon data. Any other value retires the child widget, drops the leaf and returns nullptr.
LayoutItem *ControlView::buildIconOrWidget(QByteArrayView name, std::optional<QColor> color, qreal size)
{
    const Value v = control()->get(name);
    if (v.isControl()) {
        dropLeaf(name);
        ControlPtr child = Control::unwrapComponent(v.control());
        if (child)
            child->setNotifyParent(false);
        return reconcile(name, child && child->visible() ? QList<ControlPtr>{child} : QList<ControlPtr>{}).value(0);
    }
    reconcile(name, {});
    if (v.isInt()) {
        const auto glyph = parseIconData(v);
        // Icon data that does not parse leaves empty text and the default font family.
        QFont font(glyph ? glyph->fontFamily() : QString());
        // The pixel size is at least 1; for example size 0.4 rounds to 0 and becomes 1.
        font.setPixelSize(std::max(1, qRound(size)));
        return leafFor(name, {{"text", glyph ? glyph->text() : QString()},
                              {"font", font},
                              {"color", color.value_or(theme().scheme.onSurface)},
                              {"wrapMode", 0}});
    }
    dropLeaf(name);
    return nullptr;
}

// ---------------------------------------------------------------------------------------------

ControlWidget::ControlWidget(ControlPtr control, RenderContext *context, ControlWidget *parentWidget)
    : m_control(std::move(control)), m_context(context), m_parentWidget(parentWidget)
{
    // The Qt parent is the parent widget, or the render context for a root widget, so deleting
    // either takes this widget with it.
    setParent(parentWidget ? static_cast<QObject *>(parentWidget) : static_cast<QObject *>(context));
    subscribe();
    build();
}

ControlWidget::~ControlWidget()
{
    unsubscribe();
    // The content item belongs to the view (see build), so the pointer is cleared before the view
    // is reset.
    m_content = nullptr;
    m_view.reset();
}

quint64 ControlWidget::buildCount() { return g_buildCount; }

// Uses the nearest theme set on this widget or an ancestor, then the context's theme, then a
// default-constructed one.
const UiTheme &ControlWidget::theme() const
{
    for (const ControlWidget *w = this; w; w = w->m_parentWidget) {
        if (w->m_ownTheme)
            return *w->m_ownTheme;
    }
    if (m_context->theme)
        return *m_context->theme;
    static const UiTheme fallback;
    return fallback;
}

void ControlWidget::subscribe()
{
    // With this internal flag no listener is added, so the control's changes do not rebuild this
    // widget.
    if (m_control->internals()["skip_inherited_notifier"].toBool())
        return;
    // Every change notification goes through rebuild, which ignores notifications that arrive
    // during a build.
    m_listenerId = m_control->addListener([this] { rebuild(); });
}

void ControlWidget::unsubscribe()
{
    if (m_listenerId >= 0 && m_control)
        m_control->removeListener(m_listenerId);
    m_listenerId = -1;
}

// Passing the current control does nothing. Otherwise the listener moves to the new control before
// the rebuild.
void ControlWidget::setControl(ControlPtr control)
{
    if (control == m_control)
        return;
    unsubscribe();
    m_control = std::move(control);
    subscribe();
    rebuild();
}

// The widget is detached at once (no listener, no scroll key, hidden, no parent item), while
// deletion is deferred with deleteLater.
void ControlWidget::retire()
{
    unsubscribe();
    dropScrollKey();
    setVisible(false);
    setParentItem(nullptr);
    deleteLater();
}

// Each map entry is removed only if it still points at this widget, so another widget registered
// under the same key text keeps its entry.
void ControlWidget::dropScrollKey()
{
    if (!m_key || m_key->kind != ControlKey::Kind::Scroll)
        return;
    const QString text = m_key->toText();
    if (m_context->globalKeys.value(text) == this)
        m_context->globalKeys.remove(text);
    if (m_context->backend && m_context->backend->globalKeys().value(text) == this)
        m_context->backend->globalKeys().remove(text);
}

// Guards against re-entry: a change raised while build() runs does not start a nested build.
void ControlWidget::rebuild()
{
    if (m_building)
        return;
    build();
}

// Any VornError or std::exception thrown during the steps is caught and shown as the error view.
// Layout is marked dirty at the end whatever happened.
void ControlWidget::build()
{
    m_building = true;
    ++g_buildCount;
    try {
        const std::optional<ControlKey> key = parseKey(m_control->get("key"));
        // A new key is a new view: state kept by the old one (focus, scroll) does not carry over.
        const bool keyChanged = key != m_key;
        if (keyChanged)
            dropScrollKey();
        m_key = key;
        // A scroll key registers this widget under the key's text in the context's map and, if
        // there is a backend, in the backend's map too.
        if (m_key && m_key->kind == ControlKey::Kind::Scroll) {
            m_context->globalKeys.insert(m_key->toText(), this);
            if (m_context->backend)
                m_context->backend->globalKeys().insert(m_key->toText(), this);
        }
        applyTheme();
        applyDirection();
        // The view is recreated when there is none, when the control's type has changed, or when
        // the key has changed. Extensions are asked in order, and the first that returns a view
        // wins.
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
        // No extension accepted this control type.
        if (!m_view) {
            showError(QStringLiteral("Unknown control: ") + m_control->type());
        } else {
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
}

// Only a control that is not a Page, lacks skip_inherited_notifier, and sets "theme", "dark_theme"
// or "theme_mode" gets its own theme. Brightness comes from the mode ("system" uses the
// platform's) or else from the surrounding theme. "dark_theme" is used when the brightness is dark
// and it is set. For example, theme_mode "dark" with no dark_theme parses "theme" as dark with no
// base theme.
void ControlWidget::applyTheme()
{
    const Value internals = m_control->internals();
    std::shared_ptr<const UiTheme> next;
    const Value themeValue = m_control->get("theme");
    const Value darkValue = m_control->get("dark_theme");
    const Value modeValue = m_control->get("theme_mode");
    if (m_control->type() != QLatin1String("Page") && !internals["skip_inherited_notifier"].toBool()
        && (!themeValue.isNil() || !darkValue.isNil() || !modeValue.isNil())) {
        const QString mode = modeValue.toString().toLower();
        const UiTheme *surrounding = m_parentWidget ? &m_parentWidget->theme() : m_context->theme.get();
        Brightness brightness = surrounding ? surrounding->brightness : Brightness::Light;
        if (mode == QLatin1String("light"))
            brightness = Brightness::Light;
        else if (mode == QLatin1String("dark"))
            brightness = Brightness::Dark;
        else if (mode == QLatin1String("system"))
            brightness = m_context->platformBrightness;
        // Without a mode the surrounding theme is the base the parsed one modifies.
        const Theme *base = modeValue.isNil() && surrounding ? &surrounding->material : nullptr;
        const Value source = brightness == Brightness::Dark && !darkValue.isNil() ? darkValue : themeValue;
        next = UiTheme::from(parseTheme(source, brightness, base));
    }
    // Changed means the own theme appeared, disappeared or differs in value. Only then are the
    // direct child widgets rebuilt.
    const bool changed = bool(next) != bool(m_ownTheme) || (next && *next != *m_ownTheme);
    m_ownTheme = next;
    if (changed && m_view) {
        // Descendants draw with the theme: re-run them.
        const auto kids = findChildren<ControlWidget *>(Qt::FindDirectChildrenOnly);
        for (ControlWidget *kid : kids)
            kid->rebuild();
    }
}

// The parent widget's direction is inherited. A boolean "rtl" on the control overrides it, and a
// View without one takes its parent control's "rtl".
void ControlWidget::applyDirection()
{
    bool rtl = m_parentWidget && m_parentWidget->isRtl();
    const Value own = m_control->get("rtl");
    if (own.isBool()) {
        rtl = own.toBool();
    } else if (m_control->type() == QLatin1String("View")) {
        if (const ControlPtr page = m_control->parent())
            rtl = page->get("rtl").toBool();
    }
    // An unchanged direction does nothing. A change rebuilds the direct child widgets only once a
    // view exists.
    if (rtl == m_rtl)
        return;
    m_rtl = rtl;
    if (m_view) {
        // Descendants lay out by the direction: re-run them.
        const auto kids = findChildren<ControlWidget *>(Qt::FindDirectChildrenOnly);
        for (ControlWidget *kid : kids)
            kid->rebuild();
    }
}

void ControlWidget::showError(const QString &title, const QString &description)
{
    // The description, when given, goes on its own line after the title.
    m_errorText = description.isEmpty() ? title : title + QLatin1Char('\n') + description;
    // The error leaf is created once and updated on later errors.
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

// The previous content is hidden, not deleted; the layout children become just the new content, or
// none.
void ControlWidget::setContent(LayoutItem *content)
{
    if (content == m_content)
        return;
    if (m_content)
        m_content->setVisible(false);
    m_content = content;
    if (content)
        content->setVisible(true);
    setLayoutChildren(content ? QList<LayoutItem *>{content} : QList<LayoutItem *>{});
}

void ControlWidget::applyDecorations(bool allowAnimation)
{
    const Control &c = *m_control;
    const ControlView::Decorations kind = m_view->decorations();
    // The early path is taken when the view takes no decorations, or when none is set now and none
    // was kept from before and the view has no implicit animation. A content item that had
    // decorations applied before is reset to plain opacity, rotation and scale.
    if (kind == ControlView::Decorations::None || (!m_decor && !m_view->implicitAnimation() && !hasDecorations(c))) {
        // Nothing to apply and nothing applied before: the usual case, decided in one pass.
        m_decor.reset();
        parentData = {};
        if (m_content && m_applied) {
            m_content->setOpacity(1);
            m_content->setRotation(0);
            m_content->setScale(1);
        }
        m_applied = true;
        updateTooltip({});
        updateBadge({});
        return;
    }
    auto d = std::make_unique<Decor>();
    const Value skip = c.internals()["skip_properties"];
    QList<QByteArray> own = m_view->ownProperties();
    // A property named in the internal "skip_properties" list, or one the view handles itself, is
    // not read as a decoration.
    auto skipped = [&](const char *name) { return listHas(skip, name) || own.contains(QByteArray(name)); };

    d->full = kind == ControlView::Decorations::Layout;
    d->opacity = ui::number(c.get("opacity"));
    d->animOpacity = ui::animation(c.get("animate_opacity"));
    if (!skipped("tooltip"))
        d->tooltip = c.get("tooltip");
    d->rtl = c.get("rtl").toBool();

    // Expansion, honoured only under a parent that hosts expanded children.
    const ControlPtr parent = c.parent();
    // A boolean gives a factor of 1 or 0, and an int is used as it is. Only a positive factor
    // under a hosting parent sets flex; for example expand true under a Row gives flex 1, while
    // expand 3 under a Stack is ignored.
    const Value expand = c.get("expand");
    int factor = -1;
    if (expand.isBool())
        factor = expand.toBool() ? 1 : 0;
    else if (expand.isInt())
        factor = int(expand.toInt());
    if (factor > 0 && hostsExpanded(parent)) {
        d->parentData.flex = factor;
        d->parentData.flexLoose = c.get("expand_loose").toBool();
    }

    bool positionedError = false;
    if (d->full) {
        // Width and height are read only when neither is skipped.
        if (!skipped("width") && !skipped("height")) {
            d->width = ui::number(c.get("width"));
            d->height = ui::number(c.get("height"));
        }
        d->animSize = ui::animation(c.get("animate_size"));
        const Value rotate = c.get("rotate");
        if (rotate.isNumber()) {
            d->rotation = rotate.toDouble();
        } else if (rotate.isMap()) {
            d->rotation = rotate["angle"].toDouble();
            // The map form gives an angle and an alignment; the origin defaults to (0, 0), the
            // center.
            d->rotationOrigin = ui::alignment(rotate["alignment"]).value_or(LayoutAlignment{0, 0});
        }
        d->animRotation = ui::animation(c.get("animate_rotation"));
        const Value scale = c.get("scale");
        if (scale.isNumber()) {
            d->scale = scale.toDouble();
        } else if (scale.isMap()) {
            // A map without a numeric "scale" scales by 1.0.
            d->scale = scale["scale"].isNumber() ? scale["scale"].toDouble() : 1.0;
            d->scaleOrigin = ui::alignment(scale["alignment"]).value_or(LayoutAlignment{0, 0});
        }
        d->animScale = ui::animation(c.get("animate_scale"));
        const Value offset = c.get("offset");
        // A map {x, y} or a list of at least two numbers; performLayout treats both values as
        // fractions of the content's size.
        if (offset.isMap())
            d->offset = {offset["x"].toDouble(), offset["y"].toDouble()};
        else if (offset.isList() && offset.list().size() >= 2)
            d->offset = {offset.list()[0].toDouble(), offset.list()[1].toDouble()};
        d->animOffset = ui::animation(c.get("animate_offset"));
        d->aspectRatio = ui::number(c.get("aspect_ratio"));
        d->align = ui::alignment(c.get("align"));
        d->animAlign = ui::animation(c.get("animate_align"));
        if (!skipped("margin"))
            d->margin = ui::insets(c.get("margin"));
        d->animMargin = ui::animation(c.get("animate_margin"));
        d->parentData.left = ui::number(c.get("left"));
        d->parentData.top = ui::number(c.get("top"));
        d->parentData.right = ui::number(c.get("right"));
        d->parentData.bottom = ui::number(c.get("bottom"));
        d->animPosition = ui::animation(c.get("animate_position"));
        // Any positioned edge or animate_position needs a hosting parent, or the control shows an
        // error. animate_position with no edges pins left and top to 0 so the position has values
        // to animate between.
        if (d->parentData.isPositioned() || d->animPosition) {
            if (!hostsPositioned(parent))
                positionedError = true;
            else if (d->animPosition && !d->parentData.isPositioned())
                d->parentData.left = d->parentData.top = 0.0;
        }
        if (!skipped("badge"))
            d->badge = c.get("badge");
    }

    // showError replaces the content and clears the decorations, so nothing below runs for this
    // build.
    if (positionedError) {
        showError(QStringLiteral("Error displaying ") + c.type(), QString::fromUtf8(kPositionedError));
        return;
    }

    // Scalar transforms on the content item; animated ones through property animations.
    LayoutItem *content = m_content;
    const qreal opacityTo = d->opacity.value_or(1.0);
    // Opacity animates only after a first application, so the initial build sets it directly.
    if (d->animOpacity && allowAnimation && m_applied)
        animateScalar("opacity", opacityTo, d->animOpacity->durationMs, d->animOpacity->curve, "opacity");
    else
        content->setOpacity(opacityTo);
    // Radians to degrees; for example π/2 gives 90.
    const qreal degrees = d->rotation.value_or(0) * 180.0 / M_PI;
    const qreal scaleTo = d->scale.value_or(1.0);
    // When both are set, the rotation's origin is used for the scale too.
    if (d->rotation)
        content->setTransformOrigin(originFor(d->rotationOrigin));
    else if (d->scale)
        content->setTransformOrigin(originFor(d->scaleOrigin));
    // Rotation and scale animate only when their value actually changes.
    if (d->animRotation && allowAnimation && m_applied && content->rotation() != degrees)
        animateScalar("rotation", degrees, d->animRotation->durationMs, d->animRotation->curve, "rotation");
    else
        content->setRotation(degrees);
    if (d->animScale && allowAnimation && m_applied && content->scale() != scaleTo)
        animateScalar("scale", scaleTo, d->animScale->durationMs, d->animScale->curve, "scale");
    else
        content->setScale(scaleTo);

    // Layout parts: animate from where they are now when an animation is asked for.
    std::optional<ui::Animation> layoutAnim;
    QStringList ended;
    // Each layout part that differs from the previous record and has an animation takes part. The
    // longest such animation drives the one shared transition, and the names of the parts collect
    // for the "animation_end" event.
    if (m_applied && allowAnimation) {
        const Decor none;
        const Decor &o = m_decor ? *m_decor : none;
        auto consider = [&](bool changed, const std::optional<ui::Animation> &a, const char *name) {
            if (changed && a) {
                if (!layoutAnim || a->durationMs > layoutAnim->durationMs)
                    layoutAnim = a;
                if (name)
                    ended << QString::fromLatin1(name);
            }
        };
        // A view's own implicit animation ("animate" of a container) covers its size, margin and
        // alignment when no step-specific one is set, and reports under the view's name.
        const auto own = m_view->implicitAnimation();
        const char *ownName = own ? m_view->implicitAnimationName() : nullptr;
        // With animate_size set no name is added for a size change. The view's implicit animation
        // reports under the view's own name.
        consider(o.width != d->width || o.height != d->height, d->animSize ? d->animSize : own,
                 d->animSize ? nullptr : ownName);
        consider(o.offset != d->offset, d->animOffset, "offset");
        consider(o.align != d->align, d->animAlign ? d->animAlign : own, d->animAlign ? "align" : ownName);
        consider(o.margin != d->margin, d->animMargin ? d->animMargin : own, d->animMargin ? "margin" : ownName);
        // Duplicates are removed so a shared implicit name is reported once; "position" is added
        // after that step.
        ended.removeDuplicates();
        consider(o.parentData.left != d->parentData.left || o.parentData.top != d->parentData.top
                     || o.parentData.right != d->parentData.right || o.parentData.bottom != d->parentData.bottom,
                 d->animPosition, "position");
    }
    if (layoutAnim && layoutAnim->durationMs > 0) {
        const Decor previous = m_decor ? *m_decor : Decor();
        // The transition starts from what is on screen. If a previous transition is still under
        // way, its blend at the current progress becomes the new start; otherwise the last record
        // is used.
        const Decor current = m_decorFrom && m_layoutProgress < 1 ? m_decorFrom->interpolated(previous, m_layoutProgress)
                                                                   : previous;
        m_decorFrom = std::make_unique<Decor>(current);
        if (!m_layoutAnim) {
            // One 0-to-1 animation is created per widget. Each step stores the progress, blends
            // the parent data and marks this widget and its parent layout item dirty.
            m_layoutAnim = new QVariantAnimation(this);
            m_layoutAnim->setStartValue(0.0);
            m_layoutAnim->setEndValue(1.0);
            connect(m_layoutAnim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
                m_layoutProgress = v.toDouble();
                if (m_decorFrom && m_decor)
                    parentData = m_decorFrom->interpolated(*m_decor, m_layoutProgress).parentData;
                markNeedsLayout();
                if (auto *p = qobject_cast<LayoutItem *>(parentItem()))
                    p->markNeedsLayout();
            });
        }
        m_layoutAnim->stop();
        // The previous transition's finished handler is removed, so only this transition's names
        // are reported.
        disconnect(m_layoutAnim, &QVariantAnimation::finished, this, nullptr);
        const QStringList names = ended;
        connect(m_layoutAnim, &QVariantAnimation::finished, this, [this, names] {
            m_layoutProgress = 1;
            for (const QString &n : names)
                m_control->triggerEvent(QStringLiteral("animation_end"), n);
        });
        m_layoutProgress = 0;
        m_layoutAnim->setDuration(layoutAnim->durationMs);
        m_layoutAnim->setEasingCurve(layoutAnim->curve);
        m_layoutAnim->start();
    } else if (m_layoutAnim && m_layoutAnim->state() == QAbstractAnimation::Running && !layoutAnim) {
        // Nothing animated changed: the running transition goes on towards the new values.
    } else {
        // With no transition the progress is 1, so performLayout uses the record as it is.
        m_layoutProgress = 1;
    }

    const ParentData oldParentData = parentData;
    // While a transition runs, the parent data is the blend at the current progress.
    parentData = m_layoutProgress < 1 && m_decorFrom ? m_decorFrom->interpolated(*d, m_layoutProgress).parentData
                                                     : d->parentData;
    const Value tooltip = d->tooltip, badge = d->badge;
    // Most controls carry no decoration: keep no record for them (memory per shown control).
    if (d->isIdentity() && !(m_layoutAnim && m_layoutAnim->state() == QAbstractAnimation::Running))
        m_decor.reset();
    else
        m_decor = std::move(d);
    m_applied = true;
    updateTooltip(tooltip);
    updateBadge(badge);
    // The parent is asked to lay out again only when the parent data differs.
    if (!(oldParentData == parentData)) {
        if (auto *p = qobject_cast<LayoutItem *>(parentItem()))
            p->markNeedsLayout();
    }
}

// Keeps one property animation per property name. An animation whose target is not the current
// content item is deleted and made again. It runs from the item's current value to the target; a
// target already reached, with no animation running, starts nothing.
void ControlWidget::animateScalar(const QByteArray &property, qreal to, int durationMs, const QEasingCurve &curve,
                                  const char *endName)
{
    QPropertyAnimation *&anim = m_animations[property];
    if (anim && anim->targetObject() != m_content) {
        delete anim;
        anim = nullptr;
    }
    const qreal from = m_content->property(property.constData()).toDouble();
    if (qFuzzyCompare(from, to) && !(anim && anim->state() == QAbstractAnimation::Running))
        return;
    if (!anim) {
        anim = new QPropertyAnimation(m_content, property, this);
        const QString name = QString::fromLatin1(endName);
        // Every finish of this animation raises "animation_end" with endName.
        connect(anim, &QPropertyAnimation::finished, this,
                [this, name] { m_control->triggerEvent(QStringLiteral("animation_end"), name); });
    }
    anim->stop();
    anim->setStartValue(from);
    anim->setEndValue(to);
    anim->setDuration(durationMs);
    anim->setEasingCurve(curve);
    anim->start();
}

void ControlWidget::updateTooltip(const Value &tooltip)
{
    const bool dark = theme().brightness == Brightness::Dark;
    const ColorScheme &scheme = theme().scheme;
    // Defaults: 800 ms delay, timeout -1, a dark grey bubble with white text in light themes and a
    // white bubble with black text in dark themes, radius 4.
    QVariantMap props{{"delay", 800},
                      {"timeout", -1},
                      {"color", dark ? QColor(Qt::white) : QColor(0x61, 0x61, 0x61)},
                      {"radius", 4.0},
                      {"textColor", dark ? QColor(Qt::black) : QColor(Qt::white)}};
    QString message;
    if (tooltip.isString()) {
        message = tooltip.toString();
    } else if (tooltip.isMap()) {
        message = tooltip["message"].toString();
        // A map leaves the wait to the toolkit unless it gives one.
        props["delay"] = ui::durationMs(tooltip["wait_duration"], 0);
        if (!tooltip["show_duration"].isNil())
            props["timeout"] = ui::durationMs(tooltip["show_duration"], -1);
        if (auto bg = ui::color(tooltip["bgcolor"], &scheme))
            props["color"] = *bg;
        const Value decoration = tooltip["decoration"];
        // decoration.bgcolor is applied after bgcolor, so it wins when both are set.
        if (auto bg = ui::color(decoration["bgcolor"], &scheme))
            props["color"] = *bg;
        if (!decoration["border_radius"].isNil())
            props["radius"] = ui::borderRadius(decoration["border_radius"]);
        if (auto style = parseTextStyle(tooltip["text_style"], &scheme)) {
            QFont base;
            // The tooltip text style is resolved on a 12 px base font.
            base.setPixelSize(12);
            props["textFont"] = style->font(base);
            if (style->color)
                props["textColor"] = *style->color;
        }
        if (!tooltip["padding"].isNil())
            props["padding"] = ui::insets(tooltip["padding"]).left();
        if (tooltip["prefer_below"].isBool())
            props["preferBelow"] = tooltip["prefer_below"].toBool();
        if (auto offset = ui::number(tooltip["vertical_offset"]))
            props["verticalOffset"] = *offset;
        // "center", "right" and "end" set the text alignment; any other value leaves the visual's
        // default.
        const QString align = tooltip["text_align"].toString().toLower();
        if (align == QLatin1String("center"))
            props["textAlignment"] = int(Qt::AlignHCenter);
        else if (align == QLatin1String("right") || align == QLatin1String("end"))
            props["textAlignment"] = int(Qt::AlignRight);
    } else if (!tooltip.isNil()) {
        // Any other non-nil value is shown in its text form.
        message = tooltip.toText();
    }
    // An empty message removes the tooltip area.
    if (message.isEmpty()) {
        delete m_tooltip;
        m_tooltip = nullptr;
        return;
    }
    props["text"] = message;
    if (!m_tooltip) {
        // The tooltip area is created once and then updated prop by prop.
        m_tooltip = m_context->createVisual(QStringLiteral("ToolTipArea"), this, props);
    } else {
        for (auto it = props.begin(); it != props.end(); ++it)
            m_tooltip->setProperty(it.key().toUtf8().constData(), it.value());
    }
}

void ControlWidget::updateBadge(const Value &badge)
{
    if (badge.isNil()) {
        delete m_badge;
        m_badge = nullptr;
        return;
    }
    QVariantMap props;
    const ColorScheme &scheme = theme().scheme;
    // Defaults are the scheme's error colors, a small size of 6 and a large size of 16.
    QColor bg = scheme.error, fg = scheme.onError;
    bool labelVisible = true;
    QString label;
    qreal small = 6, large = 16;
    if (badge.isControl()) {
        const ControlPtr b = badge.control();
        b->setNotifyParent(true);
        // A badge control reads its label, colors and sizes. label_visible false keeps the badge
        // but clears its text.
        label = b->get("label").isString() ? b->getString("label") : QString();
        labelVisible = b->getBool("label_visible", true);
        bg = ui::color(b->get("bgcolor"), &scheme).value_or(bg);
        fg = ui::color(b->get("text_color"), &scheme).value_or(fg);
        small = b->getDouble("small_size", small);
        large = b->getDouble("large_size", large);
    } else {
        // Any other value uses its text form as the label.
        label = badge.toText();
    }
    props = {{"text", labelVisible ? label : QString()},
             {"color", bg},
             {"textColor", fg},
             {"smallSize", small},
             {"largeSize", large}};
    if (!m_badge) {
        m_badge = m_context->createVisual(QStringLiteral("Badge"), this, props);
        // Z 2 puts the badge above the content.
        m_badge->setZ(2);
    } else {
        for (auto it = props.begin(); it != props.end(); ++it)
            m_badge->setProperty(it.key().toUtf8().constData(), it.value());
    }
}

QSizeF ControlWidget::performLayout(const LayoutConstraints &constraints)
{
    LayoutItem *content = m_content;
    // With no content the widget takes the smallest size the constraints allow.
    if (!content)
        return constraints.smallest();
    // With no record, or a reduced one, the content takes the constraints directly at the origin,
    // and the tooltip covers it.
    if (!m_decor || !m_decor->full) {
        const QSizeF s = content->layout(constraints);
        content->setPosition({0, 0});
        if (m_tooltip) {
            m_tooltip->setPosition({0, 0});
            m_tooltip->setSize(s);
        }
        return s;
    }
    // During a transition the record is blended at the current progress.
    const Decor d = m_decorFrom && m_layoutProgress < 1 ? m_decorFrom->interpolated(*m_decor, m_layoutProgress) : *m_decor;

    // Outermost first: margin, alignment, aspect ratio, size.
    const LayoutConstraints inner = constraints.deflate(d.margin);
    // Alignment loosens the constraints, so the content can be smaller than the box it is placed
    // in.
    LayoutConstraints cc = d.align ? inner.loosen() : inner;
    if (d.aspectRatio && *d.aspectRatio > 0) {
        const qreal ratio = *d.aspectRatio;
        // The width is the bounded maximum width, or else the maximum height times the ratio, or
        // else the minimum width; the height follows and is capped. For example, max width 300
        // with ratio 1.5 gives 300 × 200, and a max height of 150 turns that into 225 × 150.
        qreal w = cc.hasBoundedWidth() ? cc.maxWidth : (cc.hasBoundedHeight() ? cc.maxHeight * ratio : cc.minWidth);
        qreal h = w / ratio;
        if (h > cc.maxHeight) {
            h = cc.maxHeight;
            w = h * ratio;
        }
        cc = LayoutConstraints::tight(cc.constrain({w, h}));
    }
    // An explicit width or height tightens that axis on top of the constraints chosen so far.
    if (d.width || d.height)
        cc = cc.tighten(d.width, d.height);
    const QSizeF cs = content->layout(cc);
    QSizeF box = cs;
    if (d.align) {
        // An aligned box fills each bounded axis of the inner constraints and follows the
        // content's size on an unbounded one.
        box = inner.constrain({inner.hasBoundedWidth() ? inner.maxWidth : cs.width(),
                               inner.hasBoundedHeight() ? inner.maxHeight : cs.height()});
    }
    QPointF pos(d.margin.left(), d.margin.top());
    if (d.align)
        pos += d.align->place(cs, box);
    // The offset is a fraction of the content's size; for example offset (0.5, 0) with content 80
    // wide moves it 40 to the right.
    const QPointF contentPos = pos + QPointF(d.offset.x() * cs.width(), d.offset.y() * cs.height());
    content->setPosition(contentPos);
    if (m_tooltip) {
        m_tooltip->setPosition(contentPos);
        m_tooltip->setSize(cs);
    }
    if (m_badge) {
        const qreal bw = m_badge->implicitWidth(), bh = m_badge->implicitHeight();
        m_badge->setSize({bw, bh});
        // The badge is centered on the content's top-right corner, nudged 2 px inwards on each
        // axis.
        m_badge->setPosition({contentPos.x() + cs.width() - bw / 2 - 2, contentPos.y() - bh / 2 + 2});
    }
    // The reported size is the box plus the margins; the offset and the badge do not change it.
    return {box.width() + d.margin.left() + d.margin.right(), box.height() + d.margin.top() + d.margin.bottom()};
}
