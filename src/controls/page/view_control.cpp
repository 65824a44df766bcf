// View: one screen of the page in its frame (app bar, body, bottom bar, floating action button,
// drawers, background); the last view also hosts the page's overlay and dialog controls. A view
// that may not be popped asks the Python side ("confirm_pop") when the user goes back.

#include "controls/page/page_controls.h"
#include "controls/page/page_frame.h"
#include "controls/page/page_support.h"
#include "framework/control_widget.h"
#include "framework/scrolling/scrollable_control.h"
#include "framework/ui_props.h"
#include "layout/box_layouts.h"
#include "layout/flex_layout.h"
#include "models/diagnostics.h"
#include "painting/box_decoration_item.h"
#include "props/decoration.h"

#include <QPointer>
#include <QQuickWindow>
#include <QTimer>

namespace {

// 300 seconds, in milliseconds.
constexpr int kConfirmTimeoutMs = 300 * 1000;

// A box decoration that fills the view (behind or in front of it).
VisualLeaf *decorationLeaf(QQuickItem *parent)
{
    // The leaf is parented to the given item and expands to fill it; the decoration item is a
    // child of the leaf.
    auto *leaf = new VisualLeaf;
    leaf->setParent(parent);
    leaf->setExpands(true);
    leaf->setVisual(new BoxDecorationItem(leaf));
    return leaf;
}

// Stacks an optional decoration, the frame and an optional foreground decoration in its item; the
// frame's body is the padded scrolling column, or on the page's last view a stack of that column
// under the overlay and dialog controls. It also handles back for the page, popping itself or
// asking for confirmation.
class ViewControl : public ItemControlView<StackLayout>, public ViewHandle {
public:
    explicit ViewControl(ControlWidget *widget) : ItemControlView(widget)
    {
        m_item->setFit(StackFit::Expand);
        m_frame = new FrameLayout(context());
        m_frame->setParent(m_item);
        m_frameParts = std::make_unique<PageFrame>(widget, m_frame);
        m_body = new BoxLayout;
        m_body->setParent(m_item);
        m_column = new FlexLayout;
        m_column->setParent(m_body);
        m_scroll = std::make_unique<ScrollableControl>(widget, ScrollableControl::Options{nullptr, false});
        // Methods go first to scrolling, then to drawers, then to confirm_pop; any other name is
        // answered without an error.
        m_methods = control()->addInvokeMethodListener([this](const QString &name, const Value &args, MethodReply reply) {
            if (m_scroll->handleMethod(name, args, reply) || m_frameParts->handleDrawerMethod(name, reply))
                return;
            if (name == QLatin1String("confirm_pop")) {
                answerConfirmation(args["should_pop"].toBool());
                reply({}, std::nullopt);
                return;
            }
            reply({}, std::nullopt);
        });
        m_methodsOwner = control();
    }
    ~ViewControl() override
    {
        // Listeners on the overlay and dialogs capture the widget, so they are removed before
        // anything is torn down.
        unwatch();
        if (m_methodsOwner)
            m_methodsOwner->removeInvokeMethodListener(m_methods);
        m_item->setLayoutChildren({});
        m_frame->setParts({});
        m_body->setChild(nullptr);
        m_scroll.reset();
        delete m_column;
        delete m_body;
        delete m_bodyStack;
        delete m_frame;
        delete m_decoration;
        delete m_foreground;
    }

    Decorations decorations() const override { return Decorations::None; }

    void build() override
    {
        const Control &c = *control();
        VORN_DEBUG(QStringLiteral("View build: %1").arg(c.id()));
        const ColorScheme &scheme = theme().scheme;
        const ControlPtr page = c.parent();
        const PageContext pc = page ? pageContext(*page, context()->backend) : PageContext{};

        // Body: a padded column that scrolls as "scroll" says.
        FlexLayout::Params p;
        p.direction = Axis::Vertical;
        // Defaults: spacing 10, start alignment on both axes, and padding 10 on every side.
        p.spacing = ui::number(c.get("spacing")).value_or(10);
        p.mainAlignment = ui::mainAxisAlignment(c.get("vertical_alignment"), MainAxisAlignment::Start);
        p.crossAlignment = ui::crossAxisAlignment(c.get("horizontal_alignment"), CrossAxisAlignment::Start);
        p.rtl = widget()->isRtl();
        m_column->setParams(p);
        m_column->setLayoutChildren(items(buildWidgets("controls")));
        m_body->setChild(m_scroll->build(m_column, Axis::Vertical));
        m_body->setPadding(ui::insets(c.get("padding"), QMarginsF(10, 10, 10, 10)));

        // Overlay and dialogs: only on the page's last view.
        QList<LayoutItem *> bodyLayers{m_body};
        ControlPtr overlay, dialogs;
        if (page) {
            overlay = page->child("_overlay", false);
            dialogs = page->child("_dialogs", false);
            const QList<ControlPtr> views = page->children("views");
            // The view counts as last when its id matches the page's last view; only then, and
            // when both overlay and dialogs exist, are their controls layered over the body,
            // overlay first and dialogs on top.
            const bool last = !views.isEmpty() && views.last()->id() == c.id();
            if (overlay && dialogs && last) {
                for (ControlWidget *w : reconcile("overlay", overlay->children("controls")))
                    bodyLayers.append(w);
                for (ControlWidget *w : reconcile("dialogs", dialogs->children("controls")))
                    bodyLayers.append(w);
            } else {
                // Other views drop any overlay or dialog widgets they built while they were last.
                reconcile("overlay", {});
                reconcile("dialogs", {});
            }
        }
        // Runs even without a page, so listeners from an earlier build are removed.
        watch(overlay, dialogs);

        // The body with the layers above it is the frame's body.
        LayoutItem *body = m_body;
        // The stack is made on first need and kept; when no layers remain it is only emptied.
        if (bodyLayers.size() > 1) {
            if (!m_bodyStack) {
                m_bodyStack = new StackLayout;
                m_bodyStack->setParent(m_item);
                m_bodyStack->setFit(StackFit::Expand);
            }
            m_bodyStack->setLayoutChildren(bodyLayers);
            body = m_bodyStack;
        } else if (m_bodyStack) {
            m_bodyStack->setLayoutChildren({});
        }

        // The frame's parts (the drawers first: an app bar offers the drawer's button).
        m_frameParts->setDrawers(c.child("drawer"), c.child("end_drawer"));
        // The bar tells the view of its changes (its background decides where the body starts),
        // so a bar kept from the last build reads them here.
        ControlWidget *appBar = buildWidget("appbar", true);
        if (appBar && appBar == m_appBar)
            appBar->rebuild();
        m_appBar = appBar;
        ControlWidget *bottom = buildWidget("navigation_bar");
        if (!bottom)
            bottom = buildWidget("bottom_appbar");
        else
            reconcile("bottom_appbar", {});
        ControlWidget *drawer = buildWidget("drawer");
        ControlWidget *endDrawer = buildWidget("end_drawer");
        m_frame->setParts({appBar, body, bottom, buildWidget("floating_action_button"), drawer, endDrawer});
        m_frame->setFabLocation(getFloatingActionButtonLocation(c));
        m_frame->setRtl(widget()->isRtl());
        m_frame->setBodyBehindAppBar(appBar && isTranslucentCupertinoBar(*appBar->control(), theme()));
        // The scaffold color follows the page's design; bgcolor overrides it, and the scheme's
        // surface fills in when the theme has no valid color.
        const QColor pageBg = pc.design == PageDesign::Cupertino ? theme().material.cupertino.scaffoldBackgroundColor
                                                                 : theme().material.scaffoldBackgroundColor;
        m_frame->setBackground(ui::color(c.get("bgcolor"), &scheme).value_or(pageBg.isValid() ? pageBg : scheme.surface));

        // Decorations behind and in front of the whole view.
        QList<LayoutItem *> layers;
        if (auto d = getBoxDecoration(c, "decoration", &scheme)) {
            // Decoration leaves are made lazily and reused; without a decoration the leaf is left
            // out of the layers.
            if (!m_decoration)
                m_decoration = decorationLeaf(m_item);
            static_cast<BoxDecorationItem *>(m_decoration->visual())->setPaint(BoxPaint{*d, {}});
            layers.append(m_decoration);
        }
        layers.append(m_frame);
        if (auto d = getBoxDecoration(c, "foreground_decoration", &scheme)) {
            if (!m_foreground)
                m_foreground = decorationLeaf(m_item);
            static_cast<BoxDecorationItem *>(m_foreground->visual())->setPaint(BoxPaint{*d, {}});
            layers.append(m_foreground);
        }
        m_item->setLayoutChildren(layers);
    }

    // ViewHandle
    bool handleBack() override
    {
        // An open drawer is closed first, and that consumes the back action.
        if (m_frame->anyDrawerOpen()) {
            m_frame->setDrawerOpen(false, false);
            m_frame->setDrawerOpen(true, false);
            return true;
        }
        const Control &c = *control();
        PageHandle *page = pageHandleOf(widget());
        // can_pop defaults to true; the result of popping decides whether back was handled.
        if (c.getBool("can_pop", true))
            return page && page->popView(c);
        // A view that may not pop lets back through unless on_confirm_pop is exactly true; then
        // back is consumed while the Python side answers.
        if (c.get("on_confirm_pop") != Value(true))
            return false;
        startConfirmation();
        return true;
    }
    bool impliesBackButton() const override
    {
        // Every view but the first implies a back button.
        PageHandle *page = pageHandleOf(widget());
        return page && !page->isFirstView(*control());
    }
    bool hasDrawer(bool end) const override { return m_frameParts->hasDrawer(end); }
    void openDrawer(bool end) override { m_frame->setDrawerOpen(end, true); }
    bool drawerOpen() const override { return m_frame->anyDrawerOpen(); }
    ScrollArea *bodyScrollArea() const override { return m_scroll->area(); }
    RouteStepTarget *routeStepTarget() const override
    {
        // Only an app bar that follows routes is the route step target.
        auto *bar = m_appBar ? dynamic_cast<RouteStepTarget *>(m_appBar->view()) : nullptr;
        return bar && bar->followsRoutes() ? bar : nullptr;
    }

private:
    static QList<LayoutItem *> items(const QList<ControlWidget *> &widgets)
    {
        return QList<LayoutItem *>(widgets.begin(), widgets.end());
    }

    // Sends "confirm_pop" and waits for the answer ("confirm_pop" method) for at most 300 s; an
    // earlier confirmation still waiting is dropped (only the newest answer counts).
    void startConfirmation()
    {
        ++m_confirmation;
        m_pending = true;
        const quint64 token = m_confirmation;
        // Tokens keep an old timer from clearing a newer wait: after confirmations 1 and 2, timer
        // 1 fires with the counter at 2 and leaves the wait for 2 alone. The timer is tied to the
        // item, so it is dropped with the view.
        QTimer::singleShot(kConfirmTimeoutMs, m_item, [this, token] {
            if (m_pending && m_confirmation == token)
                m_pending = false;
        });
        control()->triggerEvent(QStringLiteral("confirm_pop"));
    }

    void answerConfirmation(bool shouldPop)
    {
        // An answer after the timeout, or without a request, is ignored.
        if (!m_pending)
            return;
        m_pending = false;
        // A refusal only ends the wait; without a window nothing is popped.
        if (!shouldPop || !m_item->window())
            return;
        PageHandle *page = pageHandleOf(widget());
        if (!page)
            return;
        if (page->isFirstView(*control())) {
            // Nothing below: going back from the first view leaves the application.
            if (QQuickWindow *w = m_item->window())
                QTimer::singleShot(0, w, [w] { w->close(); });
            return;
        }
        page->popView(*control());
    }

    void watch(const ControlPtr &overlay, const ControlPtr &dialogs)
    {
        // Unchanged controls keep their listeners, so a rebuild does not add listeners each time.
        if (overlay == m_overlay && dialogs == m_dialogs)
            return;
        unwatch();
        m_overlay = overlay;
        m_dialogs = dialogs;
        ControlWidget *w = widget();
        // Any change to the overlay or dialog control rebuilds this view, so its layers follow.
        if (m_overlay)
            m_overlayListener = m_overlay->addListener([w] { w->rebuild(); });
        if (m_dialogs)
            m_dialogsListener = m_dialogs->addListener([w] { w->rebuild(); });
    }

    void unwatch()
    {
        if (m_overlay)
            m_overlay->removeListener(m_overlayListener);
        if (m_dialogs)
            m_dialogs->removeListener(m_dialogsListener);
        m_overlay.reset();
        m_dialogs.reset();
    }

    FrameLayout *m_frame = nullptr;
    std::unique_ptr<PageFrame> m_frameParts;
    QPointer<ControlWidget> m_appBar;
    BoxLayout *m_body = nullptr;
    StackLayout *m_bodyStack = nullptr; // the body under the overlay and dialog controls
    FlexLayout *m_column = nullptr;
    std::unique_ptr<ScrollableControl> m_scroll; // the body's scrolling
    VisualLeaf *m_decoration = nullptr, *m_foreground = nullptr;
    ControlPtr m_overlay, m_dialogs;
    int m_overlayListener = -1, m_dialogsListener = -1;
    int m_methods = -1;
    ControlPtr m_methodsOwner;
    bool m_pending = false;      // a pop confirmation waits for its answer
    quint64 m_confirmation = 0;  // the newest confirmation
};

} // namespace

std::unique_ptr<ControlView> createViewControl(ControlWidget *widget)
{
    return std::make_unique<ViewControl>(widget);
}
