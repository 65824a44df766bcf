// Snack bars and banners: shown by the window's snack-bar host (snack_bar_host.h) while "open"
// is true. A snack bar closes by itself after "duration" unless it persists (by default when
// it has an action); pressing its action or close button, or swiping it away in its dismiss
// direction, closes it. Once closed it is "_dismissed" and stays hidden until the backend clears
// that. Both are notifications for assistive tools, named by their message, with their buttons
// inside.

#include "controls/buttons/button_support.h"
#include "controls/dialogs/dialog_support.h"
#include "controls/dialogs/dialogs_controls.h"
#include "controls/dialogs/snack_bar_host.h"
#include "controls/toggles/toggle_support.h"
#include "framework/accessibility.h"
#include "framework/control_widget.h"
#include "framework/event_relay.h"
#include "layout/flex_layout.h"
#include "models/diagnostics.h"
#include "models/errors.h"
#include "painting/box_decoration_item.h"
#include "props/borders.h"
#include "props/decoration.h"
#include "props/enums.h"

#include <QAccessible>
#include <QPointer>
#include <QVariantAnimation>
#include <QQuickWindow>
#include <QTimer>

using namespace dialogs;
using toggles::withAlpha;

namespace {

// What snack bars and banners share: the open protocol over the host, one slot each.
class HostedBarView : public ItemControlView<BoxLayout> {
public:
    // m_place is created once and parented to the widget, and the host places that same box in the
    // window each time the bar shows; the slot decides whether the host treats it as a snack bar
    // or a banner.
    HostedBarView(ControlWidget *widget, SnackBarHost::Slot slot) : ItemControlView(widget), m_slot(slot)
    {
        m_place = new BoxLayout;
        m_place->setParent(widget);
    }
    // Acts only while the host still holds the bar (m_showing); a view dropped after removal
    // leaves the control's state alone.
    ~HostedBarView() override
    {
        if (!m_showing)
            return;
        // Gone while shown: taken down at once; the next view of the control shows it again.
        if (m_host)
            m_host->drop(m_place);
        showAgainLater(control(), context());
    }
    Decorations decorations() const override { return Decorations::None; }

    // Runs the open protocol on every rebuild. "open" is the backend's wish and "_open" mirrors
    // whether this view has begun showing, so a rebuild with both true only refreshes the bar
    // instead of showing it twice.
    void build() final
    {
        const ControlPtr &c = control();
        // A dismissed bar builds nothing, not even its layout, until the backend clears
        // "_dismissed".
        if (c->getBool("_dismissed"))
            return;
        const bool open = c->getBool("open");
        const bool shown = c->getBool("_open");
        if (open && !shown) {
            buildBar(); // throws when the content is missing: the error view, nothing opens
            // Recorded before the deferred show runs, so a rebuild in between takes the refresh
            // path rather than queueing a second show.
            c->updateProperties({{"_open", true}}, false, false);
            m_showing = true;
            // Each show request carries a new number; a queued showNow with an older one returns
            // at once. Example: opened (1), closed and reopened before the timer fires (2), and
            // the call carrying 1 is ignored.
            ++m_generation;
            // The show waits one event-loop turn, and it is tied to m_item so it is dropped if the
            // item goes away first.
            QTimer::singleShot(0, m_item, [this, generation = m_generation] { showNow(generation); });
            return;
        }
        // The backend closed a showing bar: "_open" is cleared now, but the host hides it on the
        // next turn, and its removed callback then writes the dismissal.
        if (!open && shown && m_showing) {
            c->updateProperties({{"_open", false}}, false, false);
            QTimer::singleShot(0, m_item, [this] {
                if (m_host)
                    m_host->hide(m_place);
            });
        }
        // Also runs while a hide is pending, so the bar keeps matching the properties until the
        // host takes it out.
        if (m_showing)
            buildBar();
    }

protected:
    // Lays the bar out into m_place (placed in the window by the host).
    virtual void buildBar() = 0;
    // The item assistive tools see as the bar.
    virtual QQuickItem *accessibleItem() const = 0;

    // The bar's role and its name: the message when it is a text (or a Text control).
    void describeBar(QAccessible::Role role)
    {
        const Control &c = *control();
        // A plain-text "content" names the bar; a Text control in "content" overrides that with
        // its "value".
        QString name = c.get("content").isString() ? c.getString("content") : QString();
        if (const ControlPtr content = c.child("content"); content && content->type() == QLatin1String("Text"))
            name = content->getString("value");
        // The bar itself never takes focus; its buttons inside stay reachable.
        accessibility::describe(accessibleItem(), {.role = role, .name = name, .focusable = false});
    }
    // The child slots released when the host removes the bar.
    virtual QList<QByteArray> contentSlots() const = 0;
    // Runs after the host has shown the bar and the "visible" event has been sent.
    virtual void shown() {}

    // Closes the bar (its action, its close button, its timer).
    void closeBar()
    {
        // Only asks the host to hide; removed() then clears the flags and writes the dismissal.
        // Does nothing once the bar is no longer shown or its host is gone.
        if (m_showing && m_host)
            m_host->hide(m_place);
    }

    BoxLayout *m_place;

private:
    void showNow(int generation)
    {
        // Stale: the bar was removed or reopened since this call was queued.
        if (!m_showing || generation != m_generation)
            return;
        // Not yet in a window: retries once, with the same number, when the item gets one.
        if (!m_item->window()) {
            QObject::connect(m_item, &QQuickItem::windowChanged, m_item,
                             [this, generation] { showNow(generation); }, Qt::SingleShotConnection);
            return;
        }
        // One host per window; the removed callback runs when the host takes this bar out, by
        // hiding or otherwise.
        m_host = SnackBarHost::of(m_item->window());
        m_host->show(m_slot, m_place, [this] { removed(); });
        control()->triggerEvent(QStringLiteral("visible"));
        // Screen readers announce it as it appears.
        QAccessibleEvent appeared(accessibleItem(), QAccessible::Alert);
        QAccessible::updateAccessibility(&appeared);
        shown();
    }

    // Cleared first, so the destructor and later builds stop treating the bar as shown.
    void removed()
    {
        m_showing = false;
        // Releases the child controls built into the slots while the bar is down.
        for (const QByteArray &slot : contentSlots())
            reconcile(slot, {});
        const ControlPtr c = control();
        // Read before any update here, so a banner the backend had already dismissed is told apart
        // from one closed just now.
        const bool wasDismissed = c->getBool("_dismissed");
        if (c->getBool("_open"))
            c->updateProperties({{"_open", false}}, false, false);
        // A banner that was dismissed already says nothing more.
        if (m_slot == SnackBarHost::Slot::Banner && wasDismissed)
            return;
        // "_dismissed" keeps build() from reopening it; "open" is written false only when the
        // backend still has it true.
        ValueMap update{{"_dismissed", true}};
        if (c->getBool("open"))
            update.insert("open", false);
        c->updateProperties(update, true, false);
        // Sent after the properties are written, with no payload.
        c->triggerEvent(QStringLiteral("dismiss"));
    }

    SnackBarHost::Slot m_slot;
    // Guarded pointer: becomes null if the host is destroyed, which turns closeBar and the
    // destructor's drop into no-ops.
    QPointer<SnackBarHost> m_host;
    bool m_showing = false;
    int m_generation = 0;
};

class SnackBarControl : public HostedBarView {
public:
    // Builds the item tree once: m_place holds m_width, which holds the surface, which holds
    // either m_row alone or m_column with m_row and m_actionRow. Later builds only reconfigure
    // these items.
    explicit SnackBarControl(ControlWidget *widget) : HostedBarView(widget, SnackBarHost::Slot::SnackBar)
    {
        m_width = new ConstrainedBox;
        m_width->setParent(widget);
        m_surface = makeSurface(widget);
        m_row = new FlexLayout;
        m_row->setParent(widget);
        m_text = new BoxLayout;
        m_text->setParent(widget);
        // The message takes all the row's width its siblings leave, and exactly that width (tight
        // flex).
        m_text->parentData.flex = 1;
        m_text->parentData.flexLoose = false;
        // Action button: a click goes to actionPressed, which may decline when the action control
        // is disabled.
        m_action = buttons::makeSurface(this, widget, [this](const QString &n, const QVariant &) {
            if (n == QLatin1String("click"))
                actionPressed();
        });
        m_close = buttons::makeSurface(this, widget, [this](const QString &n, const QVariant &) {
            if (n == QLatin1String("click"))
                closeBar();
        });
        m_column = new FlexLayout;
        m_column->setParent(widget);
        m_actionRow = new FlexLayout;
        m_actionRow->setParent(widget);
        m_timer.setSingleShot(true);
        // One-shot close timer; shown() starts it only for bars that do not persist.
        QObject::connect(&m_timer, &QTimer::timeout, m_item, [this] { closeBar(); });
        m_place->setChild(m_width);
        m_width->setChild(m_surface.box);
        m_surface.box->setChild(m_row);
        // The pointer over the bar: taken, and swiped away in the dismiss direction.
        m_swipeRelay = new EventRelay([this](const QString &n, const QVariant &d) { onSwipe(n, d); }, m_place);
        // The drag area sits inside the surface, at z -0.5, under the bar's own content at the
        // default z 0.
        m_swipe = context()->createVisual(QStringLiteral("SheetDragArea"), m_surface.box,
                                          {{"relay", QVariant::fromValue<QObject *>(m_swipeRelay)}, {"bothAxes", true}});
        m_swipe->setZ(-0.5);
        // Kept at the surface's size in both directions, so the whole bar can be dragged.
        QObject::connect(m_surface.box, &QQuickItem::widthChanged, m_swipe, [this] { m_swipe->setSize(m_surface.box->size()); });
        QObject::connect(m_surface.box, &QQuickItem::heightChanged, m_swipe, [this] { m_swipe->setSize(m_surface.box->size()); });
        accessibility::adoptContext(m_surface.box, m_swipe);
    }

protected:
    QList<QByteArray> contentSlots() const override { return {"content"}; }
    QQuickItem *accessibleItem() const override { return m_surface.box; }

    void shown() override
    {
        const Control &c = *control();
        // "persist" defaults to true when there is an action, so a bar with an action stays until
        // it is acted on or closed.
        const bool persist = c.getBool("persist", !c.get("action").isNil());
        if (!persist)
            m_timer.start(std::max(1, ui::durationMs(c.get("duration"), 4000)));
        // Whether the action fits beside the message depends on the window's width.
        if (!m_widthWatch)
            m_widthWatch = QObject::connect(m_item->window(), &QQuickWindow::widthChanged, m_item, [this] {
                // Rebuilds only while shown, so actionOverflows measures against the new width.
                if (control()->getBool("_open"))
                    control()->notify();
            });
    }

    void buildBar() override
    {
        const Control &c = *control();
        VORN_DEBUG(QStringLiteral("SnackBar build: %1").arg(c.id()));
        if (!hasContent(c, "content"))
            throw VornError(QStringLiteral("SnackBar.content must be provided and visible"));
        const ColorScheme &s = theme().scheme;
        const ComponentTheme st = theme().material.component("snackbar_theme");
        const auto themedBehavior = st.get<ThemeEnum>("behavior");
        // The control's "behavior", else the theme's, else Fixed; an unparseable value also gives
        // Fixed.
        const SnackBarBehavior behavior = parseSnackBarBehavior(
            c.get("behavior"), themedBehavior ? themedBehavior->as<SnackBarBehavior>() : SnackBarBehavior::Fixed)
                                              .value_or(SnackBarBehavior::Fixed);
        const bool floating = behavior == SnackBarBehavior::Floating;

        // Placement: along the bottom edge, or floating with a width (centred) or a margin.
        m_place->setAlignment(LayoutAlignment{0, 1});
        // A "width" the control sets, even a null one, overrides the theme's width.
        const std::optional<double> width = c.has("width") ? c.getOptionalDouble("width") : st.get<double>("width");
        // Floating with a width: its width is fixed to that value and it sits 10 above the bottom
        // edge.
        if (floating && width) {
            m_place->setPadding(QMarginsF(0, 0, 0, 10));
            m_width->setRange({*width, *width, 0, LayoutConstraints::kInfinity});
        } else {
            // Floating without a width takes its margin (the theme's inset padding, else
            // 15,5,15,10); a fixed bar gets no padding and spans the full width.
            m_place->setPadding(floating ? ui::insets(c.get("margin"), st.get<QMarginsF>("inset_padding")
                                                                           .value_or(QMarginsF(15, 5, 15, 10)))
                                         : QMarginsF());
            m_width->setRange(LayoutConstraints{});
        }

        // Surface.
        BoxPaint paint;
        paint.decoration.color = ui::color(c.get("bgcolor"), &s).value_or(st.get<QColor>("bgcolor").value_or(s.inverseSurface));
        paint.shape = getOutlinedBorder(c, "shape", &s);
        if (!paint.shape)
            paint.shape = st.get<OutlinedBorder>("shape");
        // A floating bar with no shape from the control or the theme gets corners of radius 4.
        if (!paint.shape && floating) {
            OutlinedBorder rounded;
            rounded.radius = BorderRadius::circular(4);
            paint.shape = rounded;
        }
        const qreal elevation = c.getDouble("elevation", st.get<double>("elevation").value_or(6));
        // Default elevation 6, shadowed in the scheme's shadow color, or black when the scheme has
        // none.
        paint.decoration.shadows = elevationShadows(elevation, s.shadow.isValid() ? s.shadow : QColor(Qt::black));
        m_surface.paint->setPaint(paint);
        const auto clip = parseClip(c.get("clip_behavior"));
        // Clips only for a parsed behavior other than None; a missing or unparseable value means
        // no clipping.
        m_surface.box->setClip(clip && *clip != ClipBehavior::None);
        const bool hasAction = !c.get("action").isNil();
        const bool closeIcon = c.getBool("show_close_icon", st.get<bool>("show_close_icon").value_or(false));
        // The end padding narrows from 16 to 8 when a button sits at the end of the row.
        m_surface.box->setPadding(ui::insets(c.get("padding"), QMarginsF(16, 0, hasAction || closeIcon ? 8 : 16, 0)));
        m_surface.box->setMinSize(QSizeF(0, 48));

        // Message, action, close button.
        const TextStyle textStyle = themeStyle(*this, TextTheme::BodyMedium, s.onInverseSurface)
                                        .merge(st.get<TextStyle>("content_text_style").value_or(TextStyle{}));
        m_text->setPadding(QMarginsF(0, 14, 0, 14));
        m_text->setChild(buildTextOrWidget("content", &textStyle));
        QList<LayoutItem *> row{m_text};
        if (hasAction)
            row.append(buildAction(c, s, st));
        if (closeIcon) {
            const QColor color = ui::color(c.get("close_icon_color"), &s)
                                     .value_or(st.get<QColor>("close_icon_color").value_or(s.onInverseSurface));
            // The glyph leaf is passed back in so it is reused across builds.
            m_closeGlyph = glyphLeaf(*this, m_closeGlyph, widget(), "close", 24, color);
            m_close.box->setChild(m_closeGlyph);
            m_close.box->setMinSize(QSizeF(40, 40));
            m_close.set({{"containerColor", QColor(Qt::transparent)},
                         {"overlayColors", QVariantList{QColor(Qt::transparent), withAlpha(color, 0.08),
                                                        withAlpha(color, 0.10), withAlpha(color, 0.10)}},
                         {"radius", -1.0}});
            accessibility::describe(m_close.look, {.role = QAccessible::Button, .name = QStringLiteral("Close")});
            row.append(m_close.box);
        }
        // An action wider than its share ("action_overflow_threshold" of the bar's width) goes
        // to a row of its own below the message.
        const bool overflow = hasAction && actionOverflows(c, st, floating, width);
        FlexLayout::Params p;
        p.direction = Axis::Horizontal;
        p.crossAlignment = CrossAxisAlignment::Center;
        p.spacing = 4;
        p.rtl = widget()->isRtl();
        m_row->setParams(p);
        // Overflow: the action leaves the message's row for a row of its own, aligned to the end;
        // the column stretches both rows to the bar's width.
        if (overflow) {
            row.removeOne(m_action.box);
            FlexLayout::Params ap = p;
            ap.mainAlignment = MainAxisAlignment::End;
            m_actionRow->setParams(ap);
            m_actionRow->setLayoutChildren({m_action.box});
            FlexLayout::Params col;
            col.direction = Axis::Vertical;
            col.crossAlignment = CrossAxisAlignment::Stretch;
            col.mainSizeMin = true;
            m_column->setParams(col);
            m_column->setLayoutChildren({m_row, m_actionRow});
            m_surface.box->setChild(m_column);
        } else {
            // Empties the overflow layouts so the action box hangs under only one parent.
            m_actionRow->setLayoutChildren({});
            m_column->setLayoutChildren({});
            m_surface.box->setChild(m_row);
        }
        m_row->setLayoutChildren(row);

        // The control's direction, else the theme's, else Down; it limits both the drag and what
        // counts as a dismiss.
        m_direction = parseDismissDirection(c.get("dismiss_direction"))
                          .value_or(st.get<ThemeEnum>("dismiss_direction") ? st.get<ThemeEnum>("dismiss_direction")->as<DismissDirection>()
                                                                            : DismissDirection::Down);
        m_swipe->setProperty("draggable", m_direction != DismissDirection::None);
        describeBar(QAccessible::Notification);
    }

private:
    LayoutItem *buildAction(const Control &c, const ColorScheme &s, const ComponentTheme &st)
    {
        const Value action = c.get("action");
        // An action given as a control is read as a child; a string action only supplies the
        // label.
        const ControlPtr control = action.isControl() ? c.child("action", false) : nullptr;
        const bool disabled = control && control->disabled();
        QString label = action.isString() ? action.toString() : QStringLiteral("Action");
        QColor text = st.get<QColor>("action_text_color").value_or(s.inversePrimary);
        QColor bg = st.get<QColor>("action_bgcolor").value_or(QColor(Qt::transparent));
        if (control) {
            label = control->getString("label", QStringLiteral("Action"));
            text = ui::color(control->get("text_color"), &s).value_or(text);
            bg = ui::color(control->get("bgcolor"), &s).value_or(bg);
            // A disabled action control switches to its disabled colors, or the theme's, else the
            // onInverseSurface text color at 38% opacity on a transparent background.
            if (disabled) {
                text = ui::color(control->get("disabled_text_color"), &s)
                           .value_or(st.get<QColor>("disabled_action_text_color").value_or(withAlpha(s.onInverseSurface, 0.38)));
                bg = ui::color(control->get("disabled_bgcolor"), &s)
                         .value_or(st.get<QColor>("disabled_action_bgcolor").value_or(QColor(Qt::transparent)));
            }
        }
        TextStyle style = themeStyle(*this, TextTheme::LabelLarge, text);
        m_actionLabel = textLeaf(*this, m_actionLabel, widget(), label, style, false);
        m_action.box->setChild(m_actionLabel);
        m_action.box->setPadding(QMarginsF(12, 0, 12, 0));
        m_action.box->setMinSize(QSizeF(48, 40));
        // A disabled action button is drawn but not enabled, and actionPressed also skips it.
        m_action.set({{"containerColor", bg},
                      {"overlayColors", QVariantList{QColor(Qt::transparent), withAlpha(text, 0.08),
                                                     withAlpha(text, 0.10), withAlpha(text, 0.10)}},
                      {"radius", -1.0},
                      {"enabled", !disabled}});
        accessibility::describe(m_action.look, {.role = QAccessible::Button, .name = label});
        return m_action.box;
    }

    bool actionOverflows(const Control &c, const ComponentTheme &st, bool floating, std::optional<double> width) const
    {
        QQuickWindow *window = m_item->window();
        // Returns false before the label has a visual, since there is no width to measure yet.
        if (!window || !m_actionLabel || !m_actionLabel->visual())
            return false;
        const double threshold = c.getDouble("action_overflow_threshold", st.get<double>("action_overflow_threshold").value_or(0.25));
        qreal barWidth = window->width();
        if (floating && width) {
            barWidth = *width;
        } else if (floating) {
            const QMarginsF margin = ui::insets(c.get("margin"), st.get<QMarginsF>("inset_padding").value_or(QMarginsF(15, 5, 15, 10)));
            // Only a floating bar without a width loses its margins; a fixed bar measures against
            // the full window width.
            barWidth -= margin.left() + margin.right();
        }
        // The action's width is the label plus 12 on each side, at least 48. Example: window 400,
        // fixed bar, label 100 gives 124, and 124/400 = 0.31 > 0.25, so it overflows.
        const qreal actionWidth = std::max<qreal>(48, m_actionLabel->visual()->implicitWidth() + 24);
        // A zero-width bar never overflows, which also avoids dividing by zero.
        return barWidth > 0 && actionWidth / barWidth > threshold;
    }

    // The offset a drag gives along the directions the bar may leave in (LTR: end is left).
    QPointF allowed(QPointF d) const
    {
        const bool rtl = widget()->isRtl();
        // Drags outside the allowed directions become zero. Example: Down with a drag of (10, -30)
        // gives (0, 0).
        switch (m_direction) {
        case DismissDirection::Horizontal: return {d.x(), 0};
        case DismissDirection::EndToStart: return {rtl ? std::max<qreal>(0, d.x()) : std::min<qreal>(0, d.x()), 0};
        case DismissDirection::StartToEnd: return {rtl ? std::min<qreal>(0, d.x()) : std::max<qreal>(0, d.x()), 0};
        case DismissDirection::Vertical: return {0, d.y()};
        case DismissDirection::Up: return {0, std::min<qreal>(0, d.y())};
        case DismissDirection::Down: return {0, std::max<qreal>(0, d.y())};
        case DismissDirection::None: break;
        }
        return {};
    }

    // Swiped: the bar follows the pointer in its dismiss direction; let go past 40% of its size
    // (or flung that way) it closes, else it slides back.
    void onSwipe(const QString &name, const QVariant &data)
    {
        // The look sends [dx, dy] for a drag and [dx, dy, vx, vy] on release; missing entries read
        // as 0.
        const QVariantList v = data.toList();
        const QPointF offset = allowed(QPointF(v.value(0).toDouble(), v.value(1).toDouble()));
        if (name == QLatin1String("drag")) {
            if (!m_dragging) {
                // From where layout put it (or where a slide back stopped).
                if (!m_back)
                    m_rest = m_width->position();
                // Stops and deletes any slide back; m_back is a guarded pointer, so it may already
                // be null.
                delete m_back;
                m_dragging = true;
            }
            m_width->setPosition(m_rest + offset);
            return;
        }
        if (name != QLatin1String("release"))
            return;
        m_dragging = false;
        const QPointF speed = allowed(QPointF(v.value(2).toDouble(), v.value(3).toDouble()));
        // Example: a 300-wide bar dragged 130 horizontally passes 40% (120), so it closes.
        const bool far = std::abs(offset.x()) > m_surface.box->width() * 0.4 || std::abs(offset.y()) > m_surface.box->height() * 0.4;
        const bool flung = std::abs(speed.x()) > 700 || std::abs(speed.y()) > 700;
        // A fling with no allowed offset (for example, upward on a Down bar) does not close it.
        if ((far || flung) && offset != QPointF()) {
            closeBar();
            return;
        }
        // Slides back to the rest position in 150 ms; the animation deletes itself, which nulls
        // m_back.
        m_back = new QVariantAnimation(m_width);
        m_back->setDuration(150);
        m_back->setStartValue(m_width->position());
        m_back->setEndValue(m_rest);
        QObject::connect(m_back, &QVariantAnimation::valueChanged, m_width,
                         [this](const QVariant &p) { m_width->setPosition(p.toPointF()); });
        m_back->start(QAbstractAnimation::DeleteWhenStopped);
    }

    void actionPressed()
    {
        const ControlPtr c = control();
        const Value action = c->get("action");
        if (action.isControl()) {
            const ControlPtr a = c->child("action", false);
            // A disabled or missing action control does nothing, and the bar stays open.
            if (!a || a->disabled())
                return;
            a->triggerEvent(QStringLiteral("click"));
        } else {
            // A string action is reported on the bar itself as "action".
            c->triggerEvent(QStringLiteral("action"));
        }
        closeBar();
    }

    ConstrainedBox *m_width;
    Surface m_surface;
    FlexLayout *m_row;
    BoxLayout *m_text;
    buttons::Surface m_action, m_close;
    VisualLeaf *m_actionLabel = nullptr;
    VisualLeaf *m_closeGlyph = nullptr;
    QTimer m_timer;
    FlexLayout *m_column, *m_actionRow;
    EventRelay *m_swipeRelay;
    QQuickItem *m_swipe;
    DismissDirection m_direction = DismissDirection::Down;
    // Set only while a slide back runs; a drag that starts then takes over from it.
    QPointer<QVariantAnimation> m_back;
    // Where layout put the bar before a drag; the drag offsets and slide backs are measured from
    // here.
    QPointF m_rest;
    bool m_dragging = false;
    QMetaObject::Connection m_widthWatch;
};

class BannerControl : public HostedBarView {
public:
    // Builds the fixed part of the tree once, m_place → surface → m_column; the rows inside are
    // rebuilt by buildBar.
    explicit BannerControl(ControlWidget *widget) : HostedBarView(widget, SnackBarHost::Slot::Banner)
    {
        m_surface = makeSurface(widget);
        m_column = new FlexLayout;
        m_column->setParent(widget);
        m_row = new FlexLayout;
        m_row->setParent(widget);
        m_actions = new FlexLayout;
        m_actions->setParent(widget);
        m_leading = new BoxLayout;
        m_leading->setParent(widget);
        m_text = new BoxLayout;
        m_text->setParent(widget);
        m_text->parentData.flex = 1;
        m_actionBar = new BoxLayout;
        m_actionBar->setParent(widget);
        m_divider = new BoxLayout;
        m_divider->setParent(widget);
        // Gives the divider a minimum size of 1 by 1, so it shows as a one-pixel line.
        m_divider->setMinSize(QSizeF(1, 1));
        m_place->setChild(m_surface.box);
        m_surface.box->setChild(m_column);
        canDescribe(*this, m_surface.box);
    }

protected:
    QList<QByteArray> contentSlots() const override { return {"content", "actions", "leading"}; }
    QQuickItem *accessibleItem() const override { return m_surface.box; }

    void buildBar() override
    {
        const Control &c = *control();
        VORN_DEBUG(QStringLiteral("Banner build: %1").arg(c.id()));
        if (!hasContent(c, "content"))
            throw VornError(QStringLiteral("Banner.content must be provided and visible"));
        // Checks only that the "actions" slot holds children.
        if (c.children("actions").isEmpty())
            throw VornError(QStringLiteral("Banner.actions must be provided and at least one action should be visible"));
        const ColorScheme &s = theme().scheme;
        const ComponentTheme bt = theme().material.component("banner_theme");
        // A color from the control, else the same key in the banner theme, else the default given.
        auto themed = [&](QByteArrayView key, QColor def) {
            return ui::color(c.get(key), &s).value_or(bt.get<QColor>(key).value_or(def));
        };
        // A control's key wins even when its value is null; otherwise the theme's value, else the
        // default.
        auto insets = [&](QByteArrayView key, QMarginsF def) {
            return c.has(key) ? ui::insets(c.get(key)) : bt.get<QMarginsF>(key).value_or(def);
        };

        // At the top of the window, full width.
        m_place->setAlignment(LayoutAlignment{0, -1});
        m_place->setPadding(insets("margin", {}));
        BoxPaint paint;
        paint.decoration.color = themed("bgcolor", s.surfaceContainerLow);
        paint.decoration.shadows = elevationShadows(c.getDouble("elevation", bt.get<double>("elevation").value_or(0)),
                                                    themed("shadow_color", s.shadow));
        m_surface.paint->setPaint(paint);

        const QList<ControlWidget *> actions = buildWidgets("actions");
        // Several actions, or "force_actions_below", move the actions to a bar of their own under
        // the message.
        const bool below = c.getBool("force_actions_below") || actions.size() > 1;
        // Leading, message and (on one line) the action.
        QList<LayoutItem *> line;
        // Leading icon or control, 24 in size; when there is none, the box is emptied and left out
        // of the line.
        if (LayoutItem *leading = buildIconOrWidget("leading", s.onSurfaceVariant, 24)) {
            m_leading->setPadding(insets("leading_padding", {0, 0, 16, 0}));
            m_leading->setChild(leading);
            line.append(m_leading);
        } else {
            m_leading->setChild(nullptr);
        }
        // Layered in order: the body style, then the theme's content style, then the control's
        // own.
        const TextStyle textStyle = themeStyle(*this, TextTheme::BodyMedium, s.onSurface)
                                        .merge(bt.get<TextStyle>("content_text_style").value_or(TextStyle{}))
                                        .merge(getTextStyle(c, "content_text_style", &s).value_or(TextStyle{}));
        m_text->setPadding(insets("content_padding", {0, 0, 0, 0}));
        m_text->setChild(buildTextOrWidget("content", &textStyle));
        line.append(m_text);

        FlexLayout::Params ap;
        ap.direction = Axis::Horizontal;
        ap.mainAlignment = MainAxisAlignment::End;
        ap.crossAlignment = CrossAxisAlignment::Center;
        // Inline, the actions take only the width they need; below, they fill the bar and
        // end-align.
        ap.mainSizeMin = !below;
        ap.spacing = 8;
        ap.rtl = widget()->isRtl();
        m_actions->setParams(ap);
        m_actions->setLayoutChildren(QList<LayoutItem *>(actions.begin(), actions.end()));
        if (!below)
            line.append(m_actions);

        FlexLayout::Params lp;
        lp.direction = Axis::Horizontal;
        lp.crossAlignment = CrossAxisAlignment::Center;
        lp.rtl = widget()->isRtl();
        m_row->setParams(lp);
        m_row->setLayoutChildren(line);

        const bool hasLeading = c.has("leading");
        QList<LayoutItem *> rows;
        // Below: 24 above the message and 4 under it; inline: 10 above and below, with 8 at the
        // end beside the actions.
        auto *rowBox = rowPadding(below ? QMarginsF(hasLeading ? 16 : 16, 24, 16, 4) : QMarginsF(16, 10, 8, 10));
        rowBox->setChild(m_row);
        rows.append(rowBox);
        if (below) {
            m_actionBar->setPadding(QMarginsF(8, 0, 8, 8));
            // The action bar is at least 52 high unless "min_action_bar_height" says otherwise.
            m_actionBar->setMinSize(QSizeF(0, c.getDouble("min_action_bar_height", 52)));
            m_actionBar->setChild(m_actions);
            rows.append(m_actionBar);
        }
        // The divider's background visual is created on the first build and recolored on each
        // later one.
        if (!m_divider->background())
            m_divider->setBackground(context()->createVisual(QStringLiteral("BoxBackground"), m_divider, {}));
        m_divider->background()->setProperty("color", themed("divider_color", s.outlineVariant));
        describeBar(QAccessible::AlertMessage);
        // The divider is always the last row, under the message or the actions.
        rows.append(m_divider);
        FlexLayout::Params col;
        col.direction = Axis::Vertical;
        col.crossAlignment = CrossAxisAlignment::Stretch;
        col.mainSizeMin = true;
        m_column->setParams(col);
        m_column->setLayoutChildren(rows);
    }

private:
    // One padding box, created on the first call and reused with new padding on each build.
    BoxLayout *rowPadding(const QMarginsF &padding)
    {
        if (!m_rowBox) {
            m_rowBox = new BoxLayout;
            m_rowBox->setParent(widget());
        }
        m_rowBox->setPadding(padding);
        return m_rowBox;
    }

    Surface m_surface;
    FlexLayout *m_column, *m_row, *m_actions;
    BoxLayout *m_leading, *m_text, *m_actionBar, *m_divider;
    BoxLayout *m_rowBox = nullptr;
};

} // namespace

// Returns a new snack bar view, owned by the caller.
std::unique_ptr<ControlView> createSnackBarControl(ControlWidget *widget)
{
    return std::make_unique<SnackBarControl>(widget);
}

// Returns a new banner view, owned by the caller.
std::unique_ptr<ControlView> createBannerControl(ControlWidget *widget)
{
    return std::make_unique<BannerControl>(widget);
}
