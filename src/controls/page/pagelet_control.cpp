// Pagelet: the frame of a view (app bar, body, bottom bar, floating action button, drawers,
// persistent bottom sheet) used as an ordinary control, e.g. a phone-sized mock-up on a page.

#include "controls/page/page_controls.h"
#include "controls/page/page_frame.h"
#include "framework/control_widget.h"
#include "framework/ui_props.h"
#include "layout/box_layouts.h"
#include "models/diagnostics.h"
#include "models/errors.h"

#include <QPointer>

namespace {

// Nests guard, frame and a body stack that holds the content and any bottom sheet; the frame
// places bar, body, bottom bar, floating button and drawers around them. Only drawer methods are
// answered; any other method name gets an error reply.
class PageletControl : public ControlView, public ViewHandle {
public:
    explicit PageletControl(ControlWidget *widget) : ControlView(widget)
    {
        m_guard = new HeightGuardLayout(context(), QStringLiteral("Pagelet"));
        adoptItem(m_guard);
        m_frame = new FrameLayout(context());
        m_frame->setParent(m_guard);
        m_frame->setClip(false);
        m_guard->setChild(m_frame);
        m_body = new StackLayout;
        m_body->setParent(m_frame);
        m_body->setFit(StackFit::Expand);
        m_parts = std::make_unique<PageFrame>(widget, m_frame);
        // The listener is removed in the destructor through m_methodsOwner, which holds the
        // control for that purpose.
        m_methods = control()->addInvokeMethodListener([this](const QString &name, const Value &, MethodReply reply) {
            if (!m_parts->handleDrawerMethod(name, reply))
                reply({}, QStringLiteral("Unknown Pagelet method: ") + name);
        });
        m_methodsOwner = control();
    }
    ~PageletControl() override
    {
        if (m_methodsOwner)
            m_methodsOwner->removeInvokeMethodListener(m_methods);
        // Child lists are cleared before the layouts are deleted, so no layout still refers to a
        // deleted item; body and frame go before the guard that holds them.
        m_body->setLayoutChildren({});
        m_frame->setParts({});
        m_guard->setChild(nullptr);
        delete m_body;
        delete m_frame;
        delete m_guard;
    }
    LayoutItem *item() const override { return m_guard; }

    void build() override
    {
        const Control &c = *control();
        VORN_DEBUG(QStringLiteral("Pagelet build: %1").arg(c.id()));
        ControlWidget *content = buildWidget("content");
        // A missing or hidden content control throws and fails the build.
        if (!content)
            throw VornError(QStringLiteral("Pagelet.content must be provided and visible"));
        // Drawers are set before the bar is built, so the bar can offer a drawer button.
        m_parts->setDrawers(c.child("drawer"), c.child("end_drawer"));
        // A bar of another type is ignored.
        const ControlPtr bar = c.child("appbar");
        const bool barType = bar && (bar->type() == QLatin1String("AppBar") || bar->type() == QLatin1String("CupertinoAppBar"));
        ControlWidget *appBar = barType ? buildWidget("appbar", true) : nullptr;
        // Clearing the appbar slot removes a bar made by an earlier build.
        if (!barType)
            reconcile("appbar", {});
        // A bar kept from the previous build is rebuilt so its latest changes reach this frame.
        if (appBar && appBar == m_appBar)
            appBar->rebuild(); // its changes come here (as for a view's bar)
        m_appBar = appBar;
        // A navigation bar takes the bottom slot; bottom_appbar is used only without one and is
        // dropped otherwise.
        ControlWidget *bottom = buildWidget("navigation_bar");
        if (!bottom)
            bottom = buildWidget("bottom_appbar");
        else
            reconcile("bottom_appbar", {});
        ControlWidget *drawer = buildWidget("drawer");
        ControlWidget *endDrawer = buildWidget("end_drawer");
        QList<LayoutItem *> body{content};
        if (ControlWidget *sheet = buildWidget("bottom_sheet")) {
            // Pinned to the left, right and bottom edges of the body stack.
            sheet->parentData.left = 0;
            sheet->parentData.right = 0;
            sheet->parentData.bottom = 0;
            body.append(sheet);
        }
        m_body->setLayoutChildren(body);
        m_frame->setParts({appBar, m_body, bottom, buildWidget("floating_action_button"), drawer, endDrawer});
        m_frame->setFabLocation(getFloatingActionButtonLocation(c));
        m_frame->setRtl(widget()->isRtl());
        m_frame->setBodyBehindAppBar(appBar && isTranslucentCupertinoBar(*appBar->control(), theme()));
        // Background order: bgcolor, then the Cupertino scaffold color, then the scheme's surface
        // color.
        const QColor pageBg = theme().material.cupertino.scaffoldBackgroundColor;
        m_frame->setBackground(
            ui::color(c.get("bgcolor"), &theme().scheme).value_or(pageBg.isValid() ? pageBg : theme().scheme.surface));
        // An open drawer stays inside the pagelet.
        m_frame->setClip(drawer || endDrawer);
    }

    // ViewHandle: a pagelet is no route; only its drawers answer.
    bool handleBack() override
    {
        // Back closes both drawers without animation and is consumed; with none open it passes on.
        if (!m_frame->anyDrawerOpen())
            return false;
        m_frame->setDrawerOpen(false, false);
        m_frame->setDrawerOpen(true, false);
        return true;
    }
    bool impliesBackButton() const override { return false; }
    bool hasDrawer(bool end) const override { return m_parts->hasDrawer(end); }
    void openDrawer(bool end) override { m_frame->setDrawerOpen(end, true); }
    bool drawerOpen() const override { return m_frame->anyDrawerOpen(); }

private:
    HeightGuardLayout *m_guard;
    FrameLayout *m_frame;
    StackLayout *m_body;
    std::unique_ptr<PageFrame> m_parts;
    QPointer<ControlWidget> m_appBar;
    int m_methods = -1;
    ControlPtr m_methodsOwner;
};

} // namespace

std::unique_ptr<ControlView> createPageletControl(ControlWidget *widget)
{
    return std::make_unique<PageletControl>(widget);
}
