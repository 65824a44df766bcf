// The wrapper's decoration steps: reading them from the control, animating them, the tooltip and
// badge overlays, and laying out the content inside margin, alignment, aspect ratio and size.

#include "framework/decorations.h"
#include "framework/tooltip_look.h"

#include "framework/ui_props.h"
#include "painting/box_decoration_item.h"
#include "props/decoration.h"
#include "props/mouse_cursor.h"
#include "props/text_style.h"

#include <QPropertyAnimation>
#include <QVariantAnimation>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

// The description the error view shows when a control sets "left", "top", "right", "bottom" or
// "animate_position" under a parent that hosts no positioned children; applyDecorations passes it
// to showError under the title "Error displaying " plus the control's type.
const char kPositionedError[] =
    "Control can be positioned absolutely with \"left\", \"top\", \"right\" and \"bottom\" properties "
    "inside Stack control only and page.overlay.";

// Straight-line blend where t = 0 gives a and t = 1 gives b; it serves qreal and QPointF alike,
// e.g. lerp(10.0, 20.0, 0.25) = 12.5.
template <typename T>
T lerp(T a, T b, qreal t)
{
    return a + (b - a) * t;
}

// Blends only when both ends are set; otherwise the target is returned for every t, so a value
// that appears or disappears jumps instead of sliding (a = none, b = 100 gives 100 at t = 0).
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
    // Rows follow y and columns follow x, so the table reads top to bottom and left to right.
    return table[row][col];
}

// Parents that lay out expanded or positioned children. The backend marks them with internal
// flags; the layout types themselves count as well, so a backend that leaves the flags out still
// gets the layout its properties ask for.
bool hostsExpanded(const ControlPtr &parent)
{
    // A control without a parent hosts nothing, so its "expand" is ignored.
    if (!parent)
        return false;
    // The internal flag decides first; the type names only catch parents that carry no flag.
    if (parent->internals()["host_expanded"].toBool())
        return true;
    const QString &t = parent->type();
    return t == QLatin1String("Row") || t == QLatin1String("Column") || t == QLatin1String("View");
}

// The same rule for absolutely positioned children: the "host_positioned" internal flag, else only
// the Stack type qualifies.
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
    // Built once on first call. Keep it in step with what applyDecorations reads: on a widget with
    // no stored record and no implicit animation, a property missing from this list does not get
    // past the fast path.
    static const QList<QByteArray> keys = {
        "opacity", "animate_opacity", "tooltip", "rtl", "width", "height", "animate_size", "rotate",
        "animate_rotation", "scale", "animate_scale", "offset", "animate_offset", "aspect_ratio", "align",
        "animate_align", "margin", "animate_margin", "left", "top", "right", "bottom", "animate_position",
        "badge", "expand", "expand_loose"};
    // Nil values and non-string keys are passed over, so a property set to nil counts as absent;
    // the scan stops at the first match.
    for (const auto &[k, v] : c.properties()) {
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

// True when the list holds the name as a string entry; entries of other kinds are ignored.
bool listHas(const Value &list, const char *name)
{
    for (const Value &v : list.list()) {
        if (v.isString() && v.utf8() == QByteArrayView(name))
            return true;
    }
    return false;
}

} // namespace

// Starts from a copy of the target, so every field not blended below (opacity, transforms,
// animations, tooltip, badge, flex) takes the new value at once; only size, offset, alignment,
// margin and the four position edges move with t.
ControlWidget::Decor ControlWidget::Decor::interpolated(const Decor &to, qreal t) const
{
    Decor d = to;
    d.width = lerpOpt(width, to.width, t);
    d.height = lerpOpt(height, to.height, t);
    d.offset = lerp(offset, to.offset, t);
    // Alignment blends only when both ends have one; otherwise the target's value, copied above,
    // stands.
    if (align && to.align)
        d.align = LayoutAlignment{lerp(align->x, to.align->x, t), lerp(align->y, to.align->y, t)};
    d.margin = QMarginsF(lerp(margin.left(), to.margin.left(), t), lerp(margin.top(), to.margin.top(), t),
                         lerp(margin.right(), to.margin.right(), t),
                         lerp(margin.bottom(), to.margin.bottom(), t));
    // Edges go through lerpOpt, so an edge that becomes set or unset jumps rather than sliding.
    d.parentData.left = lerpOpt(parentData.left, to.parentData.left, t);
    d.parentData.top = lerpOpt(parentData.top, to.parentData.top, t);
    d.parentData.right = lerpOpt(parentData.right, to.parentData.right, t);
    d.parentData.bottom = lerpOpt(parentData.bottom, to.parentData.bottom, t);
    return d;
}

// Reads the control into a fresh Decor, applies opacity, rotation and scale to the content item,
// starts, continues or ends the layout transition, then stores the record and refreshes the
// tooltip and badge overlays. Animations need both allowAnimation and m_applied, so the first
// application of a widget always sets values directly.
void ControlWidget::applyDecorations(bool allowAnimation)
{
    const Control &c = *m_control;
    const ControlView::Decorations kind = m_view->decorations();
    // The fast path needs a view that takes no decorations, or else no stored record, no implicit
    // animation and none of the listed properties.
    if (kind == ControlView::Decorations::None || (!m_decor && !m_view->implicitAnimation() && !hasDecorations(c))) {
        // Nothing to apply and nothing applied before: the usual case, decided in one pass.
        m_decor.reset();
        // Clears the flex and position data the parent layout reads from this item.
        parentData = {};
        // Only after an earlier application are opacity, rotation and scale put back to their
        // neutral values.
        if (m_content && m_applied) {
            m_content->setOpacity(1);
            m_content->setRotation(0);
            m_content->setScale(1);
        }
        m_applied = true;
        // Nil removes any tooltip and badge overlay.
        updateTooltip({});
        updateBadge({});
        return;
    }
    auto d = std::make_unique<Decor>();
    // A property is left out when the backend names it in "skip_properties" or the view handles it
    // itself (ownProperties), so it is not applied twice.
    const Value skip = c.internals()["skip_properties"];
    QList<QByteArray> own = m_view->ownProperties();
    auto skipped = [&](const char *name) { return listHas(skip, name) || own.contains(QByteArray(name)); };

    // Layout-kind views get every step; the other kind keeps only opacity, tooltip, rtl and
    // expansion, leaving size, transforms, offset, alignment, margin, position and badge unset.
    d->full = kind == ControlView::Decorations::Layout;
    d->opacity = ui::number(c.get("opacity"));
    d->animOpacity = ui::animation(c.get("animate_opacity"));
    if (!skipped("tooltip"))
        d->tooltip = c.get("tooltip");
    d->rtl = c.get("rtl").toBool();

    // Expansion, honoured only under a parent that hosts expanded children.
    const ControlPtr parent = c.parent();
    // true maps to 1, false to 0 and an integer is the factor itself; anything else leaves -1.
    // Only a positive factor under a hosting parent sets flex: "expand": 3 in a Row gives flex 3,
    // while "expand": 0, or any value under a plain Stack, gives none.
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
        // Width and height travel together: skipping either leaves both unset.
        if (!skipped("width") && !skipped("height")) {
            d->width = ui::number(c.get("width"));
            d->height = ui::number(c.get("height"));
        }
        d->animSize = ui::animation(c.get("animate_size"));
        // "rotate" is a number of radians or a map of "angle" and "alignment"; a missing alignment
        // means (0, 0), which originFor turns into Center.
        const Value rotate = c.get("rotate");
        if (rotate.isNumber()) {
            d->rotation = rotate.toDouble();
        } else if (rotate.isMap()) {
            d->rotation = rotate["angle"].toDouble();
            d->rotationOrigin = ui::alignment(rotate["alignment"]).value_or(LayoutAlignment{0, 0});
        }
        d->animRotation = ui::animation(c.get("animate_rotation"));
        const Value scale = c.get("scale");
        if (scale.isNumber()) {
            d->scale = scale.toDouble();
        } else if (scale.isMap()) {
            // A map without a numeric "scale" scales by 1, so only its origin takes effect.
            d->scale = scale["scale"].isNumber() ? scale["scale"].toDouble() : 1.0;
            d->scaleOrigin = ui::alignment(scale["alignment"]).value_or(LayoutAlignment{0, 0});
        }
        d->animScale = ui::animation(c.get("animate_scale"));
        // Accepts {x, y} or a list of at least two numbers; performLayout reads it as a fraction
        // of the content size.
        const Value offset = c.get("offset");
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
        // Any edge, or "animate_position" alone, needs a parent that hosts positioned children,
        // else the error view replaces the control. With "animate_position" but no edges, left and
        // top become 0 so there is a position to animate between.
        if (d->parentData.isPositioned() || d->animPosition) {
            if (!hostsPositioned(parent))
                positionedError = true;
            else if (d->animPosition && !d->parentData.isPositioned())
                d->parentData.left = d->parentData.top = 0.0;
        }
        if (!skipped("badge"))
            d->badge = c.get("badge");
    }

    // Returns before anything is applied, so m_decor and m_applied keep their earlier values.
    if (positionedError) {
        showError(QStringLiteral("Error displaying ") + c.type(), QString::fromUtf8(kPositionedError));
        return;
    }

    // Scalar transforms on the content item; animated ones through property animations.
    LayoutItem *content = m_content;
    // animateScalar returns without work when the item is already at the target and idle.
    const qreal opacityTo = d->opacity.value_or(1.0);
    if (d->animOpacity && allowAnimation && m_applied)
        animateScalar("opacity", opacityTo, d->animOpacity->durationMs, d->animOpacity->curve, "opacity");
    else
        content->setOpacity(opacityTo);
    // Stored in radians, QQuickItem takes degrees: pi/2 becomes 90.
    const qreal degrees = d->rotation.value_or(0) * 180.0 / M_PI;
    const qreal scaleTo = d->scale.value_or(1.0);
    // One origin serves both transforms; when rotation and scale are both set, the rotation's
    // alignment is used.
    if (d->rotation)
        content->setTransformOrigin(originFor(d->rotationOrigin));
    else if (d->scale)
        content->setTransformOrigin(originFor(d->scaleOrigin));
    // Rotation and scale only animate when the item's current value differs from the target.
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
    // Compares each layout part with the stored record (a default Decor when there is none) and
    // picks one animation for all changed parts; the names in ended each get an "animation_end"
    // event when it finishes.
    if (m_applied && allowAnimation) {
        const Decor none;
        const Decor &o = m_decor ? *m_decor : none;
        auto consider = [&](bool changed, const std::optional<ui::Animation> &a, const char *name) {
            if (changed && a) {
                // The longest duration wins: size changing at 300 ms and margin at 500 ms both run
                // over 500 ms with the margin's curve.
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
        // Without "animate_size" the view's implicit animation covers size and the end event uses
        // the view's name; with "animate_size" the size change reports no end event.
        consider(o.width != d->width || o.height != d->height, d->animSize ? d->animSize : own,
                 d->animSize ? nullptr : ownName);
        consider(o.offset != d->offset, d->animOffset, "offset");
        consider(o.align != d->align, d->animAlign ? d->animAlign : own, d->animAlign ? "align" : ownName);
        consider(o.margin != d->margin, d->animMargin ? d->animMargin : own, d->animMargin ? "margin" : ownName);
        // Drops repeats, such as the view's name reported by size, alignment and margin together.
        ended.removeDuplicates();
        consider(o.parentData.left != d->parentData.left || o.parentData.top != d->parentData.top
                     || o.parentData.right != d->parentData.right || o.parentData.bottom != d->parentData.bottom,
                 d->animPosition, "position");
    }
    // A zero duration counts as no animation. When a transition is still under way, the new one
    // starts from where it has got to, so a change mid-flight does not jump back.
    if (layoutAnim && layoutAnim->durationMs > 0) {
        const Decor previous = m_decor ? *m_decor : Decor();
        const Decor current = m_decorFrom && m_layoutProgress < 1 ? m_decorFrom->interpolated(previous, m_layoutProgress)
                                                                   : previous;
        m_decorFrom = std::make_unique<Decor>(current);
        // Created once and kept. Each tick stores the progress, re-blends the parent data from
        // m_decorFrom towards the latest m_decor, and asks this item and its layout parent to lay
        // out again.
        if (!m_layoutAnim) {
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
        // Replaces the previous finished handler, so only this run's names get events; stop() does
        // not emit finished, so an interrupted run reports nothing.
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
        // No transition: the new values take effect immediately.
        m_layoutProgress = 1;
    }

    // Kept to tell whether the parent must lay out again.
    const ParentData oldParentData = parentData;
    // During a transition the parent reads blended flex and edges; otherwise the target's
    // directly.
    parentData = m_layoutProgress < 1 && m_decorFrom ? m_decorFrom->interpolated(*d, m_layoutProgress).parentData
                                                     : d->parentData;
    // Copied out because d may be moved into m_decor just below.
    const Value tooltip = d->tooltip, badge = d->badge;
    // Most controls carry no decoration: keep no record for them (memory per shown control).
    if (d->isIdentity() && !(m_layoutAnim && m_layoutAnim->state() == QAbstractAnimation::Running))
        m_decor.reset();
    else
        m_decor = std::move(d);
    m_applied = true;
    updateTooltip(tooltip);
    updateBadge(badge);
    // Only a change in what the parent reads marks it for layout.
    if (!(oldParentData == parentData)) {
        if (auto *p = qobject_cast<LayoutItem *>(parentItem()))
            p->markNeedsLayout();
    }
}

// One reusable animation per property name, running from the item's current value to the target;
// on completion it sends "animation_end" with endName to the control.
void ControlWidget::animateScalar(const QByteArray &property, qreal to, int durationMs, const QEasingCurve &curve,
                                  const char *endName)
{
    QPropertyAnimation *&anim = m_animations[property];
    // An animation still bound to an earlier content item is deleted, and a new one is made for
    // the current item.
    if (anim && anim->targetObject() != m_content) {
        delete anim;
        anim = nullptr;
    }
    const qreal from = m_content->property(property.constData()).toDouble();
    // A running animation is restarted from the current value, so it ends at the new target.
    if (qFuzzyCompare(from, to) && !(anim && anim->state() == QAbstractAnimation::Running))
        return;
    if (!anim) {
        // Parented to this widget; the finished handler is connected once, when the animation is
        // created.
        anim = new QPropertyAnimation(m_content, property, this);
        const QString name = QString::fromLatin1(endName);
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

// Builds the properties of the ToolTipArea visual; an empty map means no tooltip. A string is the
// message with default look, a map may override each part, and any other non-nil value shows its
// text form.
QVariantMap tooltipLook(const Value &tooltip, const Control &control, const UiTheme &theme)
{
    const bool dark = theme.brightness == Brightness::Dark;
    const ColorScheme &scheme = theme.scheme;
    // The bubble: a rounded box of radius 4, grey 700 (white when dark), which the parts of a
    // "decoration" replace one by one.
    BoxPaint bubble;
    bubble.decoration.color = dark ? QColor(Qt::white) : QColor(0x61, 0x61, 0x61);
    bubble.decoration.borderRadius = BorderRadius::circular(4);
    // Defaults: 800 ms delay, timeout -1, white text on light themes and black on dark.
    QVariantMap props{{"delay", 800}, {"timeout", -1}, {"textColor", dark ? QColor(Qt::black) : QColor(Qt::white)}};
    QString message;
    if (tooltip.isString()) {
        message = tooltip.toString();
    } else if (tooltip.isMap()) {
        message = tooltip["message"].toString();
        // A map leaves the wait to the toolkit unless it gives one.
        props["delay"] = ui::durationMs(tooltip["wait_duration"], 0);
        if (!tooltip["show_duration"].isNil())
            props["timeout"] = ui::durationMs(tooltip["show_duration"], -1);
        if (!tooltip["exit_duration"].isNil())
            props["exitDelay"] = ui::durationMs(tooltip["exit_duration"], 100);
        if (auto bg = ui::color(tooltip["bgcolor"], &scheme))
            bubble.decoration.color = *bg;
        // Each part the decoration sets replaces the bubble's; unset parts keep the default colour
        // and radius 4. A circle shape drops the radius.
        if (const auto d = parseBoxDecoration(tooltip["decoration"], decorationContext(control, &scheme))) {
            BoxDecoration &b = bubble.decoration;
            if (d->color)
                b.color = d->color;
            if (d->gradient)
                b.gradient = d->gradient;
            if (d->image)
                b.image = d->image;
            if (d->border)
                b.border = d->border;
            if (d->borderRadius)
                b.borderRadius = d->borderRadius;
            if (!d->shadows.isEmpty())
                b.shadows = d->shadows;
            if (d->blendMode)
                b.blendMode = d->blendMode;
            if (d->shape == BoxShape::Circle) {
                b.shape = BoxShape::Circle;
                b.borderRadius.reset();
            }
        }
        // Fonts resolve against a 12 px base, so a style giving only a weight still has a size.
        if (auto style = parseTextStyle(tooltip["text_style"], &scheme)) {
            QFont base;
            base.setPixelSize(12);
            props["textFont"] = style->font(base);
            if (style->color)
                props["textColor"] = *style->color;
        }
        if (const auto padding = parseEdgeInsets(tooltip["padding"])) {
            props["leftPadding"] = padding->left();
            props["topPadding"] = padding->top();
            props["rightPadding"] = padding->right();
            props["bottomPadding"] = padding->bottom();
        }
        if (const auto margin = parseEdgeInsets(tooltip["margin"])) {
            props["leftMargin"] = margin->left();
            props["topMargin"] = margin->top();
            props["rightMargin"] = margin->right();
            props["bottomMargin"] = margin->bottom();
        }
        if (const auto size = parseBoxConstraints(tooltip["size_constraints"])) {
            props["minWidth"] = size->minWidth;
            props["maxWidth"] = size->maxWidth;
            props["minHeight"] = size->minHeight;
            props["maxHeight"] = size->maxHeight;
        }
        // Any mode other than manual or tap maps to "longpress".
        if (const auto mode = parseTooltipTriggerMode(tooltip["trigger_mode"])) {
            props["triggerMode"] = *mode == TooltipTriggerMode::Manual ? u"manual"_s
                                   : *mode == TooltipTriggerMode::Tap  ? u"tap"_s
                                                                       : u"longpress"_s;
        }
        if (const auto cursor = parseMouseCursor(tooltip["mouse_cursor"]))
            props["cursorShape"] = int(*cursor);
        if (tooltip["prefer_below"].isBool())
            props["preferBelow"] = tooltip["prefer_below"].toBool();
        if (auto offset = ui::number(tooltip["vertical_offset"]))
            props["verticalOffset"] = *offset;
        // Compared in lower case: "center" centres, "right" or "end" aligns right, other values
        // set nothing.
        const QString align = tooltip["text_align"].toString().toLower();
        if (align == QLatin1String("center"))
            props["textAlignment"] = int(Qt::AlignHCenter);
        else if (align == QLatin1String("right") || align == QLatin1String("end"))
            props["textAlignment"] = int(Qt::AlignRight);
    } else if (!tooltip.isNil()) {
        message = tooltip.toText();
    }
    // A missing or empty message removes the tooltip even when other parts are given.
    if (message.isEmpty())
        return {};
    props["text"] = message;
    props["paint"] = QVariant::fromValue(bubble);
    return props;
}

// Creates the overlay on first use, updates it in place afterwards and deletes it when the look is
// empty. Keys absent from a new map, such as "exitDelay", keep their last value on an existing
// overlay.
void ControlWidget::updateTooltip(const Value &tooltip)
{
    const QVariantMap props = tooltipLook(tooltip, *m_control, theme());
    if (props.isEmpty()) {
        delete m_tooltip;
        m_tooltip = nullptr;
        return;
    }
    if (!m_tooltip) {
        m_tooltip = m_context->createVisual(QStringLiteral("ToolTipArea"), this, props);
    } else {
        for (auto it = props.begin(); it != props.end(); ++it)
            m_tooltip->setProperty(it.key().toUtf8().constData(), it.value());
    }
}

void ControlWidget::updateBadge(const Value &badge)
{
    // Nil removes the badge overlay.
    if (badge.isNil()) {
        delete m_badge;
        m_badge = nullptr;
        return;
    }
    QVariantMap props;
    const ColorScheme &scheme = theme().scheme;
    // Defaults: the theme's error colours, small size 6 and large size 16; a Badge control may
    // override each, any other value only gives the label text.
    QColor bg = scheme.error, fg = scheme.onError;
    bool labelVisible = true;
    QString label;
    qreal small = 6, large = 16;
    if (badge.isControl()) {
        const ControlPtr b = badge.control();
        b->setNotifyParent(true);
        // A non-string label gives an empty label.
        label = b->get("label").isString() ? b->getString("label") : QString();
        labelVisible = b->getBool("label_visible", true);
        bg = ui::color(b->get("bgcolor"), &scheme).value_or(bg);
        fg = ui::color(b->get("text_color"), &scheme).value_or(fg);
        small = b->getDouble("small_size", small);
        large = b->getDouble("large_size", large);
    } else {
        label = badge.toText();
    }
    props = {{"text", labelVisible ? label : QString()},
             {"color", bg},
             {"textColor", fg},
             {"smallSize", small},
             {"largeSize", large}};
    if (!m_badge) {
        m_badge = m_context->createVisual(QStringLiteral("Badge"), this, props);
        // z 2 draws the badge above siblings of lower z.
        m_badge->setZ(2);
    } else {
        for (auto it = props.begin(); it != props.end(); ++it)
            m_badge->setProperty(it.key().toUtf8().constData(), it.value());
    }
}

// Without a full record the constraints pass straight to the content, which sits at the origin
// with the tooltip covering it; with no content the smallest allowed size is returned.
QSizeF ControlWidget::performLayout(const LayoutConstraints &constraints)
{
    LayoutItem *content = m_content;
    if (!content)
        return constraints.smallest();
    if (!m_decor || !m_decor->full) {
        const QSizeF s = content->layout(constraints);
        content->setPosition({0, 0});
        if (m_tooltip) {
            m_tooltip->setPosition({0, 0});
            m_tooltip->setSize(s);
        }
        return s;
    }
    // Mid-transition the layout uses the blended record.
    const Decor d = m_decorFrom && m_layoutProgress < 1 ? m_decorFrom->interpolated(*m_decor, m_layoutProgress) : *m_decor;

    // Outermost first: margin, alignment, aspect ratio, size.
    const LayoutConstraints inner = constraints.deflate(d.margin);
    // Alignment loosens the constraints so the content can be smaller than the box it is placed
    // in.
    LayoutConstraints cc = d.align ? inner.loosen() : inner;
    if (d.aspectRatio && *d.aspectRatio > 0) {
        const qreal ratio = *d.aspectRatio;
        // Example: bounded max width 200 with ratio 2 gives 200 × 100; if max height is 80, h
        // becomes 80 and w 160. With unbounded width and max height 50, w = 100.
        qreal w = cc.hasBoundedWidth() ? cc.maxWidth : (cc.hasBoundedHeight() ? cc.maxHeight * ratio : cc.minWidth);
        qreal h = w / ratio;
        if (h > cc.maxHeight) {
            h = cc.maxHeight;
            w = h * ratio;
        }
        cc = LayoutConstraints::tight(cc.constrain({w, h}));
    }
    // An explicit width or height fixes that axis within the current constraints.
    if (d.width || d.height)
        cc = cc.tighten(d.width, d.height);
    const QSizeF cs = content->layout(cc);
    QSizeF box = cs;
    if (d.align) {
        // With alignment the box fills each bounded axis and takes the content size on an
        // unbounded one, clamped to the inner constraints.
        box = inner.constrain({inner.hasBoundedWidth() ? inner.maxWidth : cs.width(),
                               inner.hasBoundedHeight() ? inner.maxHeight : cs.height()});
    }
    QPointF pos(d.margin.left(), d.margin.top());
    if (d.align)
        pos += d.align->place(cs, box);
    // Offset is a fraction of the content size: (0.5, 0) on content 100 wide moves it 50 right. It
    // moves the content and tooltip but not the size reported.
    const QPointF contentPos = pos + QPointF(d.offset.x() * cs.width(), d.offset.y() * cs.height());
    content->setPosition(contentPos);
    if (m_tooltip) {
        m_tooltip->setPosition(contentPos);
        m_tooltip->setSize(cs);
    }
    if (m_badge) {
        const qreal bw = m_badge->implicitWidth(), bh = m_badge->implicitHeight();
        m_badge->setSize({bw, bh});
        // Puts the badge centre near the content's top-right corner, 2 px inward on each axis:
        // content 100 wide at x 0 with a 16 × 16 badge gives x = 100 - 8 - 2 = 90, y = -8 + 2 =
        // -6.
        m_badge->setPosition({contentPos.x() + cs.width() - bw / 2 - 2, contentPos.y() - bh / 2 + 2});
    }
    // The reported size is the box plus margin; rotation, scale and offset do not count.
    return {box.width() + d.margin.left() + d.margin.right(), box.height() + d.margin.top() + d.margin.bottom()};
}

