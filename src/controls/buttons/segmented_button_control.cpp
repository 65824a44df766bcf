// The segmented button: segments side by side (or stacked) in one outlined group; one or several
// selected, written back as a list of the segments' values.

#include "controls/buttons/button_support.h"
#include "controls/buttons/buttons_controls.h"
#include "controls/toggles/toggle_support.h"
#include "framework/accessibility.h"
#include "framework/control_widget.h"
#include "framework/ui_props.h"
#include "layout/flex_layout.h"
#include "models/diagnostics.h"
#include "models/errors.h"
#include "props/button_style.h"
#include "props/icons.h"

#include <QHash>

using toggles::withAlpha;

namespace {

// Renders a group of segments laid out in one line (m_line) with a shared outline (m_outline)
// drawn on top. Each build reuses the segment boxes whose control ids are still present and
// deletes the rest. A click is handled by onInput, which computes the next selection from
// m_selected and writes it back; the view only shows the new selection after the next build.
class SegmentedButtonControl : public ItemControlView<BoxLayout> {
public:
    // The outline is stacked above the segments (z 1) and is resized from the item's width and
    // height signals, so it always covers the whole group.
    explicit SegmentedButtonControl(ControlWidget *widget) : ItemControlView(widget)
    {
        m_line = new FlexLayout;
        m_line->setParent(widget);
        // The group's outline, drawn over the segments.
        m_outline = context()->createVisual(QStringLiteral("SegmentLine"), m_item);
        m_outline->setZ(1);
        auto follow = [this] { m_outline->setSize(m_item->size()); };
        QObject::connect(m_item, &QQuickItem::widthChanged, m_outline, follow);
        QObject::connect(m_item, &QQuickItem::heightChanged, m_outline, follow);
    }
    // Each segment's row was parented to its box, so deleting the box is the only per-segment
    // cleanup done here.
    ~SegmentedButtonControl() override
    {
        for (Segment &seg : m_segments)
            delete seg.surface.box;
        delete m_line;
    }

    // Validates the selection against the two flags, works out per-segment colors and states,
    // reuses or creates segment surfaces keyed by control id, fills each row, and then lays out
    // the line, outline and dividers.
    void build() override
    {
        const Control &c = *control();
        VORN_DEBUG(QStringLiteral("SegmentedButton build: %1").arg(c.id()));
        const ColorScheme &s = theme().scheme;
        const QList<ControlPtr> segments = c.children("segments");
        const bool multi = c.getBool("allow_multiple_selection");
        const bool allowEmpty = c.getBool("allow_empty_selection");
        QStringList selected;
        // Only a list-valued "selected" is read; any other value counts as an empty selection.
        for (const Value &v : c.get("selected").isList() ? c.get("selected").list() : ValueList{})
            selected.append(v.toText());
        if (segments.isEmpty())
            throw VornError(QStringLiteral("SegmentedButton.segments must be contain at least one visible segment"));
        // Checked before the single-selection rule, so an empty list without allow_empty_selection
        // reports this message and not the "exactly one" one.
        if (selected.isEmpty() && !allowEmpty)
            throw VornError(QStringLiteral(
                "SegmentedButton.selected must contain at least one value because allow_empty_selection=False"));
        // Example: with both flags false, ["a"] passes, while ["a","b"] throws here.
        if (!multi && selected.size() != 1 && !allowEmpty)
            throw VornError(QStringLiteral(
                "SegmentedButton.selected must contain exactly one value because allow_multiple_selection=False"));
        // Values are counted as given, so values that match no segment still count toward this
        // limit.
        if (multi && selected.size() > segments.size())
            throw VornError(QStringLiteral(
                "The length of SegmentedButton.selected must be less than or equal to the number of visible segments"));
        // Kept so that onInput can compute the next selection from what was last built.
        m_selected = selected;

        ButtonStyleDefaults defaults;
        defaults.foregroundColor = s.primary;
        defaults.backgroundColor = s.surface;
        defaults.overlayColor = withAlpha(s.primary, 0.08);
        defaults.elevation = 1.0;
        defaults.padding = QMarginsF(8, 0, 8, 0);
        const auto style = getButtonStyle(c, &s, defaults);
        const bool vertical = c.getString("direction").toLower() == QLatin1String("vertical");
        const bool showIcon = c.getBool("show_selected_icon", true);
        const bool disabledGroup = c.disabled();

        // Segments keep their surfaces by control id; the contents are children of this view.
        QHash<qint64, Segment> previous;
        // Segments are moved out by id so that a reordered list still reuses each control's own
        // surface; whatever is left in previous afterwards belongs to removed segments.
        for (Segment &seg : m_segments)
            previous.insert(seg.id, std::move(seg));
        m_segments.clear();
        QList<LayoutItem *> items;
        // Set once the first selected segment has asked for its mark. A control used as
        // selected_icon can be placed in only one segment.
        bool markShown = false;
        for (int i = 0; i < segments.size(); ++i) {
            const ControlPtr &segControl = segments[i];
            Segment seg = previous.contains(segControl->id()) ? previous.take(segControl->id()) : makeSegment(segControl->id());
            const QString value = segControl->getString("value");
            // A segment is on when its value appears among the selected values, so two segments
            // with equal values switch on together.
            const bool on = selected.contains(value);
            const bool disabled = disabledGroup || segControl->disabled();
            WidgetStates states;
            if (on)
                states |= WidgetState::Selected;
            if (disabled)
                states |= WidgetState::Disabled;
            QColor bg = on ? s.secondaryContainer : QColor(Qt::transparent);
            QColor fg = on ? s.onSecondaryContainer : s.onSurface;
            QVariantList layers = toggles::stateLayers(fg, fg);
            // Style colors replace the defaults only when the style gives a map for that key,
            // meaning a per-state value. The resolved color then depends on the Selected and
            // Disabled states set just above.
            if (style) {
                if (style->backgroundColor && c.get("style")["bgcolor"].isMap())
                    bg = style->backgroundColor->resolve(states, bg);
                if (style->foregroundColor && c.get("style")["color"].isMap())
                    fg = style->foregroundColor->resolve(states, fg);
                if (style->overlayColor && !c.get("style")["overlay_color"].isNil())
                    layers = toggles::stateColors(style->overlayColor, states, layers);
            }
            // Runs after the style is applied, so disabled colors always win over any style color.
            if (disabled) {
                fg = withAlpha(s.onSurface, 0.38);
                bg = on ? withAlpha(s.onSurface, 0.12) : QColor(Qt::transparent);
            }
            // Check mark (while selected), icon, label.
            const QByteArray slot = QByteArray::number(segControl->id());
            QList<LayoutItem *> kids;
            if (on && showIcon) {
                if (LayoutItem *mark = buildSelectedIcon(slot, fg, !markShown))
                    kids.append(mark);
                // Set even when no mark could be built, so later selected segments still get no
                // control-type mark.
                markShown = true;
            }
            const TextStyle label = buttons::labelStyle(14, 500, fg);
            // When the check mark is shown, the segment's own icon is dropped (replacedByCheck),
            // so the row never shows both.
            if (LayoutItem *icon = segmentIcon(segControl, slot, fg, on && showIcon))
                kids.append(icon);
            if (LayoutItem *text = segmentLabel(segControl, slot, label))
                kids.append(text);
            FlexLayout::Params rp;
            rp.direction = Axis::Horizontal;
            rp.crossAlignment = CrossAxisAlignment::Center;
            rp.mainAlignment = MainAxisAlignment::Center;
            rp.mainSizeMin = true;
            rp.spacing = 8;
            seg.row->setParams(rp);
            seg.row->setLayoutChildren(kids);
            // Corners where segments meet are squared. The first segment only gets the bits for
            // its end side and the last only those for its start side. A middle segment gets all
            // four bits, for example 1|4|2|8 = 15 in a horizontal group.
            const bool first = i == 0, last = i == segments.size() - 1;
            int square = 0;
            if (!first)
                square |= vertical ? (1 | 2) : (1 | 4);
            if (!last)
                square |= vertical ? (4 | 8) : (2 | 8);
            seg.surface.set({{"containerColor", bg},
                             {"overlayColors", layers},
                             {"radius", -1},
                             {"squareCorners", square},
                             {"focusColor", s.secondary},
                             {"on", on},
                             {"checkable", true},
                             {"enabled", !disabled}});
            seg.surface.box->setPadding(QMarginsF(12, 0, 12, 0));
            seg.surface.box->setMinSize({48, 40});
            seg.surface.box->setChild(seg.row);
            seg.value = value;
            seg.id = segControl->id();
            // The last segment has no divider, because its trailing edge is the group's outline.
            seg.divider->setVisible(!last);
            const Value tooltip = segControl->get("tooltip");
            // Multi-select segments read as check boxes and single-select ones as radio buttons.
            // The name falls back to the value when the label is not a string, and the tooltip is
            // left out while the segment is disabled.
            accessibility::describe(seg.surface.look,
                                    {.role = multi ? QAccessible::CheckBox : QAccessible::RadioButton,
                                     .name = segControl->get("label").isString() ? segControl->getString("label") : value,
                                     .description = tooltip.isString() && !disabled ? tooltip.toString() : QString(),
                                     .checkState = on ? Qt::Checked : Qt::Unchecked});
            items.append(seg.surface.box);
            m_segments.append(std::move(seg));
        }
        // Segments whose ids were not taken above are no longer listed, so their boxes are
        // deleted.
        for (Segment &gone : previous)
            delete gone.surface.box;
        // Contents of segments that left.
        QSet<QByteArray> live;
        for (const Segment &seg : std::as_const(m_segments))
            live.insert(QByteArray::number(seg.id));
        // std::exchange stores this build's slots and returns the previous build's slots.
        // Subtracting live leaves the slots of removed segments, whose reconciled icon, label and
        // check children are cleared.
        for (const QByteArray &slot : std::exchange(m_slots, live) - live)
            for (const char *part : {"#icon", "#label", "#check"})
                reconcile(slot + part, {});

        FlexLayout::Params p;
        p.direction = vertical ? Axis::Vertical : Axis::Horizontal;
        p.crossAlignment = CrossAxisAlignment::Stretch;
        // Without explicit padding, the line shrinks to its content along the main axis.
        p.mainSizeMin = !c.has("padding");
        p.rtl = widget()->isRtl();
        m_line->setParams(p);
        m_line->setLayoutChildren(items);
        m_item->setChild(m_line);
        m_item->setPadding(ui::insets(c.get("padding")));
        // A single color is used for the outline and every divider; a disabled group dims it to
        // 12% onSurface.
        const QColor outline = disabledGroup ? withAlpha(s.onSurface, 0.12) : s.outline;
        m_outline->setProperty("cornerRadius", -1);
        m_outline->setProperty("lineColor", outline);
        m_outline->setProperty("lineWidth", 1);
        for (const Segment &seg : std::as_const(m_segments))
            seg.divider->setProperty("color", outline);
        // Runs after every segment has its box, so each divider is re-hooked to its current box.
        layoutDividers(vertical);
    }

private:
    // The per-segment state that survives between builds, keyed by the segment control's id.
    struct Segment {
        qint64 id = 0;
        QString value;
        buttons::Surface surface;
        FlexLayout *row = nullptr;
        QQuickItem *divider = nullptr;
    };

    // Creates a new surface, content row and divider for one segment. The input callback captures
    // the id rather than an index, so a click still finds its segment after the list is reordered.
    Segment makeSegment(qint64 id)
    {
        Segment seg;
        seg.id = id;
        seg.surface = buttons::makeSurface(this, widget(), [this, id](const QString &name, const QVariant &) {
            onInput(id, name);
        });
        seg.row = new FlexLayout;
        seg.row->setParent(seg.surface.box);
        seg.divider = context()->createVisual(QStringLiteral("SegmentLine"), seg.surface.box);
        seg.divider->setZ(1);
        return seg;
    }

    // Places each divider as a 1-pixel line centred on the box's trailing edge, for example at x
    // 99.5 for a 100-wide horizontal box. It re-places the divider on every resize of the box.
    void layoutDividers(bool vertical)
    {
        for (const Segment &seg : std::as_const(m_segments)) {
            QQuickItem *d = seg.divider;
            BoxLayout *box = seg.surface.box;
            auto place = [d, box, vertical] {
                d->setX(vertical ? 0 : box->width() - 0.5);
                d->setY(vertical ? box->height() - 0.5 : 0);
                d->setWidth(vertical ? box->width() : 1);
                d->setHeight(vertical ? 1 : box->height());
            };
            // Earlier place connections are dropped first, so repeated builds do not stack
            // handlers or keep an old orientation.
            QObject::disconnect(box, &QQuickItem::widthChanged, d, nullptr);
            QObject::disconnect(box, &QQuickItem::heightChanged, d, nullptr);
            QObject::connect(box, &QQuickItem::widthChanged, d, place);
            QObject::connect(box, &QQuickItem::heightChanged, d, place);
            place();
        }
    }

    // The mark of a selected segment: the check mark, an icon code of its own, or a control (which
    // can show in one place only: the first selected segment).
    LayoutItem *buildSelectedIcon(const QByteArray &slot, const QColor &color, bool first)
    {
        const Value icon = control()->get("selected_icon");
        if (icon.isControl())
            return first ? buildIconOrWidget("selected_icon", color, 18) : nullptr;
        const auto g = icon.isNil() ? std::optional(toggles::markGlyph(false, "check")) : parseIconData(icon);
        return g ? glyph(slot + "#check", g->text(), g->fontFamily(), color) : nullptr;
    }

    // The slot's reconciled icon control is cleared whenever no control icon is shown, so
    // switching from a control to an icon code or to the check mark removes the old child.
    LayoutItem *segmentIcon(const ControlPtr &seg, const QByteArray &slot, const QColor &color, bool replacedByCheck)
    {
        const Value icon = seg->get("icon");
        if (icon.isControl() && !replacedByCheck)
            return reconcile(slot + "#icon", {Control::unwrapComponent(icon.control())}).value(0);
        reconcile(slot + "#icon", {});
        if (icon.isInt() && !replacedByCheck) {
            const auto g = parseIconData(icon);
            return g ? glyph(slot + "#icon", g->text(), g->fontFamily(), color) : nullptr;
        }
        return nullptr;
    }

    // A control label is reconciled into the slot. A string label becomes a 14 px medium-weight
    // text leaf in the theme font family, if one is set. Any other value shows no label.
    LayoutItem *segmentLabel(const ControlPtr &seg, const QByteArray &slot, const TextStyle &style)
    {
        const Value label = seg->get("label");
        if (label.isControl())
            return reconcile(slot + "#label", {Control::unwrapComponent(label.control())}).value(0);
        reconcile(slot + "#label", {});
        if (!label.isString())
            return nullptr;
        QFont font;
        font.setPixelSize(14);
        font.setWeight(QFont::Medium);
        if (!theme().fontFamily.isEmpty())
            font.setFamily(theme().fontFamily);
        return text(slot + "#label", label.toString(), font, style.color.value_or(Qt::black));
    }

    VisualLeaf *glyph(const QByteArray &key, const QString &t, const QString &family, const QColor &color)
    {
        QFont font(family);
        font.setPixelSize(18);
        return text(key, t, font, color);
    }

    // Text leaves are cached in m_texts by key. The reference into the hash inserts an empty entry
    // on first use; that leaf is then created with a TextView visual, and later calls only update
    // its properties.
    VisualLeaf *text(const QByteArray &key, const QString &t, const QFont &font, const QColor &color)
    {
        VisualLeaf *&leaf = m_texts[key];
        const QVariantMap props{{"text", t}, {"font", font}, {"color", color}, {"wrapMode", 0}};
        if (!leaf) {
            leaf = new VisualLeaf;
            leaf->setParent(widget());
            leaf->setVisual(context()->createVisual(QStringLiteral("TextView"), leaf, props));
        } else {
            for (auto it = props.cbegin(); it != props.cend(); ++it)
                leaf->visual()->setProperty(it.key().toLatin1().constData(), it.value());
        }
        return leaf;
    }

    // Only "click" inputs on an enabled group count. For example, with m_selected ["a"] and empty
    // selection not allowed, clicking "a" does nothing. Clicking "b" gives ["b"] for single select
    // or ["a","b"] for multi select.
    void onInput(qint64 id, const QString &name)
    {
        Control &c = *control();
        if (name != QLatin1String("click") || c.disabled())
            return;
        const auto it = std::find_if(m_segments.cbegin(), m_segments.cend(), [id](const Segment &s) { return s.id == id; });
        if (it == m_segments.cend())
            return;
        const bool multi = c.getBool("allow_multiple_selection");
        QStringList next = m_selected;
        if (next.contains(it->value)) {
            if (next.size() == 1 && !c.getBool("allow_empty_selection"))
                return; // the last selected segment stays
            next.removeAll(it->value);
        } else if (multi) {
            next.append(it->value);
        } else {
            next = {it->value};
        }
        ValueList list;
        for (const QString &v : std::as_const(next))
            list.append(v);
        // Writes the new list into "selected" and fires "change" with the same list; m_selected
        // itself is refreshed by the next build.
        toggles::writeBack(c, {{"selected", list}}, QStringLiteral("change"), list);
    }

    FlexLayout *m_line;
    QQuickItem *m_outline;
    QList<Segment> m_segments;
    // The slot keys of the last build, used to find the segments that have since gone.
    QSet<QByteArray> m_slots;
    QHash<QByteArray, VisualLeaf *> m_texts;
    QStringList m_selected;
};

} // namespace

// Returns a new segmented button view for the given widget, owned by the caller.
std::unique_ptr<ControlView> createSegmentedButtonControl(ControlWidget *widget)
{
    return std::make_unique<SegmentedButtonControl>(widget);
}
