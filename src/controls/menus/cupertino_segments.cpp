// The iOS-style segmented controls: "CupertinoSegmentedButton" (a bordered row of segments, the
// selected one filled) and "CupertinoSlidingSegmentedButton" (a thumb that glides over a track).
// The children of "controls" are the segments, keyed by their position; a click, a drag along the
// sliding one, or the arrow keys choose.

#include "controls/menus/menus_support.h"
#include "controls/menus/menus_controls.h"
#include "controls/toggles/toggle_support.h"
#include "framework/accessibility.h"
#include "framework/control_widget.h"
#include "framework/event_relay.h"
#include "framework/spoken_text.h"
#include "framework/ui_props.h"
#include "models/diagnostics.h"
#include "models/errors.h"
#include "props/colors.h"

namespace {

using menus::faded;

// Segments side by side inside the padding over a look: equal widths (the widest segment's, or
// a share of a wider room), or widths in proportion to the segments' own.
class SegmentsLayout : public LayoutItem {
public:
    // Space between this layout's edge and the look; the look is sized to the layout minus this
    // margin, so the segments sit inside both this and inner.
    QMarginsF padding;          // around the look
    QMarginsF inner;            // inside the look, around the segments
    // Added on both sides of each segment's natural width before the widths are shared out, so a
    // 40-wide text with 12 here counts as 64.
    qreal segmentPadding = 12;  // on each side of a segment's content
    qreal minHeight = 28;
    // When true, each segment gets room in proportion to its own padded width; when false, every
    // segment gets the widest one's share.
    bool proportional = false;
    QQuickItem *look = nullptr;
    // Called after every layout pass with one [x, width] pair per segment, x measured from the
    // look's left edge, so the look can draw fills, dividers and the thumb where the segments are.
    std::function<void(const QVariantList &)> onSpans;

protected:
    // Works in two passes. First every child is measured with unbounded width and the row's height
    // room to find its natural width. Then the room left inside the paddings is split by share,
    // and each child is centered in its slot without being laid out again.
    QSizeF performLayout(const LayoutConstraints &c) override
    {
        const QList<LayoutItem *> kids = layoutChildren();
        const int n = int(kids.size());
        const qreal outerH = padding.left() + padding.right() + inner.left() + inner.right();
        const qreal outerV = padding.top() + padding.bottom() + inner.top() + inner.bottom();
        QList<qreal> natural;
        qreal widest = 0, sum = 0, tallest = 0;
        for (LayoutItem *kid : kids) {
            // The height bound is the constraint minus the vertical paddings, floored at zero so a
            // tight parent never gives a negative bound.
            const QSizeF s = kid->layout(LayoutConstraints{0, LayoutConstraints::kInfinity, 0,
                                                           std::max<qreal>(0, c.maxHeight - outerV)});
            const qreal w = s.width() + 2 * segmentPadding;
            natural.append(w);
            widest = std::max(widest, w);
            sum += w;
            tallest = std::max(tallest, s.height());
        }
        // Example: three segments with padded widths 50, 60 and 40 want 180 when equal (3 × 60) or
        // 150 when proportional, plus outerH.
        const qreal wanted = (proportional ? sum : widest * n) + outerH;
        const qreal width = c.constrainWidth(wanted);
        // The row is at least minHeight tall even when every segment's content is shorter.
        const qreal height = c.constrainHeight(std::max(minHeight, tallest) + outerV);
        const qreal room = std::max<qreal>(0, width - outerH);
        const qreal total = proportional ? sum : widest * n;
        qreal x = padding.left() + inner.left();
        const qreal top = padding.top() + inner.top();
        const qreal rowH = std::max<qreal>(0, height - outerV);
        QVariantList spans;
        const qreal lookX = padding.left();
        for (int i = 0; i < n; ++i) {
            // Example: in equal mode with widest 60 and n 3, total is 180; with room 240, each
            // share is 60/180 and each slot is 80 wide. The 1/n fallback covers a zero total, when
            // all widths are zero; n is nonzero whenever the loop runs.
            const qreal share = total > 0 ? (proportional ? natural[i] : widest) / total : 1.0 / n;
            const qreal w = room * share;
            LayoutItem *kid = kids[i];
            // Uses the size from the measuring pass, so a child keeps its natural size and only
            // its position depends on the slot.
            const QSizeF s = kid->layoutSize();
            kid->setPosition({x + (w - s.width()) / 2, top + (rowH - s.height()) / 2});
            // Spans are relative to the look, which starts at padding.left(), not to this layout.
            spans.append(QVariant(QVariantList{x - lookX, w}));
            x += w;
        }
        // The look covers the whole area inside padding, including the inner margins, so the track
        // or border surrounds the segments.
        if (look) {
            look->setPosition({padding.left(), padding.top()});
            look->setSize({std::max<qreal>(0, width - padding.left() - padding.right()),
                           std::max<qreal>(0, height - padding.top() - padding.bottom())});
        }
        if (onSpans)
            onSpans(spans);
        return {width, height};
    }
};

class SegmentsView : public ItemControlView<SegmentsLayout> {
public:
    // One view serves both kinds. sliding is fixed at construction and picks the look's mode, the
    // colors and the selection defaults.
    SegmentsView(ControlWidget *widget, bool sliding) : ItemControlView(widget), m_sliding(sliding)
    {
        // Events from the look arrive by name with an integer payload (a segment index or a step
        // direction) and go to onInput.
        m_relay = new EventRelay([this](const QString &name, const QVariant &data) { onInput(name, data.toInt()); },
                                 m_item);
        m_look = context()->createVisual(QStringLiteral("SegmentedLook"), m_item,
                                         {{"relay", QVariant::fromValue<QObject *>(m_relay)}, {"sliding", sliding}});
        // A negative z keeps the look drawn below the segment widgets, which are its siblings in
        // m_item.
        m_look->setZ(-1);
        m_item->look = m_look;
        // The look learns segment positions only through this callback, so its spans stay in step
        // with each layout pass.
        m_item->onSpans = [this](const QVariantList &spans) { m_look->setProperty("spans", spans); };
    }

    void build() override
    {
        const Control &c = *control();
        const QString type = m_sliding ? QStringLiteral("CupertinoSlidingSegmentedButton")
                                       : QStringLiteral("CupertinoSegmentedButton");
        VORN_DEBUG(type + QStringLiteral(" build: ") + QString::number(c.id()));
        // Fewer than two segments is reported to the client as an error instead of building an
        // empty control.
        const QList<ControlWidget *> segments = buildWidgets("controls");
        if (segments.size() < 2)
            throw VornError(type + QStringLiteral(" must have at minimum two visible controls"));
        m_count = int(segments.size());
        const bool dark = theme().brightness == Brightness::Dark;
        const ColorScheme &s = theme().scheme;
        const bool disabled = c.disabled();
        const std::optional<qint64> selected = c.getOptionalInt("selected_index");
        // A selected_index inside 0..count-1 is used as is. Otherwise the plain control selects
        // nothing. The sliding one selects the first segment when the property is absent, and
        // nothing when it is set out of range, e.g. -1 or 5 with three segments.
        m_selected = selected && *selected >= 0 && *selected < m_count ? int(*selected)
                     : m_sliding                                        ? (selected ? -1 : 0)
                                                                        : -1;
        QList<QColor> colors;
        if (m_sliding) {
            const QColor track = ui::color(c.get("bgcolor"), &s).value_or(menus::systemColor("tertiarysystemfill", dark));
            const QColor thumb = ui::color(c.get("thumb_color"), &s).value_or(dark ? QColor(0x63, 0x63, 0x66) : Qt::white);
            m_look->setProperty("trackColor", track);
            m_look->setProperty("thumbColor", thumb);
            m_look->setProperty("dividerColor", menus::systemColor("separator", dark));
            m_look->setProperty("radius", 9.0);
            m_item->padding = QMarginsF();
            m_item->inner = ui::insets(c.get("padding"), QMarginsF(3, 2, 3, 2));
            // The thumb is inset by the track's top inner margin, so its gap to the track edge
            // matches the padding.
            m_look->setProperty("thumbInset", m_item->inner.top());
            m_item->proportional = c.getBool("proportional_width");
            m_item->segmentPadding = 12;
            const QColor text = disabled ? faded(s.onSurface, 0.38) : dark ? QColor(Qt::white) : QColor(Qt::black);
            for (int i = 0; i < m_count; ++i)
                colors.append(text);
        } else {
            const QColor primary = toggles::systemBlue(dark);
            const QColor background = dark ? QColor(Qt::black) : QColor(Qt::white);
            QColor border = ui::color(c.get("border_color"), &s).value_or(primary);
            QColor selectedColor = ui::color(c.get("selected_color"), &s).value_or(primary);
            QColor unselected = ui::color(c.get("unselected_color"), &s).value_or(background);
            const QColor click = ui::color(c.get("click_color"), &s).value_or(faded(selectedColor, 0.2));
            // Colors are inverted: the selected segment's text takes the unselected fill and the
            // others take the selected fill, so text contrasts with whatever is behind it.
            QColor selectedText = unselected, text = selectedColor;
            if (disabled) {
                const QColor off = ui::color(c.get("disabled_color"), &s).value_or(faded(selectedColor, 0.5));
                border = selectedColor = off;
                selectedText = text = ui::color(c.get("disabled_text_color"), &s).value_or(faded(unselected, 0.9));
                // Without an explicit disabled text color, unselected texts use the disabled fill
                // color while the selected one keeps the faded unselected color.
                if (!c.has("disabled_text_color"))
                    text = off;
            }
            m_look->setProperty("borderColor", border);
            m_look->setProperty("selectedColor", selectedColor);
            m_look->setProperty("unselectedColor", unselected);
            m_look->setProperty("clickColor", click);
            m_look->setProperty("radius", 4.0);
            m_item->padding = ui::insets(c.get("padding"), QMarginsF(16, 0, 16, 0));
            m_item->inner = QMarginsF();
            m_item->proportional = false;
            m_item->segmentPadding = 8;
            for (int i = 0; i < m_count; ++i)
                colors.append(i == m_selected ? selectedText : text);
        }
        // The segments' texts and icons take the color of their state.
        for (int i = 0; i < m_count; ++i) {
            ControlWidget *w = segments[i];
            // A segment is rebuilt only when its color differs, so repeated builds in the same
            // state do not rebuild every child.
            if (w->contentColor() != colors[i]) {
                w->setContentColor(colors[i]);
                w->rebuild();
            }
        }
        QList<LayoutItem *> kids;
        for (ControlWidget *w : segments)
            kids.append(w);
        m_item->setLayoutChildren(kids);
        m_item->markNeedsLayout();
        m_look->setProperty("selected", m_selected);
        m_look->setProperty("interactive", !disabled);
        m_look->setProperty("sliding", m_sliding);
        // Description example: with the second of four segments selected it reads "segment 2 of 4
        // selected".
        accessibility::describe(m_look, {.role = QAccessible::PageTabList,
                                         .name = type,
                                         .description = m_selected >= 0 ? QStringLiteral("segment %1 of %2 selected")
                                                                              .arg(m_selected + 1)
                                                                              .arg(m_count)
                                                                        : QStringLiteral("no segment selected")});
        // Each segment is a tab for assistive tools: named by its texts, selected or not, and
        // chosen by its press action.
        for (int i = 0; i < m_count; ++i) {
            ControlWidget *w = segments[i];
            accessibility::adoptContext(w, m_look);
            accessibility::describe(w, {.role = QAccessible::PageTab,
                                        .name = accessibility::spokenText(*w->control()),
                                        .description = QStringLiteral("%1 of %2").arg(i + 1).arg(m_count),
                                        .selected = i == m_selected});
            // The disabled state is read when the action fires, not when the build ran, since the
            // control may be disabled afterwards.
            accessibility::setActions(w, {.press = [this, i] {
                                              if (!control()->disabled())
                                                  choose(i);
                                          }});
        }
    }

private:
    // Every input is dropped while disabled, including presses, so no pressed highlight appears.
    void onInput(const QString &name, int index)
    {
        if (control()->disabled())
            return;
        if (name == QLatin1String("press")) {
            // A press changes only the look's highlight; the selection waits for a "choose".
            m_look->setProperty("pressedIndex", index);
        } else if (name == QLatin1String("choose")) {
            choose(index);
        } else if (name == QLatin1String("step")) {
            // With nothing selected, a forward step starts from -1 and lands on 0, and a backward
            // step starts from count and lands on the last segment. Otherwise steps are clamped,
            // so stepping past either end leaves the selection alone.
            const int from = m_selected < 0 ? (index > 0 ? -1 : m_count) : m_selected;
            const int next = std::clamp(from + index, 0, m_count - 1);
            if (next != m_selected)
                choose(next);
        }
    }

    void choose(int index)
    {
        // Out-of-range indices and the current selection are ignored, so a repeated choice fires
        // no "change" event.
        if (index < 0 || index >= m_count || index == m_selected)
            return;
        const ControlPtr c = control();
        // The sliding control is told of the change (and re-renders); the other one re-renders
        // on its own.
        c->updateProperties(ValueMap{{"selected_index", index}}, true, m_sliding);
        if (!m_sliding)
            widget()->rebuild();
        // The event carries the new index and fires after the property is updated.
        c->triggerEvent(QStringLiteral("change"), Value(index));
    }

    const bool m_sliding;
    EventRelay *m_relay;
    QQuickItem *m_look;
    int m_count = 0;
    // -1 means no segment is selected; the value is reset on every build.
    int m_selected = -1;
};

} // namespace

// Factory for the bordered variant with a filled selection.
std::unique_ptr<ControlView> createCupertinoSegmentedButtonControl(ControlWidget *widget)
{
    return std::make_unique<SegmentsView>(widget, false);
}

// Factory for the track-and-thumb variant.
std::unique_ptr<ControlView> createCupertinoSlidingSegmentedButtonControl(ControlWidget *widget)
{
    return std::make_unique<SegmentsView>(widget, true);
}
