// View: one screen of the page. Its body is a padded column of "controls" on the page
// background; the last view also hosts the page's overlay and dialog controls.

#include "framework/control_widget.h"
#include "controls/page/page_controls.h"
#include "framework/scrolling/scrollable_control.h"
#include "framework/ui_props.h"
#include "layout/box_layouts.h"
#include "layout/flex_layout.h"
#include "models/diagnostics.h"

namespace {

class ViewControl : public ItemControlView<StackLayout> {
public:
    explicit ViewControl(ControlWidget *widget) : ItemControlView(widget)
    {
        m_item->setFit(StackFit::Expand);
        m_body = new BoxLayout;
        m_body->setParent(m_item);
        m_column = new FlexLayout;
        m_column->setParent(m_body);
        m_scroll = std::make_unique<ScrollableControl>(widget, ScrollableControl::Options{nullptr, false});
        m_methods = control()->addInvokeMethodListener([this](const QString &name, const Value &args, MethodReply reply) {
            if (m_scroll->handleMethod(name, args, reply))
                return;
            reply({}, std::nullopt);
        });
        m_methodsOwner = control();
    }
    ~ViewControl() override
    {
        unwatch();
        if (m_methodsOwner)
            m_methodsOwner->removeInvokeMethodListener(m_methods);
        m_item->setLayoutChildren({});
        m_body->setChild(nullptr);
        m_scroll.reset();
        delete m_column;
        delete m_body;
    }

    Decorations decorations() const override { return Decorations::None; }

    void build() override
    {
        const Control &c = *control();
        VORN_DEBUG(QStringLiteral("View build: %1").arg(c.id()));
        const ColorScheme &scheme = theme().scheme;

        FlexLayout::Params p;
        p.direction = Axis::Vertical;
        p.spacing = ui::number(c.get("spacing")).value_or(10);
        p.mainAlignment = ui::mainAxisAlignment(c.get("vertical_alignment"), MainAxisAlignment::Start);
        p.crossAlignment = ui::crossAxisAlignment(c.get("horizontal_alignment"), CrossAxisAlignment::Start);
        p.rtl = widget()->isRtl();
        m_column->setParams(p);
        m_column->setLayoutChildren(items(buildWidgets("controls")));
        m_body->setChild(m_scroll->build(m_column, Axis::Vertical));
        m_body->setPadding(ui::insets(c.get("padding"), QMarginsF(10, 10, 10, 10)));

        const QColor bg = ui::color(c.get("bgcolor"), &scheme).value_or(scheme.surface);
        if (!m_background) {
            m_background = context()->createVisual(QStringLiteral("BoxBackground"), m_body, {{"color", bg}});
            m_body->setBackground(m_background);
        } else {
            m_background->setProperty("color", bg);
        }

        // Overlay and dialogs: only on the page's last view.
        QList<LayoutItem *> layers{m_body};
        const ControlPtr page = c.parent();
        ControlPtr overlay, dialogs;
        if (page) {
            overlay = page->child("_overlay", false);
            dialogs = page->child("_dialogs", false);
            const QList<ControlPtr> views = page->children("views");
            const bool last = !views.isEmpty() && views.last()->id() == c.id();
            if (overlay && dialogs && last) {
                for (ControlWidget *w : buildOverlay("overlay", overlay))
                    layers.append(w);
                for (ControlWidget *w : buildOverlay("dialogs", dialogs))
                    layers.append(w);
            } else {
                reconcile("overlay", {});
                reconcile("dialogs", {});
            }
        }
        watch(overlay, dialogs);
        m_item->setLayoutChildren(layers);
    }

private:
    static QList<LayoutItem *> items(const QList<ControlWidget *> &widgets)
    {
        return QList<LayoutItem *>(widgets.begin(), widgets.end());
    }

    QList<ControlWidget *> buildOverlay(QByteArrayView slot, const ControlPtr &holder)
    {
        return reconcile(slot, holder->children("controls"));
    }

    void watch(const ControlPtr &overlay, const ControlPtr &dialogs)
    {
        if (overlay == m_overlay && dialogs == m_dialogs)
            return;
        unwatch();
        m_overlay = overlay;
        m_dialogs = dialogs;
        ControlWidget *w = widget();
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

    BoxLayout *m_body = nullptr;
    FlexLayout *m_column = nullptr;
    std::unique_ptr<ScrollableControl> m_scroll; // the body's scrolling
    QQuickItem *m_background = nullptr;
    ControlPtr m_overlay, m_dialogs;
    int m_overlayListener = -1, m_dialogsListener = -1;
    int m_methods = -1;
    ControlPtr m_methodsOwner;
};

} // namespace

std::unique_ptr<ControlView> createViewControl(ControlWidget *widget)
{
    return std::make_unique<ViewControl>(widget);
}
