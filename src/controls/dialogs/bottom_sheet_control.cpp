// Sheets: the Material modal bottom sheet (drag handle, drag down to close, 9/16 of the height
// unless scrollable or full screen), the iOS-style modal popup from the bottom edge, and the
// iOS-style action sheet that usually fills it.

#include "controls/dialogs/dialog_support.h"
#include "controls/dialogs/dialogs_controls.h"
#include "controls/toggles/toggle_support.h"
#include "framework/accessibility.h"
#include "framework/control_widget.h"
#include "framework/event_relay.h"
#include "layout/flex_layout.h"
#include "models/diagnostics.h"
#include "models/errors.h"
#include "painting/box_decoration_item.h"
#include "props/animations.h"
#include "props/borders.h"
#include "props/geometry.h"

#include <QPropertyAnimation>

using namespace dialogs;

namespace {

// Shorthand for an unbounded size in the constraint ranges below.
constexpr qreal kInfinity = LayoutConstraints::kInfinity;

class BottomSheetControl : public ModalDialogView {
public:
    // Chain: place → size → surface → column. The body box flexes loosely so the content gives way
    // inside the height cap.
    explicit BottomSheetControl(ControlWidget *widget) : ModalDialogView(widget)
    {
        m_place = new BoxLayout;
        m_place->setParent(widget);
        m_size = new ConstrainedBox;
        m_size->setParent(widget);
        m_surface = makeSurface(widget);
        m_column = new FlexLayout;
        m_column->setParent(widget);
        m_body = new BoxLayout;
        m_body->setParent(widget);
        m_body->parentData.flex = 1;
        m_body->parentData.flexLoose = true;
        m_handleRow = new FlexLayout;
        m_handleRow->setParent(widget);
        m_place->setChild(m_size);
        m_size->setChild(m_surface.box);
        m_surface.box->setChild(m_column);
        // The pointer over the sheet: taken, and dragged when "draggable".
        m_relay = new EventRelay([this](const QString &n, const QVariant &d) { onDrag(n, d); }, m_place);
        m_drag = context()->createVisual(QStringLiteral("SheetDragArea"), m_surface.box,
                                         {{"relay", QVariant::fromValue<QObject *>(m_relay)}});
        m_drag->setZ(-0.5);
        // The drag area follows the surface's size on every width or height change.
        QObject::connect(m_surface.box, &QQuickItem::widthChanged, m_drag, [this] { m_drag->setSize(m_surface.box->size()); });
        QObject::connect(m_surface.box, &QQuickItem::heightChanged, m_drag, [this] { m_drag->setSize(m_surface.box->size()); });
    }

protected:
    QList<QByteArray> contentSlots() const override { return {"content"}; }

    DialogLayer::Options layerOptions() const override
    {
        const Control &c = *control();
        const ColorScheme &s = theme().scheme;
        const ComponentTheme bt = theme().material.component("bottom_sheet_theme");
        DialogLayer::Options o;
        // Barrier colour order: the control's, then the theme's, then a fixed translucent black.
        o.barrierColor = ui::color(c.get("barrier_color"), &s).value_or(bt.get<QColor>("barrier_color").value_or(QColor(0, 0, 0, 0x8A)));
        // "dismissible" defaults to true and governs both tapping the barrier and pressing Escape.
        o.barrierCloses = c.getBool("dismissible", true);
        o.escapeCloses = o.barrierCloses;
        o.motion = DialogLayer::Motion::Slide;
        o.enterMs = 250;
        o.exitMs = 200;
        // For example, a duration of 300 with no reverse duration opens and closes in 300 ms. A
        // reverse of 100 makes only the closing 100 ms.
        if (const auto style = getAnimationStyle(c, "animation_style")) {
            if (style->duration)
                o.enterMs = int(style->duration->milliseconds());
            if (style->reverseDuration)
                o.exitMs = int(style->reverseDuration->milliseconds());
            else if (style->duration)
                o.exitMs = o.enterMs;
            // As with the durations, the closing takes the opening's curve unless it has its own.
            if (style->curve)
                o.enterCurve = o.exitCurve = *style->curve;
            if (style->reverseCurve)
                o.exitCurve = *style->reverseCurve;
        }
        return o;
    }

    LayoutItem *buildDialog() override
    {
        const Control &c = *control();
        VORN_DEBUG(QStringLiteral("BottomSheet build: %1").arg(c.id()));
        const ColorScheme &s = theme().scheme;
        const ComponentTheme bt = theme().material.component("bottom_sheet_theme");
        const bool fullscreen = c.getBool("fullscreen");
        // Full screen implies scrollable. The factor passed to the size box is 1 when scrollable,
        // else 9/16.
        const bool scrollable = fullscreen || c.getBool("scrollable");

        m_place->setAlignment(LayoutAlignment{0, 1});
        // Full screen makes the size box fill its space.
        m_size->setFills(fullscreen);
        // Size order: the control's "size_constraints", then the theme's, then a width of 0 to 640
        // with an unbounded height.
        BoxConstraints limits = getBoxConstraints(c, "size_constraints")
                                    .value_or(bt.get<BoxConstraints>("size_constraints").value_or(BoxConstraints{0, 640, 0, kInfinity}));
        m_size->setRange({limits.minWidth, limits.maxWidth, limits.minHeight, limits.maxHeight});
        m_size->setMaxHeightFactor(scrollable ? 1.0 : 9.0 / 16.0);

        BoxPaint paint;
        paint.decoration.color = ui::color(c.get("bgcolor"), &s).value_or(bt.get<QColor>("bgcolor").value_or(s.surfaceContainerLow));
        paint.shape = getOutlinedBorder(c, "shape", &s);
        if (!paint.shape)
            paint.shape = bt.get<OutlinedBorder>("shape");
        // The default shape rounds only the top corners by 28; a full-screen sheet gets no
        // rounding.
        if (!paint.shape) {
            OutlinedBorder top;
            top.radius = fullscreen ? BorderRadius{} : BorderRadius{28, 28, 0, 0};
            paint.shape = top;
        }
        // Elevation defaults to 1. Shadows use the scheme's shadow colour when it is valid, else
        // black.
        paint.decoration.shadows = elevationShadows(c.getDouble("elevation", bt.get<double>("elevation").value_or(1)),
                                                    s.shadow.isValid() ? s.shadow : QColor(Qt::black));
        m_surface.paint->setPaint(paint);
        m_surface.box->setClip(true);
        // The drag area always exists; only its "draggable" property follows the control.
        m_drag->setProperty("draggable", c.getBool("draggable"));

        QList<LayoutItem *> rows;
        // The handle is a 32 by 4 box with radius 2, in the theme colour or onSurfaceVariant at
        // 0.4 alpha. Its padded box (22 above and below) is made once.
        if (c.getBool("show_drag_handle", bt.get<bool>("show_drag_handle").value_or(false))) {
            const QColor color = bt.get<QColor>("drag_handle_color").value_or(toggles::withAlpha(s.onSurfaceVariant, 0.4));
            m_handle = plainBox(*this, m_handle, QSizeF(32, 4), color, 2);
            FlexLayout::Params p;
            p.direction = Axis::Horizontal;
            p.mainAlignment = MainAxisAlignment::Center;
            m_handleRow->setParams(p);
            m_handleRow->setLayoutChildren({m_handle});
            if (!m_handleBox) {
                m_handleBox = new BoxLayout;
                m_handleBox->setParent(widget());
                m_handleBox->setPadding(QMarginsF(0, 22, 0, 22));
                m_handleBox->setChild(m_handleRow);
            }
            rows.append(m_handleBox);
        }
        // Required: when "content" is neither a control nor a text, the body shows the error view
        // with this message.
        m_body->setChild(buildTextOrWidget("content", nullptr, true, QStringLiteral("BottomSheet.content must be visible")));
        // In full screen the body's flex is tight and the column does not shrink to its content,
        // so the body fills the whole remaining height.
        m_body->parentData.flexLoose = !fullscreen;
        rows.append(m_body);
        FlexLayout::Params col;
        col.direction = Axis::Vertical;
        col.crossAlignment = CrossAxisAlignment::Stretch;
        col.mainSizeMin = !fullscreen;
        m_column->setParams(col);
        m_column->setLayoutChildren(rows);
        accessibility::describe(m_surface.box, {.role = QAccessible::Dialog, .name = QString()});
        return m_place;
    }

private:
    // Dragged down: the sheet follows; let go past a third of its height (or flung) it closes,
    // else it goes back.
    void onDrag(const QString &name, const QVariant &data)
    {
        // Events are ignored while there is no layer or it is not open, for example during
        // closing.
        if (!layer() || !layer()->isOpen())
            return;
        if (name == QLatin1String("drag")) {
            // Any running return animation is deleted first so it does not fight the pointer.
            // After each drag the y offset equals the reported value.
            delete m_back;
            m_place->setY(data.toDouble());
        } else if (name == QLatin1String("release")) {
            // The release data is [distance, speed]. For example, with a 600-high sheet a drag of
            // 250 closes it, while 150 at speed 300 slides back to y 0 in 150 ms.
            const QVariantList v = data.toList();
            const qreal distance = v.value(0).toDouble(), speed = v.value(1).toDouble();
            if (distance > m_surface.box->height() / 3 || speed > 700) {
                layer()->close();
                return;
            }
            m_back = new QPropertyAnimation(m_place, "y", m_place);
            m_back->setDuration(150);
            m_back->setEndValue(0.0);
            m_back->start(QAbstractAnimation::DeleteWhenStopped);
        }
    }

    // The y offset is reset so a sheet closed mid-drag starts in place when reopened.
    void dialogClosed() override
    {
        m_place->setY(0);
        ModalDialogView::dialogClosed();
    }

    BoxLayout *m_place;
    ConstrainedBox *m_size;
    Surface m_surface;
    FlexLayout *m_column;
    BoxLayout *m_body;
    FlexLayout *m_handleRow;
    BoxLayout *m_handle = nullptr;
    BoxLayout *m_handleBox = nullptr;
    EventRelay *m_relay;
    QQuickItem *m_drag;
    // The QPointer becomes null when the animation deletes itself on stopping, so the delete in
    // onDrag only hits a live one.
    QPointer<QPropertyAnimation> m_back;
};

// The iOS-style modal popup from the bottom edge.
class CupertinoBottomSheetControl : public ModalDialogView {
public:
    // The picker wrapper (fixed-height size box around a padded box with a context-made
    // background) is built once and used only when the content is a picker.
    explicit CupertinoBottomSheetControl(ControlWidget *widget) : ModalDialogView(widget)
    {
        m_place = new BoxLayout;
        m_place->setParent(widget);
        m_pickerSize = new ConstrainedBox;
        m_pickerSize->setParent(widget);
        m_pickerBox = new BoxLayout;
        m_pickerBox->setParent(widget);
        m_pickerSize->setChild(m_pickerBox);
        m_pickerBox->setBackground(context()->createVisual(QStringLiteral("BoxBackground"), m_pickerBox, {}));
    }

protected:
    QList<QByteArray> contentSlots() const override { return {"content"}; }

    void checkContent() override
    {
        // Throws when there is no content child, before any build.
        if (!control()->child("content"))
            throw VornError(QStringLiteral("CupertinoButtomSheet.content is empty."));
    }

    DialogLayer::Options layerOptions() const override
    {
        // Starts from the shared modal options. Only when the control sets no "barrier_color" is
        // the barrier replaced with a lighter fixed translucent black.
        DialogLayer::Options o = modalOptions();
        if (!control()->has("barrier_color"))
            o.barrierColor = QColor(0, 0, 0, 0x33);
        o.motion = DialogLayer::Motion::Slide;
        o.enterMs = 335;
        o.exitMs = 250;
        return o;
    }

    LayoutItem *buildDialog() override
    {
        const Control &c = *control();
        VORN_DEBUG(QStringLiteral("CupertinoBottomSheet build: %1").arg(c.id()));
        m_place->setAlignment(LayoutAlignment{0, 1});
        // The content widget is built first, then placed either in the picker wrapper or directly
        // in m_place.
        ControlWidget *content = buildWidget("content");
        const ControlPtr child = c.child("content");
        static const QStringList pickers{"CupertinoPicker", "CupertinoTimerPicker", "CupertinoDatePicker"};
        // A picker gets an exact height: "height", default 220. For example, 300 gives the range
        // {0, ∞, 300, 300}. The background is "bgcolor", else black in dark mode and white
        // otherwise.
        if (child && pickers.contains(child->type())) {
            // A picker gets a box of "height" on the system background.
            const bool dark = theme().brightness == Brightness::Dark;
            const qreal height = c.getDouble("height", 220);
            m_pickerSize->setRange({0, kInfinity, height, height});
            m_pickerBox->setPadding(ui::insets(c.get("padding")));
            m_pickerBox->background()->setProperty(
                "color", ui::color(c.get("bgcolor"), &theme().scheme).value_or(dark ? QColor(Qt::black) : QColor(Qt::white)));
            m_pickerBox->setChild(content);
            m_place->setChild(m_pickerSize);
        } else {
            // The picker box lets go of the content so the same widget is never a child in two
            // places.
            m_pickerBox->setChild(nullptr);
            m_place->setChild(content);
        }
        return m_place;
    }

private:
    BoxLayout *m_place;
    ConstrainedBox *m_pickerSize;
    BoxLayout *m_pickerBox;
};

// The iOS-style action sheet: a rounded group of title, message and actions divided by
// hairlines, and the cancel button in its own group below.
class CupertinoActionSheetControl : public ItemControlView<BoxLayout> {
public:
    // Not modal: the view's own box holds width → outer column. The group and cancel surfaces are
    // clipped to their rounded corners.
    explicit CupertinoActionSheetControl(ControlWidget *widget) : ItemControlView(widget)
    {
        m_width = new ConstrainedBox;
        m_width->setParent(widget);
        m_outer = new FlexLayout;
        m_outer->setParent(widget);
        m_group = makeSurface(widget);
        m_groupColumn = new FlexLayout;
        m_groupColumn->setParent(widget);
        m_header = new FlexLayout;
        m_header->setParent(widget);
        m_headerBox = new BoxLayout;
        m_headerBox->setParent(widget);
        m_headerBox->setPadding(QMarginsF(16, 12, 16, 12));
        m_headerBox->setChild(m_header);
        m_cancel = makeSurface(widget);
        m_item->setChild(m_width);
        m_width->setChild(m_outer);
        m_group.box->setChild(m_groupColumn);
        m_group.box->setClip(true);
        m_cancel.box->setClip(true);
    }

    void build() override
    {
        const Control &c = *control();
        VORN_DEBUG(QStringLiteral("CupertinoActionSheet build: %1").arg(c.id()));
        const bool dark = theme().brightness == Brightness::Dark;
        // 8 of padding all round and a width of at most 500.
        m_item->setPadding(QMarginsF(8, 8, 8, 8));
        m_width->setRange({0, 500, 0, kInfinity});
        const QColor grey(0x8F, 0x8F, 0x8F);
        BoxPaint groupPaint;
        groupPaint.decoration.color = dark ? QColor(0x1C, 0x1C, 0x1E, 0xF0) : QColor(0xF9, 0xF9, 0xF9, 0xF0);
        groupPaint.decoration.borderRadius = BorderRadius::circular(13);
        m_group.paint->setPaint(groupPaint);

        TextStyle titleStyle;
        titleStyle.fontSize = 13;
        titleStyle.fontWeight = 600;
        titleStyle.color = grey;
        TextStyle messageStyle = titleStyle;
        messageStyle.fontWeight = 400;
        QList<LayoutItem *> header;
        // Title and message are both grey at size 13, the title at weight 600 and the message at
        // 400. Each is centred and added only when it is built.
        for (auto [name, style] : {std::pair<QByteArrayView, const TextStyle *>{"title", &titleStyle}, {"message", &messageStyle}})
            if (LayoutItem *text = buildTextOrWidget(name, style)) {
                centreText(c, name, text);
                header.append(text);
            }
        FlexLayout::Params hp;
        hp.direction = Axis::Vertical;
        hp.crossAlignment = CrossAxisAlignment::Stretch;
        hp.mainSizeMin = true;
        hp.spacing = 4;
        m_header->setParams(hp);
        m_header->setLayoutChildren(header);

        const QColor hairline = cupertinoHairline(dark);
        QList<LayoutItem *> groupRows;
        // The header box joins the group only when it has a title or message.
        if (!header.isEmpty())
            groupRows.append(m_headerBox);
        // A rule goes before each action once anything precedes it, numbered in order. For
        // example, a header with three actions uses rules 0, 1 and 2; with no header the first
        // action has no rule.
        qsizetype r = 0;
        for (ControlWidget *action : buildWidgets("actions")) {
            if (!groupRows.isEmpty())
                groupRows.append(rule(r++, hairline));
            groupRows.append(action);
        }
        FlexLayout::Params gp;
        gp.direction = Axis::Vertical;
        gp.crossAlignment = CrossAxisAlignment::Stretch;
        gp.mainSizeMin = true;
        m_groupColumn->setParams(gp);
        m_groupColumn->setLayoutChildren(groupRows);

        QList<LayoutItem *> outer;
        // The group surface is shown only when it has rows. The cancel button sits in its own
        // white or dark surface below, 8 apart.
        if (!groupRows.isEmpty())
            outer.append(m_group.box);
        if (ControlWidget *cancel = buildWidget("cancel")) {
            BoxPaint cancelPaint;
            cancelPaint.decoration.color = dark ? QColor(0x2C, 0x2C, 0x2E) : QColor(Qt::white);
            cancelPaint.decoration.borderRadius = BorderRadius::circular(13);
            m_cancel.paint->setPaint(cancelPaint);
            m_cancel.box->setChild(cancel);
            outer.append(m_cancel.box);
        }
        FlexLayout::Params op;
        op.direction = Axis::Vertical;
        op.crossAlignment = CrossAxisAlignment::Stretch;
        op.mainSizeMin = true;
        op.spacing = 8;
        m_outer->setParams(op);
        m_outer->setLayoutChildren(outer);
    }

private:
    BoxLayout *rule(qsizetype i, const QColor &color)
    {
        // Same kept-by-index hairline as the alert: plainBox receives the stored box and returns
        // the one to keep.
        BoxLayout *&line = m_rules[i];
        line = plainBox(*this, line, QSizeF(0.5, 0.5), color);
        return line;
    }

    ConstrainedBox *m_width;
    FlexLayout *m_outer;
    Surface m_group;
    FlexLayout *m_groupColumn;
    FlexLayout *m_header;
    BoxLayout *m_headerBox;
    Surface m_cancel;
    QHash<qsizetype, BoxLayout *> m_rules;
};

} // namespace

// Each factory makes a new view bound to the given widget.
std::unique_ptr<ControlView> createBottomSheetControl(ControlWidget *widget)
{
    return std::make_unique<BottomSheetControl>(widget);
}

std::unique_ptr<ControlView> createCupertinoBottomSheetControl(ControlWidget *widget)
{
    return std::make_unique<CupertinoBottomSheetControl>(widget);
}

std::unique_ptr<ControlView> createCupertinoActionSheetControl(ControlWidget *widget)
{
    return std::make_unique<CupertinoActionSheetControl>(widget);
}
