// BottomAppBar: the Material 3 bottom bar around its "content". With a notched "shape" and a
// docked floating action button in the same frame, the bar cuts a notch round the button
// ("notch_margin" away from it): a circle for "circular", the button's own outline for "auto".

#include "controls/navigation/nav_support.h"
#include "controls/navigation/navigation_controls.h"
#include "controls/page/page_frame.h"
#include "framework/control_widget.h"
#include "framework/ui_props.h"
#include "models/diagnostics.h"
#include "props/borders.h"
#include "props/theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QQuickPaintedItem>

namespace {

// The bar's surface: its outline less the notch, filled, with a soft shadow above.
class NotchedSurface : public QQuickPaintedItem {
public:
    // Curved outlines and the notch are painted with anti-aliasing.
    explicit NotchedSurface(QQuickItem *parent = nullptr) : QQuickPaintedItem(parent) { setAntialiasing(true); }
    QColor color, shadow;
    qreal elevation = 0, radius = 0, margin = 4;
    std::optional<NotchedShape> shape;
    QRectF guest; // the button, in this item's coordinates; empty: no notch
    std::optional<OutlinedBorder> guestShape;

    QPainterPath outline() const
    {
        QPainterPath host;
        const QRectF box(0, 0, width(), height());
        // An automatic shape gives its own host outline; otherwise a rounded rectangle of
        // "border_radius", or a plain rectangle at 0.
        if (shape && shape->kind == NotchedShape::Kind::Automatic)
            host = shape->host.path(box);
        else if (radius > 0)
            host.addRoundedRect(box, radius, radius);
        else
            host.addRect(box);
        // No notch without a notched shape or a button, or when the button does not come within
        // the margin above or below the bar.
        if (!shape || guest.isEmpty() || !guest.intersects(box.adjusted(0, -margin, 0, margin)))
            return host;
        QPainterPath notch;
        // The cut is the button grown by the margin on every side, e.g. a 56 button with margin 4
        // cuts 64.
        const QRectF cut = guest.adjusted(-margin, -margin, margin, margin);
        if (shape->kind == NotchedShape::Kind::Circular) {
            notch.addEllipse(cut);
        } else {
            // For "auto", the shape's own guest outline comes first, then the button's outline,
            // and a circle when neither is known.
            const OutlinedBorder g = shape->guest.value_or(guestShape.value_or(OutlinedBorder::ofKind(ShapeKind::Circle)));
            notch = g.path(cut);
        }
        return host.subtracted(notch);
    }

    void paint(QPainter *p) override
    {
        p->setRenderHint(QPainter::Antialiasing);
        const QPainterPath path = outline();
        // The shadow is three fills at 6% alpha, shifted up by a third, two thirds and all of the
        // elevation capped at 3 (1, 2 and 3 for elevation 3), all painted before the fill.
        if (elevation > 0) {
            QColor s = shadow;
            for (int i = 1; i <= 3; ++i) {
                s.setAlphaF(0.06f);
                p->fillPath(path.translated(0, -i * std::min<qreal>(elevation, 3) / 3), s);
            }
        }
        p->fillPath(path, color);
    }
};

class BottomAppBarControl : public ItemControlView<nav::BarBox> {
public:
    explicit BottomAppBarControl(ControlWidget *widget) : ItemControlView(widget)
    {
        // Painted behind the bar's content as a child of the bar.
        m_surface = new NotchedSurface(m_item);
        m_surface->setZ(-1);
        // A new size moves the bar's outline and where the button falls on it, so the notch is
        // computed again.
        QObject::connect(m_item, &QQuickItem::widthChanged, m_item, [this] { refresh(); });
        QObject::connect(m_item, &QQuickItem::heightChanged, m_item, [this] { refresh(); });
        m_item->setAbsorbsPointer(true);
    }

    void build() override
    {
        const Control &c = *control();
        VORN_DEBUG(QStringLiteral("BottomAppBar build: %1").arg(c.id()));
        const ColorScheme &s = theme().scheme;
        const ComponentTheme ct = theme().material.component("bottom_app_bar_theme");
        // Each value comes from the control, then the bottom app bar theme, then a Material
        // default.
        m_surface->color = ui::color(c.get("bgcolor"), &s).value_or(ct.get<QColor>("color").value_or(s.surfaceContainer));
        m_surface->shadow = ui::color(c.get("shadow_color"), &s).value_or(ct.get<QColor>("shadow_color").value_or(s.shadow));
        m_surface->elevation = ui::number(c.get("elevation")).value_or(ct.get<double>("elevation").value_or(3));
        // A control shape replaces the themed one; with neither there is no notch.
        m_surface->shape = c.has("shape") ? parseNotchedShape(c.get("shape"), &s) : ct.get<NotchedShape>("shape");
        m_surface->margin = ui::number(c.get("notch_margin")).value_or(4);
        m_surface->radius = ui::borderRadius(c.get("border_radius"));
        // A rounded bar is clipped to its corners, never without anti-aliasing.
        m_item->setClip(m_surface->radius > 0 || (c.has("clip_behavior") && c.getString("clip_behavior").toLower() != QLatin1String("none")));
        // Default height 80 and padding 16 by 12.
        m_item->setFixedHeight(ui::number(c.get("height")).value_or(ct.get<double>("height").value_or(80)));
        m_item->setPadding(ui::insets(c.get("padding"), ct.get<QMarginsF>("padding").value_or(QMarginsF(16, 12, 16, 12))));
        m_item->setChild(buildWidget("content"));
        // Refreshed at the end of build so the new shape and margin take effect at once.
        followFrame();
        refresh();
    }

    QList<QByteArray> ownProperties() const override { return {"height", "padding"}; }
    bool clipped() const { return m_item->clip(); }

private:
    // The frame the bar stands in tells where its floating button is.
    void followFrame()
    {
        FrameLayout *frame = nullptr;
        // The nearest frame up the item tree is the one whose button the bar notches round.
        for (QQuickItem *p = widget()->parentItem(); p && !frame; p = p->parentItem())
            frame = qobject_cast<FrameLayout *>(p);
        if (frame == m_frame)
            return;
        // Stops listening to the frame it left.
        if (m_frame)
            QObject::disconnect(m_frame, nullptr, m_item, nullptr);
        m_frame = frame;
        if (frame)
            QObject::connect(frame, &FrameLayout::fabRectChanged, m_item, [this] { refresh(); });
    }

    void refresh()
    {
        // A bar not yet placed under a frame looks for it again on each refresh, e.g. after a size
        // change.
        if (!m_frame)
            followFrame();
        m_surface->setSize(m_item->size());
        QRectF guest;
        // The button counts only when the frame docks it and has a rectangle for it; the rectangle
        // is mapped into the bar's coordinates, and otherwise the guest is left empty.
        if (m_frame && m_frame->fabDocked() && !m_frame->fabRect().isEmpty())
            guest = m_item->mapRectFromItem(m_frame, m_frame->fabRect());
        m_surface->guest = guest;
        m_surface->update();
    }

    NotchedSurface *m_surface;
    QPointer<FrameLayout> m_frame;
};

} // namespace

std::unique_ptr<ControlView> createBottomAppBarControl(ControlWidget *widget)
{
    return std::make_unique<BottomAppBarControl>(widget);
}
