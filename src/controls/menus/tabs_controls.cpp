// The tab group: "Tabs" owns the selection (a TabController), "TabBar" and "TabBarView" anywhere
// inside its content show and change it, "Tab" is one entry of a bar (icon over label).

#include "controls/menus/menus_controls.h"
#include "controls/menus/tab_controller.h"
#include "framework/accessibility.h"
#include "framework/control_widget.h"
#include "framework/error_control.h"
#include "framework/event_relay.h"
#include "framework/scrolling/scroll_area.h"
#include "framework/ui_props.h"
#include "layout/box_layouts.h"
#include "layout/flex_layout.h"
#include "models/diagnostics.h"
#include "models/errors.h"
#include "props/borders.h"
#include "props/mouse_cursor.h"
#include "props/text_style.h"
#include "props/theme.h"
#include "props/widget_state.h"

#include <QCursor>

#include <cmath>

namespace {

// Scales the existing alpha, so a color at alpha 0.5 faded by 0.38 ends at 0.19.
QColor faded(QColor color, qreal a)
{
    color.setAlphaF(color.alphaF() * a);
    return color;
}

// ---------------------------------------------------------------------------------------------
// Tabs

class TabsControl : public ItemControlView<BoxLayout> {
public:
    explicit TabsControl(ControlWidget *widget) : ItemControlView(widget)
    {
        // provide reuses a controller already on this widget, so a recreated view keeps the
        // current selection.
        m_tabs = TabController::provide(widget);
        // The settled index is written back as selected_index and stored in m_seen before change
        // fires, so the next build does not mistake it for a new value from the backend.
        QObject::connect(m_tabs, &TabController::settled, m_item, [this](int index) {
            const ControlPtr c = control();
            c->updateProperties({{"selected_index", index}}, true, false);
            m_seen = index;
            c->triggerEvent(QStringLiteral("change"), index);
        });
    }
    // Removes the move_to listener from the control it was registered on.
    ~TabsControl() override { detachMethods(); }

    void build() override
    {
        const Control &c = *control();
        VORN_DEBUG(QStringLiteral("Tabs build: %1").arg(c.id()));
        // Registers move_to on the first build and again whenever the view's control is no longer
        // the one the listener sits on.
        if (m_methodsOwner != control())
            attachMethods();
        m_durationMs = ui::durationMs(c.get("animation_duration"), 100);
        // A negative length counts as 0.
        const int length = int(std::max<qint64>(0, c.getInt("length", 0)));
        const qint64 selected = c.getInt("selected_index", 0);
        // Only a new "selected_index" from the backend moves the tabs: a rebuild while the user's
        // change is still on its way must not take it back.
        if (!m_seen) {
            // First build: the controller takes the length and index directly, with no animation
            // and no change event.
            m_tabs->reset(length, selected);
        } else if (length != m_tabs->length()) {
            // A new length keeps the current tab where it still exists; the backend learns the
            // index that is now selected.
            m_tabs->reset(length, m_tabs->index());
            // Example: length drops from 5 to 3 while tab 4 is shown; reset clamps the index to 2,
            // and since 2 differs from selected 4, the backend is sent 2.
            if (length > 0 && m_tabs->index() != selected)
                control()->updateProperties({{"selected_index", m_tabs->index()}}, true, false);
        } else if (selected != *m_seen && m_tabs->normalise(selected) != m_tabs->index()) {
            // Animates only when selected_index differs from the value seen last and, once
            // normalised, from the current index; -1 with length 3 equals index 2, so it does
            // nothing.
            m_tabs->animateTo(selected, m_durationMs, QEasingCurve(QEasingCurve::InOutQuad));
        }
        // Re-read from the control, because the length branch may have just written a new value.
        m_seen = control()->getInt("selected_index", 0);
        const Value content = c.get("content");
        // Content that is missing or hidden fails the build with an error.
        if (!content.isControl() || !content.control()->visible())
            throw VornError(QStringLiteral("Tabs.content must be provided and visible"));
        m_item->setChild(buildWidget("content"));
    }

private:
    void attachMethods()
    {
        // Drops any earlier listener first, so at most one move_to handler stays registered from
        // this view.
        detachMethods();
        m_methodsOwner = control();
        m_methods = m_methodsOwner->addInvokeMethodListener([this](const QString &name, const Value &args,
                                                                   MethodReply reply) {
            if (name != QLatin1String("move_to")) {
                reply({}, QStringLiteral("Unknown Tabs method: ") + name);
                return;
            }
            // args must be a map holding an integer index; anything else gets an error reply and
            // moves nothing.
            const Value index = args.isMap() ? args.map().value("index") : Value();
            if (!index.isInt()) {
                reply({}, QStringLiteral("move_to needs an integer index"));
                return;
            }
            const ValueMap &a = args.map();
            // Without a curve key the move eases in and out; a missing duration falls back to 100
            // ms.
            const QEasingCurve curve = a.contains("curve") ? ui::curve(a.value("curve")) : QEasingCurve(QEasingCurve::InOutQuad);
            m_tabs->animateTo(index.toInt(), ui::durationMs(a.value("duration"), 100), curve);
            // Replies at once, before the animation finishes; change follows later through
            // settled.
            reply({}, std::nullopt);
        });
    }
    void detachMethods()
    {
        if (m_methodsOwner)
            m_methodsOwner->removeInvokeMethodListener(m_methods);
        m_methodsOwner.reset();
    }

    TabController *m_tabs;
    int m_durationMs = 100;
    // Empty until the first build, which is how build tells its first run apart.
    std::optional<qint64> m_seen; // "selected_index" as of the last build or write-back
    int m_methods = -1;
    // The control the listener was added to, kept so detachMethods removes it from that control
    // even after the view's control changes.
    ControlPtr m_methodsOwner;
};

// ---------------------------------------------------------------------------------------------
// TabBar

// What a tab draws in: its label color and style, decided by its bar.
struct TabLook {
    QColor color;
    TextStyle style;
};
// Lets a Tab ask its parent's view for colors; Tab's build looks for this interface with a
// dynamic_cast.
class TabLooks {
public:
    virtual ~TabLooks() = default;
    // Returns nullopt for a widget that is not one of the bar's entries.
    virtual std::optional<TabLook> tabLook(const ControlWidget *tab) const = 0;
};

// The row of tab cells with their surfaces, the indicator under the selected one and the divider.
class TabStrip : public LayoutItem {
public:
    // Compared as a whole in setParams, so an unchanged set triggers no relayout.
    struct Params {
        bool fill = false;     // cells share the width
        bool center = false;   // cells at their own width, centred
        QMarginsF labelPadding{16, 0, 16, 0};
        qreal height = 48;     // the least height of a cell
        // Indexed by tab; a missing or negative entry lets that cell take the strip's height.
        QList<qreal> heights;  // a tab's own height, or a negative number
        qreal dividerHeight = 1;
        bool labelIndicator = true; // the indicator as wide as the label (else the cell)
        qreal indicatorThickness = 3;
        QMarginsF indicatorPadding;
        bool elastic = false;
        bool rtl = false;
        bool operator==(const Params &) const = default;
    };
    // The indicator sits above the divider (z 2 over 1); surfaces get z -1 in performLayout, so
    // they stay behind the labels.
    TabStrip(QQuickItem *indicator, QQuickItem *divider) : m_indicator(indicator), m_divider(divider)
    {
        indicator->setParentItem(this);
        indicator->setZ(2);
        divider->setParentItem(this);
        divider->setZ(1);
    }
    void setParams(const Params &p)
    {
        if (p == m_params)
            return;
        m_params = p;
        markNeedsLayout();
    }
    // Takes effect at the next layout, which parents, sizes and places each surface.
    void setSurfaces(const QList<QQuickItem *> &surfaces) { m_surfaces = surfaces; }
    // The fractional index to show the indicator at; a negative one hides it.
    void setIndicatorPosition(qreal position)
    {
        // Re-places the indicator using the cells from the last layout, with no relayout.
        m_position = position;
        placeIndicator();
    }
    // Returns an empty rect for an index outside the last layout.
    QRectF cell(int i) const { return m_cells.value(i); }

protected:
    QSizeF performLayout(const LayoutConstraints &c) override
    {
        const Params &p = m_params;
        const QList<LayoutItem *> &tabs = layoutChildren();
        const int n = int(tabs.size());
        const qreal padW = p.labelPadding.left() + p.labelPadding.right();
        const qreal padH = p.labelPadding.top() + p.labelPadding.bottom();
        // With fill and a bounded width, every cell gets an equal share: 360 across 3 tabs gives
        // 120 each, and each label may use 120 minus the horizontal padding.
        const bool share = p.fill && c.hasBoundedWidth() && n > 0;
        const qreal shared = share ? c.maxWidth / n : 0;
        QList<QSizeF> sizes;
        qreal height = p.height;
        qreal total = 0;
        for (int i = 0; i < n; ++i) {
            const qreal room = share ? std::max<qreal>(0, shared - padW) : LayoutConstraints::kInfinity;
            sizes.append(tabs[i]->layout(LayoutConstraints::loose({room, LayoutConstraints::kInfinity})));
            const qreal own = p.heights.value(i, -1);
            // The strip height is the largest of the minimum height, each own height, and each
            // label height plus vertical padding.
            height = std::max(height, own >= 0 ? own : sizes[i].height() + padH);
            total += share ? shared : sizes[i].width() + padW;
        }
        // A bounded strip fills its width, or grows to total when cells are not shared; an
        // unbounded strip is exactly as wide as its cells.
        const qreal width = c.hasBoundedWidth() ? std::max(c.maxWidth, share ? 0 : total) : total;
        const QSizeF size = c.constrain({width, height});
        // Centres only when the cells are narrower than the strip: total 200 in width 360 starts
        // at x 80.
        qreal x = p.center && total < size.width() ? (size.width() - total) / 2 : 0;
        m_cells.clear();
        m_labels.clear();
        for (int i = 0; i < n; ++i) {
            const qreal w = share ? shared : sizes[i].width() + padW;
            const qreal own = p.heights.value(i, -1);
            const qreal h = own >= 0 ? own : size.height();
            // A cell with its own height is centred vertically in the strip.
            QRectF cellRect(x, (size.height() - h) / 2, w, h);
            if (p.rtl)
                cellRect.moveLeft(size.width() - cellRect.right());
            // The label is centred horizontally in the cell and vertically within the padded area.
            const QPointF at(cellRect.left() + (w - sizes[i].width()) / 2,
                             cellRect.top() + p.labelPadding.top() + (h - padH - sizes[i].height()) / 2);
            tabs[i]->setPosition(at);
            m_cells.append(cellRect);
            m_labels.append(QRectF(at, sizes[i]));
            if (QQuickItem *surface = m_surfaces.value(i)) {
                surface->setParentItem(this);
                surface->setPosition(cellRect.topLeft());
                surface->setSize(cellRect.size());
                surface->setZ(-1);
            }
            x += w;
        }
        // The divider spans the full width along the bottom edge.
        m_divider->setPosition({0, size.height() - p.dividerHeight});
        m_divider->setSize({size.width(), p.dividerHeight});
        m_height = size.height();
        placeIndicator();
        return size;
    }

private:
    void placeIndicator()
    {
        const int n = int(m_cells.size());
        // A negative position or an empty strip hides the indicator.
        if (m_position < 0 || n == 0) {
            m_indicator->setVisible(false);
            return;
        }
        // Position 1.25 gives from 1, to 2, f 0.25; at the last cell, to equals from and the
        // indicator rests there.
        const qreal pos = std::clamp<qreal>(m_position, 0, n - 1);
        const int from = int(std::floor(pos));
        const int to = std::min(from + 1, n - 1);
        const qreal f = pos - from;
        auto rectOf = [&](int i) {
            QRectF r = m_params.labelIndicator ? m_labels[i] : m_cells[i];
            r = r.marginsRemoved(m_params.indicatorPadding);
            return r;
        };
        const QRectF a = rectOf(from), b = rectOf(to);
        // Elastic: the leading edge runs ahead and the trailing edge catches up.
        const qreal fl = m_params.elastic ? std::pow(f, 2.0) : f;
        const qreal fr = m_params.elastic ? 1 - std::pow(1 - f, 2.0) : f;
        const qreal left = a.left() + (b.left() - a.left()) * (b.left() >= a.left() ? fl : fr);
        const qreal right = a.right() + (b.right() - a.right()) * (b.left() >= a.left() ? fr : fl);
        const qreal t = m_params.indicatorThickness;
        m_indicator->setVisible(true);
        // Rests on the strip's bottom edge, raised by the bottom indicator padding.
        m_indicator->setPosition({left, m_height - t - m_params.indicatorPadding.bottom()});
        m_indicator->setSize({std::max<qreal>(0, right - left), t});
    }

    Params m_params;
    QQuickItem *m_indicator;
    QQuickItem *m_divider;
    QList<QQuickItem *> m_surfaces;
    QList<QRectF> m_cells, m_labels;
    qreal m_position = -1;
    qreal m_height = 0;
};

class TabBarControl : public ItemControlView<BoxLayout>, public TabLooks {
public:
    explicit TabBarControl(ControlWidget *widget) : ItemControlView(widget)
    {
        // Surfaces report click, hover and step through this relay into onInput.
        m_relay = new EventRelay([this](const QString &name, const QVariant &data) { onInput(name, data); }, m_item);
        m_indicator = context()->createVisual(QStringLiteral("TabLine"), m_item, {{"squareBottom", true}});
        m_divider = context()->createVisual(QStringLiteral("TabLine"), m_item);
        // The strip is given m_item as its QObject parent; the destructor below also deletes it
        // explicitly.
        m_strip = new TabStrip(m_indicator, m_divider);
        m_strip->setParent(m_item);
    }
    ~TabBarControl() override
    {
        // Unlinks the strip from its holders and clears its tab children before the scroll area
        // and the strip are deleted.
        m_item->setChild(nullptr);
        if (m_scroll)
            m_scroll->setChild(nullptr);
        delete m_scroll;
        m_strip->setLayoutChildren({});
        delete m_strip;
    }

    // Only the tab at the controller's index gets the selected look; with length 0 no tab is
    // selected.
    std::optional<TabLook> tabLook(const ControlWidget *tab) const override
    {
        const int i = int(m_widgets.indexOf(const_cast<ControlWidget *>(tab)));
        if (i < 0)
            return std::nullopt;
        const bool on = m_tabs && m_tabs->length() > 0 && i == m_tabs->index();
        return on ? m_selected : m_unselected;
    }

    void build() override
    {
        const Control &c = *control();
        VORN_DEBUG(QStringLiteral("TabBar build: %1").arg(c.id()));
        // Looked up on every build, so the bar follows whichever Tabs encloses it now; with none,
        // the build fails.
        TabController *tabs = TabController::of(widget());
        if (!tabs)
            throw VornError(QStringLiteral("TabBar must be used within a Tabs control"));
        follow(tabs);
        const ColorScheme &s = theme().scheme;
        const ComponentTheme t = theme().material.component("tab_bar_theme");
        const TextTheme &type = theme().material.textTheme;
        const bool secondary = c.getBool("secondary");
        // Takes the control's own value first, then the tab_bar_theme value, then the given
        // default.
        auto color = [&](QByteArrayView key, QColor def) {
            return ui::color(c.get(key), &s).value_or(t.get<QColor>(key).value_or(def));
        };
        // Merges the default with the theme style, then with the control's own style, so later
        // ones override earlier fields.
        auto style = [&](QByteArrayView key, TextStyle def) {
            if (const auto themed = t.get<TextStyle>(key))
                def = def.merge(*themed);
            if (const auto own = getTextStyle(c, key, &s))
                def = def.merge(*own);
            return def;
        };

        // Label colors and styles: selected in primary (on-surface for a secondary bar).
        const bool disabled = c.disabled();
        QColor on = color("label_color", secondary ? s.onSurface : s.primary);
        QColor off = color("unselected_label_color", s.onSurfaceVariant);
        // When disabled, both states use one faded on-surface color, so no tab stands out.
        if (disabled)
            on = off = faded(s.onSurface, 0.38);
        const TextStyle base = type.style(TextTheme::TitleSmall);
        m_selected = {on, style("label_text_style", base)};
        // Forces the style's color to the label color, overriding any color carried by the merged
        // styles.
        m_selected.style.color = on;
        // The unselected style starts from the full selected label style, then takes the themed
        // and own unselected styles on top.
        m_unselected = {off, style("unselected_label_text_style", style("label_text_style", base))};
        m_unselected.style.color = off;

        // A change of a Tab rebuilds its bar (the cell heights and names are read here).
        QList<ControlPtr> entries = c.children("tabs");
        // Only Tab entries notify their parent, so a changed Tab rebuilds this bar while other
        // entry types do not.
        for (const ControlPtr &entry : std::as_const(entries))
            entry->setNotifyParent(entry->type() == QLatin1String("Tab"));
        m_widgets = reconcile("tabs", entries);
        // Tabs kept from the last build draw in the colors of this one.
        for (ControlWidget *w : std::as_const(m_widgets))
            if (w->control()->type() == QLatin1String("Tab"))
                w->rebuild();

        const bool scrollable = c.getBool("scrollable", true);
        const auto alignValue = c.get("tab_alignment");
        QString align = alignValue.isString() ? alignValue.toString().toLower() : QString();
        if (align.isEmpty())
            if (const auto themed = t.get<ThemeEnum>("tab_alignment"))
                align = QStringList{"start", "startoffset", "fill", "center"}.value(themed->index);
        if (align.isEmpty())
            align = scrollable ? QStringLiteral("start") : QStringLiteral("fill");

        TabStrip::Params p;
        // fill only applies without scrolling; a scrollable bar set to fill lays out like start.
        p.fill = !scrollable && align == QLatin1String("fill");
        p.center = align == QLatin1String("center");
        p.labelPadding = ui::insets(c.get("label_padding"), t.get<QMarginsF>("label_padding").value_or(QMarginsF(16, 0, 16, 0)));
        bool iconAndText = false;
        for (ControlWidget *w : std::as_const(m_widgets)) {
            const Control &tab = *w->control();
            const bool isTab = tab.type() == QLatin1String("Tab");
            p.heights.append(isTab && tab.has("height") ? tab.getDouble("height") : -1.0);
            iconAndText = iconAndText || (isTab && !tab.get("icon").isNil() && !tab.get("label").isNil());
        }
        // 64 when any Tab has both an icon and a label on a primary bar, otherwise 48.
        p.height = iconAndText && !secondary ? 64 : 48;
        p.dividerHeight = ui::number(c.get("divider_height")).value_or(t.get<double>("divider_height").value_or(1));
        const auto sizeValue = c.get("indicator_size");
        // A control string decides first (label-sized only for "label"); otherwise theme enum
        // index 1 means label-sized; otherwise primary bars are label-sized and secondary bars are
        // cell-sized.
        const bool labelSized = sizeValue.isString() ? sizeValue.toString().toLower() == QLatin1String("label")
                                                     : t.get<ThemeEnum>("indicator_size") ? t.get<ThemeEnum>("indicator_size")->index == 1
                                                                                          : !secondary;
        p.labelIndicator = labelSized;
        p.indicatorThickness = ui::number(c.get("indicator_thickness")).value_or(secondary ? 2 : 3);
        p.indicatorPadding = ui::insets(c.get("indicator_padding"));
        const auto animValue = c.get("indicator_animation");
        p.elastic = animValue.isString() ? animValue.toString().toLower() == QLatin1String("elastic")
                                         : t.get<ThemeEnum>("indicator_animation").value_or(ThemeEnum{}).index == 1;
        p.rtl = widget()->isRtl();
        QColor indicatorColor = color("indicator_color", s.primary);
        qreal indicatorRadius = labelSized && !secondary ? 3 : 0;
        // An indicator map replaces the color, thickness and radius and adds its insets to the
        // padding; without a border_side it draws white at width 2.
        if (const Value indicator = c.get("indicator"); indicator.isMap()) {
            const ValueMap &m = indicator.map();
            p.indicatorPadding += ui::insets(m.value("insets"));
            const auto side = parseBorderSide(m.value("border_side"), &s, QColor(Qt::white));
            const BorderSide drawn = side.value_or(BorderSide{QColor(Qt::white), 2});
            indicatorColor = drawn.color;
            p.indicatorThickness = drawn.width;
            indicatorRadius = ui::borderRadius(m.value("border_radius"));
        }
        m_strip->setParams(p);
        m_indicator->setProperty("color", indicatorColor);
        m_indicator->setProperty("radius", indicatorRadius);
        m_divider->setProperty("color", color("divider_color", s.outlineVariant));

        // One pressable cell per tab, with the state layers of the Material 3 tab.
        const auto overlay = getWidgetStateColor(c, "overlay_color", &s);
        const QColor splash = faded(secondary ? s.onSurface : s.primary, 0.10);
        // Surplus surfaces from a longer earlier list are deleted, and missing ones are created in
        // the loop, leaving exactly one per entry widget.
        while (m_surfaces.size() > m_widgets.size())
            delete m_surfaces.takeLast();
        const std::optional<Qt::CursorShape> cursor = getMouseCursor(c);
        const qreal radius = ui::borderRadius(c.get("splash_border_radius"));
        for (int i = 0; i < int(m_widgets.size()); ++i) {
            if (i >= m_surfaces.size())
                m_surfaces.append(context()->createVisual(QStringLiteral("TabSurface"), m_strip,
                                                          {{"relay", QVariant::fromValue<QObject *>(m_relay)}}));
            QQuickItem *cell = m_surfaces[i];
            // The loop reads the selection straight from the controller, and the bar is rebuilt
            // whenever it changes.
            const bool selected = m_tabs->length() > 0 && i == m_tabs->index();
            const QColor layer = selected ? on : s.onSurface;
            WidgetStates states;
            if (selected)
                states |= WidgetState::Selected;
            auto at = [&](WidgetStates extra, const QColor &def) {
                return overlay ? overlay->resolve(states | extra, def) : def;
            };
            cell->setProperty("index", i);
            cell->setProperty("on", selected);
            cell->setProperty("enabled", !disabled);
            // Order is resting, hovered, focused, pressed; each comes from overlay_color resolved
            // with the selected state when set, or else the faded default, with pressed based on
            // the label color.
            cell->setProperty("overlayColors", QVariantList{at({}, Qt::transparent),
                                                            at(WidgetState::Hovered, faded(layer, 0.08)),
                                                            at(WidgetState::Focused, faded(layer, 0.10)),
                                                            at(WidgetState::Pressed, faded(on, 0.10))});
            cell->setProperty("splashColor", splash);
            cell->setProperty("radius", radius);
            cell->setCursor(QCursor(cursor.value_or(Qt::PointingHandCursor)));
            const Control &tab = *m_widgets[i]->control();
            // The accessible name is only set for a Tab with a string label; other entries stay
            // unnamed.
            const QString name = tab.type() == QLatin1String("Tab") && tab.get("label").isString() ? tab.getString("label")
                                                                                                    : QString();
            accessibility::describe(cell, {.role = QAccessible::PageTab, .name = name, .selected = selected});
        }
        m_strip->setSurfaces(m_surfaces);
        // Entry widgets become the strip's children in order, so child i, surface i and cell i
        // refer to the same tab.
        m_strip->setLayoutChildren(QList<LayoutItem *>(m_widgets.cbegin(), m_widgets.cend()));

        if (scrollable) {
            if (!m_scroll) {
                // Created once on the first scrollable build and reused afterwards.
                m_scroll = new SingleChildScrollArea(Axis::Horizontal);
                m_scroll->setParent(m_item);
                m_scroll->setBar(ScrollArea::BarMode::Hidden, context(), Qt::transparent);
            }
            m_scroll->setChild(m_strip);
            m_item->setChild(m_scroll);
        } else {
            // Leaving scroll mode detaches the strip but keeps the scroll area for a later switch
            // back.
            if (m_scroll)
                m_scroll->setChild(nullptr);
            m_item->setChild(m_strip);
        }
        m_item->setPadding(ui::insets(c.get("padding")));
        // Re-places the indicator at the controller's current position after the new layout
        // parameters.
        showPosition();
    }

private:
    void follow(TabController *tabs)
    {
        // Connects only when the controller changes, and drops every old connection to m_item
        // first, so signals are not handled twice.
        if (tabs == m_tabs)
            return;
        if (m_tabs)
            QObject::disconnect(m_tabs, nullptr, m_item, nullptr);
        m_tabs = tabs;
        QObject::connect(tabs, &TabController::positionChanged, m_item, [this] { showPosition(); });
        // Recolored after the change (it may come while the Tabs view builds).
        QObject::connect(tabs, &TabController::indexChanged, m_item, [this] {
            // Queued so the rebuild runs after the current call returns, even when the change
            // comes while Tabs is building; the new cell is then scrolled into view.
            QMetaObject::invokeMethod(m_item, [this] { widget()->rebuild(); revealSelected(); }, Qt::QueuedConnection);
        });
        QObject::connect(tabs, &TabController::lengthChanged, m_item, [this] {
            QMetaObject::invokeMethod(m_item, [this] { widget()->rebuild(); }, Qt::QueuedConnection);
        });
    }

    // Passes -1 to hide the indicator when there is no controller or no tab.
    void showPosition() { m_strip->setIndicatorPosition(m_tabs && m_tabs->length() > 0 ? m_tabs->position() : -1); }

    void revealSelected()
    {
        // Only a scrolling bar with a surface for the index scrolls.
        if (m_scroll && m_tabs->index() < m_surfaces.size())
            m_scroll->ensureVisible(m_surfaces[m_tabs->index()], 200, QEasingCurve(QEasingCurve::InOutQuad));
    }

    void onInput(const QString &name, const QVariant &data)
    {
        const ControlPtr c = control();
        // Input is ignored while disabled or before a controller is found.
        if (c->disabled() || !m_tabs)
            return;
        if (name == QLatin1String("click")) {
            const int index = data.toInt();
            // A click starts the move and reports click at once; change comes later from Tabs when
            // the move settles.
            m_tabs->animateTo(index, tabsDuration());
            c->triggerEvent(QStringLiteral("click"), index);
        } else if (name == QLatin1String("hover")) {
            const QVariantMap m = data.toMap();
            c->triggerEvent(QStringLiteral("hover"), ValueMap{{"hovering", m.value("hovering").toBool()},
                                                             {"index", m.value("index").toInt()}});
        } else if (name == QLatin1String("step") && m_tabs->length() > 0) {
            // Moves by the step in data within the tabs: +1 at index 2 of 3 stays at 2. The target
            // surface also takes keyboard focus.
            const int next = std::clamp(m_tabs->index() + data.toInt(), 0, m_tabs->length() - 1);
            if (next < m_surfaces.size())
                m_surfaces[next]->forceActiveFocus(Qt::TabFocusReason);
            m_tabs->animateTo(next, tabsDuration());
        }
    }

    // The animation duration of the enclosing Tabs.
    int tabsDuration() const
    {
        // The controller's parent is the Tabs widget it was created on; if that is not a
        // ControlWidget, 100 ms is used.
        if (auto *owner = qobject_cast<ControlWidget *>(m_tabs->parent()))
            return ui::durationMs(owner->control()->get("animation_duration"), 100);
        return 100;
    }

    EventRelay *m_relay;
    QQuickItem *m_indicator;
    QQuickItem *m_divider;
    TabStrip *m_strip;
    SingleChildScrollArea *m_scroll = nullptr;
    TabController *m_tabs = nullptr;
    QList<ControlWidget *> m_widgets;
    QList<QQuickItem *> m_surfaces;
    TabLook m_selected, m_unselected;
};

// ---------------------------------------------------------------------------------------------
// Tab

class TabControl : public ItemControlView<FlexLayout> {
public:
    using ItemControlView::ItemControlView;
    Decorations decorations() const override { return Decorations::Base; }

    void build() override
    {
        const Control &c = *control();
        VORN_DEBUG(QStringLiteral("Tab build: %1").arg(c.id()));
        const ColorScheme &s = theme().scheme;
        std::optional<TabLook> look;
        // The look comes from the parent widget's view when it implements TabLooks; otherwise, or
        // for a tab not in that bar's list, the defaults below apply.
        if (ControlWidget *bar = widget()->parentWidget())
            if (auto *looks = dynamic_cast<TabLooks *>(bar->view()))
                look = looks->tabLook(widget());
        if (!look) {
            look = TabLook{s.onSurfaceVariant, theme().material.textTheme.style(TextTheme::TitleSmall)};
            look->style.color = look->color;
        }
        widget()->setContentColor(look->color);
        // The icon is built at size 24 in the label color.
        LayoutItem *icon = buildIconOrWidget("icon", look->color, 24);
        LayoutItem *label = buildTextOrWidget("label", &look->style);
        FlexLayout::Params p;
        p.direction = Axis::Vertical;
        p.crossAlignment = CrossAxisAlignment::Center;
        p.mainSizeMin = true;
        // Spacing between icon and label is the bottom of icon_margin (2 by default), and only
        // when both exist.
        p.spacing = icon && label ? ui::insets(c.get("icon_margin"), QMarginsF(0, 0, 0, 2)).bottom() : 0;
        m_item->setParams(p);
        m_item->setLayoutChildren({icon, label});
    }
};

// ---------------------------------------------------------------------------------------------
// TabBarView

// The pages side by side, one per tab, scrolled to the controller's position; a drag or fling
// moves them and settles on the nearest page.
class TabPages : public ScrollArea {
public:
    TabPages() : ScrollArea(Axis::Horizontal) { setClip(true); }
    void setFraction(qreal fraction)
    {
        // A zero or negative fraction counts as 1, so pages fill the viewport.
        m_fraction = fraction > 0 ? fraction : 1;
        markNeedsLayout();
    }
    void setError(LayoutItem *error) { m_error = error; }
    qreal pageWidth() const { return m_pageWidth; }
    // Shows the position given by the controller (not a user scroll).
    void follow(qreal position)
    {
        m_position = position;
        // Position 1.5 with a page width of 300 scrolls to 450 pixels, clamped to the scroll
        // range.
        correctPixels(std::clamp<qreal>(position * m_pageWidth, 0, maxExtent()));
        applyPixels();
    }
    // While the user scrolls, the pages keep the offset the input gives them.
    void setUserScrolling(bool scrolling) { m_userScrolling = scrolling; }
    std::function<void(qreal)> onUserScroll;

protected:
    QSizeF performLayout(const LayoutConstraints &c) override
    {
        const QList<LayoutItem *> &pages = layoutChildren();
        // With an unbounded height the pages cannot be sized, so only the error item is shown,
        // laid out loosely.
        if (!c.hasBoundedHeight()) {
            for (LayoutItem *page : pages)
                page->setVisible(page == m_error);
            if (!m_error)
                return c.smallest();
            return c.constrain(m_error->layout(c.loosen()));
        }
        // With an unbounded width the pages collapse to zero width.
        const QSizeF size = c.biggest().width() < LayoutConstraints::kInfinity ? c.biggest() : QSizeF(0, c.maxHeight);
        // A fraction below 1 narrows the pages: 0.8 of 400 gives 320.
        m_pageWidth = size.width() * m_fraction;
        m_viewport = size.width();
        int n = 0;
        for (LayoutItem *page : pages) {
            if (page == m_error) {
                page->setVisible(false);
                continue;
            }
            page->layout(LayoutConstraints::tight({m_pageWidth, size.height()}));
            ++n;
        }
        // The scroll range is n - 1 page widths: 4 pages of 320 give 960.
        setExtents(std::max(0, n - 1) * m_pageWidth, size.width());
        // During a user scroll the layout keeps the offset from input instead of snapping back to
        // the controller's position.
        if (!m_userScrolling)
            correctPixels(std::clamp<qreal>(m_position * m_pageWidth, 0, maxExtent()));
        applyPixels();
        return size;
    }
    void applyPixels() override
    {
        int i = 0;
        // Centres the current page: with 320-wide pages in 400, 40 pixels of each neighbour show
        // on either side.
        const qreal lead = (m_viewport - m_pageWidth) / 2;
        for (LayoutItem *page : layoutChildren()) {
            if (page == m_error)
                continue;
            const qreal x = i * m_pageWidth - pixels() + lead;
            page->setPosition({x, 0});
            // Only pages that overlap the viewport stay visible.
            page->setVisible(x < m_viewport && x + m_pageWidth > 0);
            ++i;
        }
        // Only while the user scrolls is the offset reported back as a fractional page.
        if (m_userScrolling && onUserScroll && m_pageWidth > 0)
            onUserScroll(pixels() / m_pageWidth);
    }

private:
    qreal m_fraction = 1;
    qreal m_position = 0;
    bool m_userScrolling = false;
    qreal m_pageWidth = 0;
    qreal m_viewport = 0;
    LayoutItem *m_error = nullptr;
};

class TabBarViewControl : public ItemControlView<TabPages> {
public:
    explicit TabBarViewControl(ControlWidget *widget) : ItemControlView(widget)
    {
        m_item->setBar(ScrollArea::BarMode::Hidden, context(), Qt::transparent);
        // m_following filters out offsets set by follow(), so showing the controller's position is
        // never reported back as a drag.
        m_item->onUserScroll = [this](qreal position) {
            if (!m_following && m_tabs)
                m_tabs->dragTo(position);
        };
        // A swipe settles on the nearest page, and at most on the neighbour of the page it began on.
        QObject::connect(m_item, &ScrollArea::scrollStarted, m_item, [this] {
            if (m_following || !m_tabs)
                return;
            // Remembers the page the swipe began on, which bounds where the swipe may settle.
            m_startPage = m_tabs->index();
            m_item->setUserScrolling(true);
        });
        QObject::connect(m_item, &ScrollArea::scrollEnded, m_item, [this] {
            if (m_following || !m_tabs)
                return;
            m_item->setUserScrolling(false);
            if (m_tabs->length() == 0 || m_item->pageWidth() <= 0)
                return;
            // Start page 2: an offset of 3.7 pages clamps to 3; one of 2.4 rounds back to 2.
            const qreal position = std::clamp<qreal>(m_item->pixels() / m_item->pageWidth(), m_startPage - 1,
                                                     m_startPage + 1);
            m_tabs->animateTo(qRound(position), 200);
        });
    }
    // Deletes the error item created in build, if one was made.
    ~TabBarViewControl() override { delete m_error; }

    void build() override
    {
        const Control &c = *control();
        VORN_DEBUG(QStringLiteral("TabBarView build: %1").arg(c.id()));
        TabController *tabs = TabController::of(widget());
        if (!tabs)
            throw VornError(QStringLiteral("TabBarView must be used within a Tabs control"));
        // Reconnects only when the enclosing controller changes, first dropping the old
        // controller's connections to m_item.
        if (tabs != m_tabs) {
            if (m_tabs)
                QObject::disconnect(m_tabs, nullptr, m_item, nullptr);
            m_tabs = tabs;
            QObject::connect(tabs, &TabController::positionChanged, m_item, [this] { follow(); });
        }
        // The error item is created once and reused by every build.
        if (!m_error) {
            m_error = new ErrorControl(context(), QStringLiteral("Error displaying TabBarView: height is unbounded."),
                                       QStringLiteral("Set a fixed height, a non-zero expand, or place it inside a "
                                                      "control with bounded height."));
            m_error->setParent(m_item);
        }
        m_item->setError(m_error);
        m_item->setFraction(c.getDouble("viewport_fraction", 1.0));
        // Clipping stays on unless clip_behavior is none.
        m_item->setClip(parseClip(c.get("clip_behavior")).value_or(ClipBehavior::HardEdge) != ClipBehavior::None);
        QList<LayoutItem *> pages;
        for (ControlWidget *w : buildWidgets("controls"))
            pages.append(w);
        // The error item goes last and is hidden by the layout whenever the height is bounded.
        pages.append(m_error);
        m_item->setLayoutChildren(pages);
        follow();
    }

private:
    void follow()
    {
        m_following = true;
        // An empty group shows the first page offset.
        m_item->follow(m_tabs->length() > 0 ? m_tabs->position() : 0);
        m_following = false;
    }

    TabController *m_tabs = nullptr;
    ErrorControl *m_error = nullptr;
    bool m_following = false;
    int m_startPage = 0;
};

} // namespace

std::unique_ptr<ControlView> createTabsControl(ControlWidget *widget)
{
    return std::make_unique<TabsControl>(widget);
}

std::unique_ptr<ControlView> createTabBarControl(ControlWidget *widget)
{
    return std::make_unique<TabBarControl>(widget);
}

std::unique_ptr<ControlView> createTabControl(ControlWidget *widget)
{
    return std::make_unique<TabControl>(widget);
}

std::unique_ptr<ControlView> createTabBarViewControl(ControlWidget *widget)
{
    return std::make_unique<TabBarViewControl>(widget);
}
