// The alert dialogs: the Material 3 one (icon, title, body, a row of actions that wraps when it
// does not fit) and the iOS-style one (centred title and message over actions divided by hairlines,
// side by side when there are two). Both open through the modal dialog protocol.

#include "controls/dialogs/dialog_support.h"
#include "controls/dialogs/dialogs_controls.h"
#include "framework/accessibility.h"
#include "framework/control_widget.h"
#include "framework/scrolling/scroll_area.h"
#include "layout/flex_layout.h"
#include "models/diagnostics.h"
#include "models/errors.h"
#include "painting/box_decoration_item.h"
#include "props/borders.h"
#include "props/decoration.h"

#include <QKeyEvent>
#include <QQuickWindow>

using namespace dialogs;

namespace {

// Throws when the control has no title, no content and an empty actions list. The icon is not
// checked, so a dialog with only an icon still fails.
void checkSomethingToShow(const Control &c, const QString &type)
{
    if (!hasContent(c, "title") && !hasContent(c, "content") && c.children("actions").isEmpty())
        throw VornError(type + QStringLiteral(" has nothing to display. Provide at minimum one of the following: "
                                              "title, content, actions."));
}

// The alert dialogs' shared frame: the surface at its place on the screen.
class AlertBase : public ModalDialogView {
public:
    // Builds the fixed chain place → width → surface box → column once. buildDialog later changes
    // only padding, ranges, paint and children, so these items survive every rebuild.
    explicit AlertBase(ControlWidget *widget) : ModalDialogView(widget)
    {
        m_place = new BoxLayout;
        m_place->setParent(widget);
        m_width = new ConstrainedBox;
        m_width->setParent(widget);
        m_surface = makeSurface(widget);
        m_column = new FlexLayout;
        m_column->setParent(widget);
        m_place->setChild(m_width);
        m_width->setChild(m_surface.box);
        m_surface.box->setChild(m_column);
        // The surface is the dialog for assistive tools.
        canDescribe(*this, m_surface.box);
    }

protected:
    // Return or Enter on a focused action presses it, as Space does.
    void enterPressed() override
    {
        // Without a window nothing can have focus. Only a focused item inheriting
        // QQuickAbstractButton is pressed; any other focus leaves Enter unhandled here.
        QQuickItem *focus = m_item->window() ? m_item->window()->activeFocusItem() : nullptr;
        if (!focus || !focus->inherits("QQuickAbstractButton"))
            return;
        // A matching press and release of Space is sent, so the button gets a whole key stroke and
        // is not left in a pressed state.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QCoreApplication::sendEvent(focus, &press);
        QCoreApplication::sendEvent(focus, &release);
    }

    // A padded box (kept by name) around an item.
    BoxLayout *padded(const QByteArray &name, LayoutItem *child, const QMarginsF &padding)
    {
        // Indexing by reference creates a null entry on first use, which is then filled. Later
        // builds reuse the same box and only replace its padding and child.
        BoxLayout *&box = m_boxes[name];
        if (!box) {
            box = new BoxLayout;
            box->setParent(widget());
        }
        box->setPadding(padding);
        box->setChild(child);
        return box;
    }

    BoxLayout *m_place;
    ConstrainedBox *m_width;
    Surface m_surface;
    FlexLayout *m_column;
    QHash<QByteArray, BoxLayout *> m_boxes;
};

class AlertDialogControl : public AlertBase {
public:
    // The actions row and icon row are made once and kept for the view's life, like the base
    // chain.
    explicit AlertDialogControl(ControlWidget *widget) : AlertBase(widget)
    {
        m_actions = new FlexLayout;
        m_actions->setParent(widget);
        m_iconRow = new FlexLayout;
        m_iconRow->setParent(widget);
    }

protected:
    // Uses the shared emptiness check, with this dialog's type name in the error text.
    void checkContent() override { checkSomethingToShow(*control(), QStringLiteral("AlertDialog")); }
    QList<QByteArray> contentSlots() const override { return {"icon", "title", "content", "actions"}; }

    LayoutItem *buildDialog() override
    {
        const Control &c = *control();
        VORN_DEBUG(QStringLiteral("AlertDialog build: %1").arg(c.id()));
        const ColorScheme &s = theme().scheme;
        const ComponentTheme dt = theme().material.component("dialog_theme");
        // A value set on the control wins outright, even if it parses to nothing; otherwise the
        // dialog theme's value is used, else def.
        auto themedInsets = [&](QByteArrayView key, QMarginsF def) {
            return c.has(key) ? ui::insets(c.get(key)) : dt.get<QMarginsF>(key).value_or(def);
        };
        // Unlike themedInsets, this falls through to the theme whenever ui::color yields nothing,
        // so an unset or unreadable colour both end at the theme or def.
        auto themedColor = [&](QByteArrayView key, QColor def) {
            return ui::color(c.get(key), &s).value_or(dt.get<QColor>(key).value_or(def));
        };

        // Place and width.
        m_place->setPadding(ui::insets(c.get("inset_padding"), QMarginsF(40, 24, 40, 24)));
        // Alignment comes from the control, else the theme's x and y, else {0, 0}.
        const std::optional<LayoutAlignment> align = ui::alignment(c.get("alignment"));
        const std::optional<Alignment> themedAlign = dt.get<Alignment>("alignment");
        m_place->setAlignment(align.value_or(themedAlign ? LayoutAlignment{themedAlign->x, themedAlign->y}
                                                         : LayoutAlignment{0, 0}));
        // The range is minWidth, maxWidth, minHeight, maxHeight: the width stays between 280 and
        // 560 and the height is unbounded.
        m_width->setRange({280, 560, 0, LayoutConstraints::kInfinity});

        // Surface.
        BoxPaint paint;
        paint.decoration.color = themedColor("bgcolor", s.surfaceContainerHigh);
        paint.shape = getOutlinedBorder(c, "shape", &s);
        // Shape order: the control's, then the theme's, then a border with radius 28 on every
        // corner.
        if (!paint.shape)
            paint.shape = dt.get<OutlinedBorder>("shape");
        if (!paint.shape) {
            OutlinedBorder rounded;
            rounded.radius = BorderRadius::circular(28);
            paint.shape = rounded;
        }
        // Elevation defaults to 6 when neither the control nor the theme gives one.
        const qreal elevation = c.getDouble("elevation", dt.get<double>("elevation").value_or(6));
        paint.decoration.shadows = elevationShadows(elevation, themedColor("shadow_color", Qt::transparent));
        m_surface.paint->setPaint(paint);
        // Clipping is on only when "clip_behavior" is set and is not "none" in any letter case. An
        // absent property means no clip.
        m_surface.box->setClip(c.has("clip_behavior") && c.getString("clip_behavior").toLower() != QLatin1String("none"));

        // Column: icon, title, body, actions.
        const bool hasIcon = c.has("icon");
        const bool hasTitle = hasContent(c, "title");
        const bool hasBody = hasContent(c, "content");
        QList<LayoutItem *> rows;
        // The icon is centred in its own row. Default padding is 24 at the sides and top and 16
        // below. hasIcon tests only that the property exists, while the row needs a built item.
        if (LayoutItem *icon = buildIconOrWidget("icon", themedColor("icon_color", s.secondary), 24)) {
            FlexLayout::Params p;
            p.direction = Axis::Horizontal;
            p.mainAlignment = MainAxisAlignment::Center;
            m_iconRow->setParams(p);
            m_iconRow->setLayoutChildren({icon});
            rows.append(padded("icon", m_iconRow, themedInsets("icon_padding", {24, 24, 24, 16})));
        }
        // Later merges override earlier ones: the HeadlineSmall style in onSurface, then the
        // theme's title style, then the control's.
        const TextStyle titleStyle = themeStyle(*this, TextTheme::HeadlineSmall, s.onSurface)
                                         .merge(dt.get<TextStyle>("title_text_style").value_or(TextStyle{}))
                                         .merge(getTextStyle(c, "title_text_style", &s).value_or(TextStyle{}));
        if (LayoutItem *title = buildTextOrWidget("title", &titleStyle)) {
            // With an icon, the title is centred and its top padding drops to 0 because the icon
            // row already pads above it. Its bottom padding is 0 when a body follows, else 20. For
            // example, icon plus body gives {24, 0, 24, 0}.
            if (hasIcon)
                centreText(c, "title", title);
            rows.append(padded("title", title,
                               themedInsets("title_padding", {24, hasIcon ? 0.0 : 24.0, 24, hasBody ? 0.0 : 20.0})));
        }
        const TextStyle bodyStyle = themeStyle(*this, TextTheme::BodyMedium, s.onSurfaceVariant)
                                        .merge(dt.get<TextStyle>("content_text_style").value_or(TextStyle{}))
                                        .merge(getTextStyle(c, "content_text_style", &s).value_or(TextStyle{}));
        if (LayoutItem *body = buildTextOrWidget("content", &bodyStyle)) {
            // "content_padding" does not consult the theme. The default is 24 all round, except a
            // top of 16 when a title comes before the body.
            BoxLayout *box = padded("content", body, ui::insets(c.get("content_padding"), QMarginsF(24, hasTitle ? 16 : 24, 24, 24)));
            // The body gives way when the dialog is taller than the screen.
            box->parentData.flex = 1;
            box->parentData.flexLoose = true;
            box->setClip(true);
            rows.append(box);
        }
        // "scrollable": the title and the body scroll together when the dialog does not fit.
        if (c.getBool("scrollable") && !rows.isEmpty()) {
            // The icon row, when present, stays fixed above the scrolled part. For example, icon,
            // title and body become rows [icon, scroll(title, body)].
            const qsizetype first = hasIcon ? 1 : 0;
            if (rows.size() > first) {
                // The scroll area and its inner column are made on the first scrollable build and
                // kept. The area takes the loose flex so it gives way instead of the body.
                if (!m_scroll) {
                    m_scroll = new SingleChildScrollArea(Axis::Vertical);
                    m_scroll->setParent(widget());
                    m_scrolled = new FlexLayout;
                    m_scrolled->setParent(widget());
                    m_scroll->setChild(m_scrolled);
                    m_scroll->parentData.flex = 1;
                    m_scroll->parentData.flexLoose = true;
                }
                m_scroll->setBar(ScrollArea::BarMode::Auto, context(), s.onSurfaceVariant);
                FlexLayout::Params inner;
                inner.direction = Axis::Vertical;
                inner.crossAlignment = CrossAxisAlignment::Stretch;
                inner.mainSizeMin = true;
                m_scrolled->setParams(inner);
                QList<LayoutItem *> scrolled = rows.mid(first);
                // The body no longer gives way: the area does.
                for (LayoutItem *item : scrolled) {
                    // Reset so the moved rows size to their content inside the inner column; the
                    // scroll area now does the clipping.
                    item->parentData.flex = 0;
                    item->setClip(false);
                }
                m_scrolled->setLayoutChildren(scrolled);
                rows = rows.mid(0, first);
                rows.append(m_scroll);
            }
        } else if (m_scrolled) {
            m_scrolled->setLayoutChildren({});
        }
        const QList<ControlWidget *> actions = buildWidgets("actions");
        if (!actions.isEmpty()) {
            FlexLayout::Params p;
            p.direction = Axis::Horizontal;
            // Actions end-align by default and wrap onto new runs. Runs are also aligned to the
            // end.
            p.mainAlignment = ui::mainAxisAlignment(c.get("actions_alignment"), MainAxisAlignment::End);
            // "action_button_padding" spaces the buttons: its sides between them, its top and
            // bottom between rows when they wrap.
            const QMarginsF between = ui::insets(c.get("action_button_padding"), QMarginsF(4, 0, 4, 0));
            // With the default padding this gives 4 + 4 = 8 between buttons, and a run spacing of
            // 0 + 0 = 0 unless "actions_overflow_button_spacing" is set.
            p.spacing = between.left() + between.right();
            p.wrap = true;
            p.runSpacing = c.getDouble("actions_overflow_button_spacing", between.top() + between.bottom());
            p.runAlignment = MainAxisAlignment::End;
            p.rtl = widget()->isRtl();
            m_actions->setParams(p);
            m_actions->setLayoutChildren(QList<LayoutItem *>(actions.begin(), actions.end()));
            // 24 at the sides and bottom. The top is 0 when a title or body sits above the
            // actions, else 24.
            const QMarginsF padding = themedInsets("actions_padding", {24, hasTitle || hasBody ? 0.0 : 24.0, 24, 24});
            rows.append(padded("actions", m_actions, padding));
        }
        // The outer column stretches each row to the surface width and takes only the height its
        // rows need.
        FlexLayout::Params col;
        col.direction = Axis::Vertical;
        col.crossAlignment = CrossAxisAlignment::Stretch;
        col.mainSizeMin = true;
        m_column->setParams(col);
        m_column->setLayoutChildren(rows);

        // The accessible name is "semantics_label", else the title when it is plain text, else
        // empty. A title given as a control gives no name.
        const QString label = c.has("semantics_label") ? c.getString("semantics_label")
                              : c.get("title").isString() ? c.getString("title")
                                                          : QString();
        accessibility::describe(m_surface.box, {.role = QAccessible::Dialog, .name = label});
        return m_place;
    }

private:
    FlexLayout *m_actions;
    FlexLayout *m_iconRow;
    SingleChildScrollArea *m_scroll = nullptr;
    FlexLayout *m_scrolled = nullptr;
};

// The iOS-style alert.
class CupertinoAlertDialogControl : public AlertBase {
public:
    // The text column and actions layout are made once and reused by every build.
    explicit CupertinoAlertDialogControl(ControlWidget *widget) : AlertBase(widget)
    {
        m_text = new FlexLayout;
        m_text->setParent(widget);
        m_actions = new FlexLayout;
        m_actions->setParent(widget);
    }

protected:
    void checkContent() override { checkSomethingToShow(*control(), QStringLiteral("CupertinoAlertDialog")); }
    QList<QByteArray> contentSlots() const override { return {"title", "content", "actions"}; }

    // If an action button already has focus, the base behaviour presses it. Otherwise the first
    // enabled action with "default" set gets a click event; with none, Enter does nothing.
    void enterPressed() override
    {
        // Enter presses the default action when the focus is not on another one.
        QQuickItem *focus = m_item->window() ? m_item->window()->activeFocusItem() : nullptr;
        if (focus && focus->inherits("QQuickAbstractButton"))
            return AlertBase::enterPressed();
        for (const ControlPtr &a : control()->children("actions"))
            if (a->getBool("default") && !a->disabled()) {
                a->triggerEvent(QStringLiteral("click"));
                return;
            }
    }

    LayoutItem *buildDialog() override
    {
        const Control &c = *control();
        VORN_DEBUG(QStringLiteral("CupertinoAlertDialog build: %1").arg(c.id()));
        // Colours, padding and the fixed 270 width depend only on brightness, not on control
        // properties.
        const bool dark = theme().brightness == Brightness::Dark;
        const QColor label = dark ? Qt::white : Qt::black;
        m_place->setPadding(QMarginsF(40, 24, 40, 24));
        m_place->setAlignment(LayoutAlignment{0, 0});
        m_width->setRange({270, 270, 0, LayoutConstraints::kInfinity});

        BoxPaint paint;
        paint.decoration.color = dark ? QColor(0x2C, 0x2C, 0x2E, 0xF5) : QColor(0xF2, 0xF2, 0xF2, 0xF5);
        paint.decoration.borderRadius = BorderRadius::circular(14);
        m_surface.paint->setPaint(paint);
        // Clipping keeps the action cells and hairlines inside the rounded corners of radius 14.
        m_surface.box->setClip(true);

        // Title and message, centred.
        QList<LayoutItem *> texts;
        // Fixed styles with no theme merge: the title is 17 at weight 600 and the message is 13,
        // both in the label colour and centred.
        TextStyle titleStyle;
        titleStyle.fontSize = 17;
        titleStyle.fontWeight = 600;
        titleStyle.color = label;
        if (LayoutItem *title = buildTextOrWidget("title", &titleStyle)) {
            centreText(c, "title", title);
            texts.append(title);
        }
        TextStyle messageStyle;
        messageStyle.fontSize = 13;
        messageStyle.color = label;
        if (LayoutItem *message = buildTextOrWidget("content", &messageStyle)) {
            centreText(c, "content", message);
            texts.append(message);
        }
        FlexLayout::Params tp;
        tp.direction = Axis::Vertical;
        tp.crossAlignment = CrossAxisAlignment::Stretch;
        tp.mainSizeMin = true;
        tp.spacing = 4;
        m_text->setParams(tp);
        m_text->setLayoutChildren(texts);

        QList<LayoutItem *> rows;
        // The text block is added only when a title or message exists. Like the Material body, it
        // flexes loosely and clips so long text gives way to the actions.
        if (!texts.isEmpty()) {
            BoxLayout *box = padded("text", m_text, QMarginsF(16, 20, 16, 20));
            box->parentData.flex = 1;
            box->parentData.flexLoose = true;
            box->setClip(true);
            rows.append(box);
        }

        // Actions: side by side when there are two, else stacked; hairlines between them all.
        const QList<ControlWidget *> actions = buildWidgets("actions");
        // Exactly two actions sit side by side. For example, two give cells [cell0, rule(1),
        // cell1] in a row with each cell at flex 1, while three stack vertically with rules 1 and
        // 2 between them.
        const bool sideBySide = actions.size() == 2;
        QList<LayoutItem *> cells;
        const QColor hairline = cupertinoHairline(dark);
        for (qsizetype i = 0; i < actions.size(); ++i) {
            if (i > 0)
                cells.append(rule(i, hairline));
            // Each cell is kept by its index name ("action0", "action1", and so on) and has no
            // padding.
            BoxLayout *cell = padded("action" + QByteArray::number(i), actions[i], {});
            cell->parentData.flex = sideBySide ? 1 : 0;
            cells.append(cell);
        }
        // When there are fewer actions than before, boxes past the current count lose their child,
        // walking up until a name is not found. For example, three actions then one clears action1
        // and action2.
        for (qsizetype i = actions.size(); m_boxes.contains("action" + QByteArray::number(i)); ++i)
            m_boxes.value("action" + QByteArray::number(i))->setChild(nullptr);
        FlexLayout::Params ap;
        ap.direction = sideBySide ? Axis::Horizontal : Axis::Vertical;
        ap.crossAlignment = CrossAxisAlignment::Stretch;
        ap.mainSizeMin = !sideBySide;
        m_actions->setParams(ap);
        m_actions->setLayoutChildren(cells);
        if (!actions.isEmpty()) {
            // Rule index 0 is kept for the line between text and actions; action rules start at 1,
            // so one rule item is never placed twice.
            if (!texts.isEmpty())
                rows.append(rule(0, hairline));
            rows.append(m_actions);
        }

        FlexLayout::Params col;
        col.direction = Axis::Vertical;
        col.crossAlignment = CrossAxisAlignment::Stretch;
        col.mainSizeMin = true;
        m_column->setParams(col);
        m_column->setLayoutChildren(rows);
        accessibility::describe(m_surface.box, {.role = QAccessible::Dialog,
                                                .name = c.get("title").isString() ? c.getString("title") : QString()});
        return m_place;
    }

private:
    // A hairline between the text and the actions (0) or between two actions (i).
    BoxLayout *rule(qsizetype i, const QColor &color)
    {
        // plainBox receives the stored box (null the first time) and returns the one to keep, a
        // 0.5 by 0.5 box in the hairline colour that the stretched layout widens or lengthens.
        BoxLayout *&line = m_rules[i];
        line = plainBox(*this, line, QSizeF(0.5, 0.5), color);
        return line;
    }

    FlexLayout *m_text;
    FlexLayout *m_actions;
    QHash<qsizetype, BoxLayout *> m_rules;
};

} // namespace

// Each call makes a new view bound to the given widget.
std::unique_ptr<ControlView> createAlertDialogControl(ControlWidget *widget)
{
    return std::make_unique<AlertDialogControl>(widget);
}

std::unique_ptr<ControlView> createCupertinoAlertDialogControl(ControlWidget *widget)
{
    return std::make_unique<CupertinoAlertDialogControl>(widget);
}
