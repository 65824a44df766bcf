// ResponsiveRow: children spanning a number of virtual columns that depends on the page width
// (named breakpoints), in one line or, when their spans exceed the columns, in wrapping runs.

#include "controls/layout/layout_controls.h"
#include "framework/control_widget.h"
#include "framework/error_control.h"
#include "framework/vorn_store_mixin.h"
#include "layout/flex_layout.h"
#include "models/diagnostics.h"
#include "models/errors.h"
#include "props/numbers.h"

#include <QQuickWindow>

namespace {

// A responsive number: the value under the empty name holds for every width.
using ResponsiveNumber = QList<std::pair<QString, double>>;

// A plain number becomes the single unnamed entry; a map keeps each name with its value read as a
// double (0 if unreadable); anything else leaves only the default. An unnamed default is put first
// when the map has none, e.g. {"md": 6} with default 12 gives [("", 12), ("md", 6)].
ResponsiveNumber parseResponsiveNumber(const Value &value, double def)
{
    ResponsiveNumber out;
    if (value.isNumber()) {
        out.append({QString(), value.toDouble()});
        return out;
    }
    bool hasAll = false;
    if (value.isMap()) {
        for (const auto &[k, v] : value.map()) {
            const QString name = k.toString();
            out.append({name, parseDouble(v, 0.0)});
            hasAll = hasAll || name.isEmpty();
        }
    }
    if (!hasAll)
        out.prepend({QString(), def});
    return out;
}

using Breakpoints = QHash<QString, double>;

// A map replaces the built-in breakpoints entirely rather than merging with them, and entries
// whose width is not a number are dropped, so an empty map leaves only unnamed values in effect.
Breakpoints parseBreakpoints(const Value &value)
{
    if (!value.isMap())
        return {{"xs", 0}, {"sm", 576}, {"md", 768}, {"lg", 992}, {"xl", 1200}, {"xxl", 1400}};
    Breakpoints out;
    for (const auto &[k, v] : value.map())
        if (const auto width = parseDouble(v))
            out.insert(k.toString(), *width);
    return out;
}

// The entry of the largest breakpoint not above the width; among equal ones the later entry.
double resolve(const ResponsiveNumber &number, const Breakpoints &breakpoints, double width)
{
    double result = 0, best = 0;
    // The unnamed value is the starting answer; if several entries have the empty name, the last
    // one counts.
    for (const auto &[name, value] : number)
        if (name.isEmpty())
            result = value;
    for (const auto &[name, value] : number) {
        if (name.isEmpty() || !breakpoints.contains(name))
            continue;
        const double b = breakpoints.value(name);
        // Names missing from the breakpoints are skipped. Example: width 800, {"": 12, "sm": 6,
        // "lg": 4} with the default breakpoints: sm (576) fits and gives 6, lg (992) is above 800,
        // so the result is 6.
        if (width >= b && b >= best) {
            result = value;
            best = b;
        }
    }
    return result;
}

// A box of a fixed width around one child; its height is the child's.
class SpanBox : public LayoutItem {
public:
    using LayoutItem::LayoutItem;
    // Always marks the layout dirty, even for an unchanged span; setWidth below only does so when
    // the width changes.
    void setSpan(double span)
    {
        m_span = span;
        markNeedsLayout();
    }
    double span() const { return m_span; }
    void setWidth(qreal width)
    {
        if (width != m_width) {
            m_width = width;
            markNeedsLayout();
        }
    }

protected:
    // The width is forced to exactly m_width (negative clamps to 0), while the height constraints
    // pass through unchanged; an empty box is as tall as the minimum height.
    QSizeF performLayout(const LayoutConstraints &c) override
    {
        const qreal w = std::max<qreal>(0, m_width);
        LayoutConstraints inner{w, w, c.minHeight, c.maxHeight};
        const QSizeF s = layoutChildren().isEmpty() ? QSizeF(w, c.minHeight) : layoutChildren().first()->layout(inner);
        return {w, s.height()};
    }

private:
    double m_span = 12;
    qreal m_width = 0;
};

// The row: gives each span box its width from the room offered, then lines them up.
class ResponsiveRowLayout : public FlexLayout {
public:
    using FlexLayout::FlexLayout;
    void setColumns(double columns, qreal spacing)
    {
        if (columns != m_columns || spacing != m_spacing) {
            m_columns = columns;
            m_spacing = spacing;
            markNeedsLayout();
        }
    }
    // Shown instead of the children when set.
    void setError(LayoutItem *error) { m_error = error; }
    // Set by the control to the page width on every build.
    qreal fallbackWidth = 0; // the room when the parent offers an unbounded width

protected:
    QSizeF performLayout(const LayoutConstraints &c) override
    {
        // The error item takes the loosened constraints and its size is clamped back to them; the
        // span boxes get no new widths meanwhile.
        if (m_error)
            return c.constrain(m_error->layout(c.loosen()));
        const qreal room = c.hasBoundedWidth() ? c.maxWidth : fallbackWidth;
        // The room minus the gaps between columns, shared evenly. Example: room 1000, 12 columns,
        // spacing 10: (1000 - 110) / 12 ≈ 74.17, so a span of 6 gets 74.17 × 6 + 5 × 10 = 495.
        const qreal column = (room - (m_columns - 1) * m_spacing) / m_columns;
        for (LayoutItem *item : layoutChildren())
            if (auto *box = dynamic_cast<SpanBox *>(item))
                box->setWidth(column * box->span() + (box->span() - 1) * m_spacing);
        // Box widths are set before the flex pass so that pass lays the boxes out at their new
        // widths.
        return FlexLayout::performLayout(c);
    }

private:
    double m_columns = 12;
    qreal m_spacing = 10;
    LayoutItem *m_error = nullptr;
};

class ResponsiveRowControl : public ItemControlView<ResponsiveRowLayout> {
public:
    explicit ResponsiveRowControl(ControlWidget *widget) : ItemControlView(widget), m_store(widget) {}
    // Each box's child list is emptied before the box is deleted; the child widgets themselves are
    // not deleted here.
    ~ResponsiveRowControl() override
    {
        for (SpanBox *box : std::as_const(m_boxes)) {
            box->setLayoutChildren({});
            delete box;
        }
        delete m_error;
    }

    void build() override
    {
        const Control &c = *control();
        VORN_DEBUG(QStringLiteral("ResponsiveRow build: %1").arg(c.id()));
        // The page width decides; without a session (previews) the window's.
        double pageWidth = m_store.withPageSize().size.width();
        if (pageWidth <= 0 && m_item->window())
            pageWidth = m_item->window()->width();
        const Breakpoints breakpoints = parseBreakpoints(c.get("breakpoints"));
        auto responsive = [&](const char *name, double def) {
            return resolve(parseResponsiveNumber(c.get(name), def), breakpoints, pageWidth);
        };
        const double columns = responsive("columns", 12);
        const double spacing = responsive("spacing", 10);
        const double runSpacing = responsive("run_spacing", 10);

        const QList<ControlWidget *> children = buildWidgets("controls");
        // Written as a negation so that zero, negative and NaN column counts all take the error
        // path; the children above are still built first.
        if (!(columns > 0)) {
            const QString detail = QStringLiteral("\"columns\" must be greater than 0 at a page width of %1, got %2")
                                       .arg(pageWidth)
                                       .arg(columns);
            // The error control is created once and reused, with new texts on later builds.
            if (!m_error) {
                m_error = new ErrorControl(context(), QStringLiteral("Error displaying ResponsiveRow"), detail);
                m_error->setParent(m_item);
            } else {
                m_error->setTexts(QStringLiteral("Error displaying ResponsiveRow"), detail);
            }
            m_item->setError(m_error);
            m_item->setLayoutChildren({m_error});
            return;
        }
        // Leaving the error state: the row drops the error item and goes back to laying out span
        // boxes.
        if (m_error) {
            m_item->setError(nullptr);
            m_item->setLayoutChildren({});
            delete m_error;
            m_error = nullptr;
        }

        // Boxes are reused per child widget: take() removes each reused box from m_boxes, so
        // whatever is left afterwards belongs to children that are gone and is deleted below.
        QHash<ControlWidget *, SpanBox *> boxes;
        QList<LayoutItem *> items;
        double total = 0;
        for (ControlWidget *w : children) {
            SpanBox *box = m_boxes.take(w);
            if (!box)
                box = new SpanBox;
            box->setParent(m_item);
            box->setLayoutChildren({w});
            // A new "col" on a child re-runs the row.
            QList<QByteArray> watched = w->control()->parentNotifyProperties();
            if (!watched.contains("col")) {
                watched.append("col");
                w->control()->setParentNotifyProperties(watched);
            }
            // Without "col" a child spans 12, the whole row at the default column count.
            const double span = resolve(parseResponsiveNumber(w->control()->get("col"), 12), breakpoints, pageWidth);
            box->setSpan(span);
            total += span;
            boxes.insert(w, box);
            items.append(box);
        }
        for (SpanBox *gone : std::as_const(m_boxes)) {
            gone->setLayoutChildren({});
            delete gone;
        }
        m_boxes = boxes;

        FlexLayout::Params p;
        p.direction = Axis::Horizontal;
        // Wraps only when the spans add up to more than the columns: 6 + 6 in 12 columns stays on
        // one line, 6 + 6 + 4 wraps.
        p.wrap = total > columns;
        // The widths above are computed with the full spacing, so a full line comes out just under
        // the room: 495 + 9.9 + 495 = 999.9 in the 1000-wide example.
        p.spacing = spacing - 0.1;
        p.runSpacing = runSpacing;
        p.mainAlignment = ui::mainAxisAlignment(c.get("alignment"), MainAxisAlignment::Start);
        p.crossAlignment = ui::crossAxisAlignment(c.get("vertical_alignment"), CrossAxisAlignment::Start);
        // A wrapping row keeps End or Center; every other vertical alignment becomes Start.
        if (p.wrap && p.crossAlignment != CrossAxisAlignment::End && p.crossAlignment != CrossAxisAlignment::Center)
            p.crossAlignment = CrossAxisAlignment::Start;
        p.hostsFlex = false;
        p.rtl = widget()->isRtl();
        m_item->fallbackWidth = pageWidth;
        // Receives the full spacing, not the reduced gap given to the flex parameters.
        m_item->setColumns(columns, spacing);
        m_item->setParams(p);
        m_item->setLayoutChildren(items);
    }

private:
    VornStoreMixin m_store;
    // Maps each child widget to the span box wrapping it, carried from one build to the next.
    QHash<ControlWidget *, SpanBox *> m_boxes;
    ErrorControl *m_error = nullptr;
};

} // namespace

std::unique_ptr<ControlView> createResponsiveRowControl(ControlWidget *widget)
{
    return std::make_unique<ResponsiveRowControl>(widget);
}
