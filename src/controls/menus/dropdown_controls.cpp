// The dropdowns: "Dropdown" (a Material 3 field with a menu of options under it; editable with
// filter and search) and "DropdownM2" (the older button in a form field that shows the chosen
// item). Both show their options in a MenuPopup; the field's frame is the text field's.

#include "controls/input/input_support.h"
#include "controls/input/text_field.h"
#include "controls/menus/menus_support.h"
#include "controls/menus/menu_popup.h"
#include "controls/menus/menus_controls.h"
#include "framework/accessibility.h"
#include "framework/control_widget.h"
#include "framework/event_relay.h"
#include "framework/ui_props.h"
#include "layout/box_layouts.h"
#include "layout/flex_layout.h"
#include "models/diagnostics.h"
#include "models/errors.h"
#include "props/borders.h"
#include "props/button_style.h"
#include "props/geometry.h"
#include "props/icons.h"
#include "props/menu_style.h"
#include "props/text_style.h"
#include "props/theme.h"
#include "props/widget_state.h"

#include <QFontMetricsF>

namespace {

using menus::faded;

// Returns the default font with the theme's family when one is set, and the pixel size rounded to
// a whole number, e.g. 14.6 gives 15.
QFont baseFont(const UiTheme &theme, qreal size)
{
    QFont f;
    if (!theme.fontFamily.isEmpty())
        f.setFamily(theme.fontFamily);
    f.setPixelSize(qRound(size));
    return f;
}

// "expand" counts when it is true or an integer of at least 1; false, 0 and other types do not.
bool isExpanded(const Control &c)
{
    const Value expand = c.get("expand");
    return (expand.isBool() && expand.toBool()) || (expand.isInt() && expand.toInt() >= 1);
}

// Holds its child at a width: a fixed one, or the given one only when the room is unbounded.
class WidthBox : public LayoutItem {
public:
    // When set, it wins over whenUnbounded and applies under any constraints.
    std::optional<qreal> fixed;
    // Applied only when the incoming constraints have no width bound, e.g. inside an unbounded
    // row.
    std::optional<qreal> whenUnbounded;
    void setChild(LayoutItem *child) { setLayoutChildren({child}); }

protected:
    // Lays out the single child with a tight width when one of the widths applies, and otherwise
    // passes the constraints through. With no child it takes the smallest allowed size.
    QSizeF performLayout(const LayoutConstraints &c) override
    {
        LayoutItem *kid = layoutChildren().value(0);
        if (!kid)
            return c.smallest();
        LayoutConstraints inner = c;
        const std::optional<qreal> w = fixed ? fixed : !c.hasBoundedWidth() ? whenUnbounded : std::nullopt;
        // The chosen width is clamped into the constraints first, so a fixed 300 under a max of
        // 200 gives 200.
        if (w)
            inner.minWidth = inner.maxWidth = c.constrainWidth(*w);
        const QSizeF size = kid->layout(inner);
        kid->setPosition({0, 0});
        return c.constrain(size);
    }
};

// One option of a dropdown as the client reads it.
struct Option {
    // The option's own control, used for its children, disabled state, style and events.
    ControlPtr control;
    // The key, else the text; with idAsValue, the control's id when both are empty.
    QString value;
    // The text, else the key; may be empty when the value came from the id.
    QString label;
};

// What both dropdowns share: the field (the text field's frame over a pressable surface, a row
// of parts inside, a line of help below), the menu of options, and the focus method.
class DropdownView : public ItemControlView<WidthBox> {
public:
    // Sets up the tree once. The column holds the label widget, the field and the support line;
    // the field holds the surface as background and the row of parts as child. Later builds only
    // refill these.
    DropdownView(ControlWidget *widget, QString typeName) : ItemControlView(widget), m_typeName(std::move(typeName))
    {
        // Surface events arrive by name with a payload and are handled in onSurface.
        m_relay = new EventRelay([this](const QString &name, const QVariant &data) { onSurface(name, data); }, m_item);
        m_column = new FlexLayout;
        m_column->setParent(m_item);
        FlexLayout::Params col;
        col.direction = Axis::Vertical;
        col.crossAlignment = CrossAxisAlignment::Stretch;
        col.mainSizeMin = true;
        col.spacing = 4;
        m_column->setParams(col);
        m_item->setChild(m_column);
        m_field = new BoxLayout;
        m_field->setParent(m_item);
        m_surface = context()->createVisual(QStringLiteral("TileSurface"), m_field,
                                            {{"relay", QVariant::fromValue<QObject *>(m_relay)},
                                             {"clickable", true},
                                             {"arrowKeys", true}});
        m_field->setBackground(m_surface);
        // The frame draws over the surface's (clear) background and under the parts.
        m_frame = context()->createVisual(QStringLiteral("FieldFrame"), m_surface);
        // The frame is not laid out; it is resized to the surface whenever the surface's size
        // changes.
        auto follow = [this] { m_frame->setSize(m_surface->size()); };
        QObject::connect(m_surface, &QQuickItem::widthChanged, m_frame, follow);
        QObject::connect(m_surface, &QQuickItem::heightChanged, m_frame, follow);
        m_row = new FlexLayout;
        m_row->setParent(m_item);
        m_field->setChild(m_row);
        // Only "focus" is answered; any other method name gets an error reply naming the type and
        // the method. The returned id is kept so the destructor can unregister the listener.
        m_methods = control()->addInvokeMethodListener([this](const QString &name, const Value &, MethodReply reply) {
            VORN_DEBUG(QStringLiteral("%1.%2()").arg(m_typeName, name));
            if (name != QLatin1String("focus")) {
                reply({}, QStringLiteral("Unknown %1 method: %2").arg(m_typeName, name));
                return;
            }
            requestFocus();
            reply({}, std::nullopt);
        });
    }
    ~DropdownView() override
    {
        // Unregisters first so the control no longer calls into this view, then deletes the menu
        // and its entry parts.
        control()->removeInvokeMethodListener(m_methods);
        dropMenu();
    }

protected:
    // Each subclass decides what takes focus: the editor or the surface.
    virtual void requestFocus() = 0;
    // The surface was clicked or keyed (Return, Space, Down): open the menu.
    virtual void openMenu() = 0;
    // Receives the position of the chosen entry in the menu, which is not necessarily the option
    // index.
    virtual void chosen(int option) = 0;
    // Called on every focus change of the surface; does nothing by default.
    virtual void onSurfaceFocus(bool focused) { Q_UNUSED(focused); }

    // The options of the control: those with a "key" or a "text".
    QList<Option> readOptions(bool idAsValue) const
    {
        QList<Option> out;
        for (const ControlPtr &o : control()->children("options")) {
            const QString key = o->getString("key");
            const QString text = o->getString("text");
            // Example: key "a" and text "" give value and label "a"; key "" and text "Apple" give
            // "Apple" for both.
            Option opt{o, key.isEmpty() ? text : key, text.isEmpty() ? key : text};
            // Options with neither key nor text are skipped unless idAsValue is set, in which case
            // the value becomes the id and the label stays empty.
            if (opt.value.isEmpty()) {
                if (!idAsValue)
                    continue;
                opt.value = QString::number(o->id());
            }
            out.append(opt);
        }
        return out;
    }

    // The frame's look from the decoration properties; the label floats while raised.
    void buildFrame(const Control &c, bool focused, bool raised, bool hasError)
    {
        const ColorScheme &s = theme().scheme;
        const bool disabled = c.disabled();
        // Every property of the frame look is copied onto the frame visual by name.
        const FieldFrameLook frame = materialFrameLook(c, s, focused, hasError, disabled, false);
        for (auto it = frame.props.cbegin(); it != frame.props.cend(); ++it)
            m_frame->setProperty(it.key().toLatin1().constData(), it.value());
        m_frame->setProperty("enabledLook", !disabled);
        const Value labelValue = c.get("label");
        const auto [labelText, labelColor, labelFocus] =
            materialLabelLook(c, s, theme().material.textTheme.style(TextTheme::BodyLarge), hasError, disabled);
        const bool hasLabel = labelValue.isString() && !labelValue.toString().isEmpty();
        const bool dense = c.getBool("dense");
        // Outline frames put the label on the border, so only filled frames with a label reserve
        // extra top padding.
        const bool floatsInside = frame.kind != QLatin1String("outline") && hasLabel;
        // Example: a filled, non-dense field with a label gets 24 top and 8 bottom; without a
        // label floating inside it gets 16 on both.
        m_padding = floatsInside ? QMarginsF(16, dense ? 20 : 24, 16, dense ? 4 : 8)
                                 : QMarginsF(16, dense ? 12 : 16, 16, dense ? 12 : 16);
        // An explicit "content_padding" replaces the computed padding entirely.
        if (const auto p = getEdgeInsets(c, "content_padding"))
            m_padding = *p;
        m_frame->setProperty("label", hasLabel ? labelValue.toString() : QString());
        m_frame->setProperty("labelFont", labelText.font(baseFont(theme(), 16)));
        m_frame->setProperty("labelColor", labelColor);
        m_frame->setProperty("focusLabelColor", labelFocus);
        m_frame->setProperty("floating", hasLabel && raised);
        m_frame->setProperty("floatY", dense ? 4 : 8);
        // Centers the resting label between the top and bottom padding: with 24 and 8 it moves up
        // by 8.
        m_frame->setProperty("restYOffset", floatsInside ? -(m_padding.top() - m_padding.bottom()) / 2 : 0.0);
        // m_shown becomes true only after the first setSupportLine, so the first build does not
        // animate the label.
        m_frame->setProperty("animate", m_shown);
        // A label given as a control becomes a widget above the field. Otherwise the "label" slot
        // is reconciled empty so any old label widget is removed.
        m_labelWidget = labelValue.isControl() ? buildWidget("label") : (reconcile("label", {}), nullptr);
        m_surface->setProperty("enabled", !disabled);
        m_surface->setProperty("hoverColor", QColor(Qt::transparent));
        m_surface->setProperty("focusColor", faded(s.onSurface, 0.04));
        m_surface->setProperty("splashColor", QColor(Qt::transparent));
        // Kept for later text decisions: subclasses hide the hint while a label rests in the
        // field.
        m_hasLabel = hasLabel;
    }

    // The parts inside the frame: leading, the text, trailing, with the frame's padding.
    void setParts(LayoutItem *leading, LayoutItem *text, LayoutItem *trailing)
    {
        // Padding on a side that has a part is capped at 12, so a 16 padding becomes 12 next to an
        // icon.
        QMarginsF padding = m_padding;
        if (leading)
            padding.setLeft(std::min(padding.left(), 12.0));
        if (trailing)
            padding.setRight(std::min(padding.right(), 12.0));
        m_field->setPadding(padding);
        // The floating label starts after the leading icon: with left padding 12 and a leading
        // part it sits at 48.
        m_frame->setProperty("floatX", padding.left() + (leading ? 36 : 0));
        m_frame->setProperty("textItem", QVariant::fromValue<QObject *>(text));
        FlexLayout::Params row;
        row.direction = Axis::Horizontal;
        row.crossAlignment = CrossAxisAlignment::Center;
        row.spacing = 12;
        row.rtl = widget()->isRtl();
        m_row->setParams(row);
        // The text takes all the room that the leading and trailing parts leave.
        text->parentData.flex = 1;
        m_row->setLayoutChildren({leading, text, trailing});
    }

    // The line under the field (error before helper) and the column around it all.
    void setSupportLine(LayoutItem *line)
    {
        // Plain leaves wrap and are indented 16 on each side inside a reused box; widgets are
        // placed as they are. A null line leaves only the label and the field.
        if (line && !qobject_cast<ControlWidget *>(line)) {
            static_cast<VisualLeaf *>(line)->setWrapsWidth(true);
            if (!m_lineBox) {
                m_lineBox = new BoxLayout;
                m_lineBox->setParent(m_item);
                m_lineBox->setPadding(QMarginsF(16, 0, 16, 0));
            }
            m_lineBox->setChild(line);
            line = m_lineBox;
        }
        m_column->setLayoutChildren({m_labelWidget, m_field, line});
        // Marks that the field has been shown once, which lets buildFrame animate the label on
        // later builds.
        m_shown = true;
    }

    // Creates the TextView leaf the first time, through the given pointer, and afterwards only
    // updates its properties, so the same leaf is reused across builds.
    LayoutItem *textLeaf(VisualLeaf *&leaf, const QVariantMap &props)
    {
        if (!leaf) {
            leaf = new VisualLeaf;
            leaf->setParent(m_item);
            leaf->setVisual(context()->createVisual(QStringLiteral("TextView"), leaf, props));
        } else {
            for (auto it = props.cbegin(); it != props.cend(); ++it)
                leaf->visual()->setProperty(it.key().toLatin1().constData(), it.value());
        }
        return leaf;
    }

    // A glyph leaf of the built-in Material table by name.
    LayoutItem *arrow(bool up, const QColor &color, qreal size)
    {
        // The same m_arrow leaf serves both directions; only its text changes.
        const IconGlyph g = input::glyphNamed(false, up ? "arrow_drop_up" : "arrow_drop_down");
        QFont font(g.fontFamily());
        font.setPixelSize(qRound(size));
        return textLeaf(m_arrow, {{"text", g.text()}, {"font", font}, {"color", color}, {"wrapMode", 0}});
    }

    // Opens the menu of the entries under the field; focusIndex as MenuPopup::openAt.
    void showMenu(const QList<MenuPopup::Entry> &entries, const MenuPopup::Look &look, MenuPopup::Placement placement,
                  int focusIndex)
    {
        // The popup is created once and reused; its entries and look are replaced on every
        // opening.
        if (!m_menu) {
            m_menu = new MenuPopup(context(), m_item);
            m_menu->setParent(m_item);
        }
        m_menu->setLook(look);
        m_menu->setEntries(entries);
        // Both callbacks check that the view's item still exists before touching the view.
        const QPointer<QQuickItem> guard(m_item);
        m_menu->onChosen = [this, guard](int index) {
            if (guard) {
                // The closed state is handled before chosen, so the rebuild and any refocus come
                // before the selection is applied.
                menuClosed();
                chosen(index);
            }
        };
        m_menu->onDismissed = [this, guard] {
            if (guard)
                menuClosed();
        };
        // The menu is placed against the field's rectangle in scene coordinates, not against the
        // whole column with its label and support line.
        m_menu->openAt(m_field->mapRectToScene(QRectF(QPointF(), m_field->size())), placement, focusIndex);
        widget()->rebuild(); // the raised look and the up arrow
    }
    // Rebuilds so the field drops its raised look and the arrow points down again.
    virtual void menuClosed() { widget()->rebuild(); }
    // False when no popup has been made yet.
    bool menuOpen() const { return m_menu && m_menu->isOpen(); }

    // Entry parts are made fresh for each opening; the previous ones go first.
    LayoutItem *menuLeaf(const QVariantMap &props)
    {
        auto *leaf = new VisualLeaf;
        leaf->setParent(m_item);
        leaf->setVisual(context()->createVisual(QStringLiteral("TextView"), leaf, props));
        // Recorded so dropMenuParts can delete the leaf at the next opening or on destruction.
        m_menuLeaves.append(leaf);
        return leaf;
    }
    void dropMenuParts()
    {
        // The menu lets go of its entries before the leaves it may still point to are deleted.
        if (m_menu)
            m_menu->releaseEntries();
        qDeleteAll(m_menuLeaves);
        m_menuLeaves.clear();
    }
    // An icon code as a glyph leaf, a control as its widget (from widgets), else null.
    LayoutItem *menuIcon(const Value &v, const QColor &color, const QHash<qint64, ControlWidget *> &widgets)
    {
        // May return null when the control has no widget in the given map.
        if (v.isControl())
            return widgets.value(v.control()->id());
        // A value that is neither a control nor a parsable icon gives no part.
        const auto glyph = parseIconData(v);
        if (!glyph)
            return nullptr;
        QFont font(glyph->fontFamily());
        // Option icons are always 24 pixels, whatever the field's icon size.
        font.setPixelSize(24);
        return menuLeaf({{"text", glyph->text()}, {"font", font}, {"color", color}, {"wrapMode", 0}});
    }
    // The widgets of the controls that options show in the menu (content and icons).
    QHash<qint64, ControlWidget *> optionWidgets(const QList<Option> &options, std::initializer_list<const char *> names)
    {
        QList<ControlPtr> controls;
        for (const Option &o : options)
            for (const char *name : names)
                if (const ControlPtr child = o.control->child(name))
                    controls.append(child);
        QHash<qint64, ControlWidget *> out;
        // A single reconcile covers every option's parts, so parts of options no longer shown are
        // dropped. Widgets are paired with controls by position, up to the shorter of the two
        // lists.
        const QList<ControlWidget *> widgets = reconcile("menu_parts", controls);
        for (int i = 0; i < int(controls.size()) && i < int(widgets.size()); ++i)
            out.insert(controls[i]->id(), widgets[i]);
        return out;
    }

    const QString m_typeName;
    EventRelay *m_relay;
    FlexLayout *m_column;
    BoxLayout *m_field;
    QQuickItem *m_surface;
    QQuickItem *m_frame;
    FlexLayout *m_row;
    BoxLayout *m_lineBox = nullptr;
    LayoutItem *m_labelWidget = nullptr;
    VisualLeaf *m_arrow = nullptr;
    MenuPopup *m_menu = nullptr;
    QList<VisualLeaf *> m_menuLeaves;
    QMarginsF m_padding;
    bool m_hasLabel = false;
    bool m_shown = false;
    bool m_surfaceFocused = false;
    int m_methods = 0;

private:
    void onSurface(const QString &name, const QVariant &data)
    {
        // A click, or a step with a positive payload, opens the menu when the control is enabled
        // and the menu is not already open; a step of zero or less does nothing.
        if (name == QLatin1String("click") || (name == QLatin1String("step") && data.toInt() > 0)) {
            if (!control()->disabled() && !menuOpen())
                openMenu();
        } else if (name == QLatin1String("focus") || name == QLatin1String("blur")) {
            // Stored before the hook runs, so a build started by the hook reads the new focus
            // state.
            m_surfaceFocused = name == QLatin1String("focus");
            onSurfaceFocus(m_surfaceFocused);
        }
    }
    void dropMenu()
    {
        dropMenuParts();
        // Deletes the popup after its parts and clears the pointer, so menuOpen reports false.
        delete m_menu;
        m_menu = nullptr;
    }
};

// ---- Material 3 ------------------------------------------------------------------------------

class DropdownControl : public DropdownView {
public:
    explicit DropdownControl(ControlWidget *widget) : DropdownView(widget, QStringLiteral("Dropdown"))
    {
        // The editor is always made. build shows its leaf only when the field is editable, and
        // shows the plain text leaf otherwise.
        m_editorLeaf = new VisualLeaf;
        m_editorLeaf->setParent(m_item);
        m_editor = new TextFieldEditor(this, m_editorLeaf, [this](const QString &what) { onEditor(what); });
        // Edits in the editor are bound to the "text" property and reported as "text_change".
        m_editor->setTextBinding("text", QStringLiteral("text_change"));
        // The field starts with "text", else the value (shown as its option's label once built).
        m_lastValue = control()->getOptionalString("value");
    }
    // The editor is owned by this view; the leaves are children of m_item.
    ~DropdownControl() override { delete m_editor; }

    void build() override
    {
        Control &c = *control();
        VORN_DEBUG(QStringLiteral("Dropdown build: %1").arg(c.id()));
        const ColorScheme &s = theme().scheme;
        const bool disabled = c.disabled();
        const bool editable = c.getBool("editable");
        // Options with neither key nor text are left out here.
        m_options = readOptions(false);

        // The selected entry and the text it shows.
        const std::optional<QString> value = c.getOptionalString("value");
        std::optional<int> selected;
        // The first option whose value equals "value" is selected; none is selected when "value"
        // is absent or matches nothing.
        for (int i = 0; i < int(m_options.size()) && value && !selected; ++i)
            if (m_options[i].value == *value)
                selected = i;
        const std::optional<QString> selectedValue = selected ? std::optional(m_options[*selected].value) : std::nullopt;
        // On the first build an explicit "text" is kept. Later builds change the text only when
        // the selected value differs from the last one seen.
        if (!m_built) {
            // First build: "text", else the chosen option's label, else the value.
            if (!c.has("text") && (selected || value))
                setShownText(selected ? m_options[*selected].label : *value);
        } else if (selectedValue != m_lastValue) {
            if (selectedValue)
                setShownText(m_options[*selected].label);
            else if (m_lastValue && !shownText().isEmpty())
                setShownText(QString());
        }
        // Recorded after every build, so the comparison above sees only changes since the last
        // build.
        m_lastValue = selectedValue;
        m_selected = selected.value_or(-1);

        // The text: an editor when editable, else a plain text (or the hint).
        TextStyle style = theme().material.textTheme.style(TextTheme::BodyLarge);
        if (const auto own = getTextStyle(c, "text_style", &s))
            style = style.merge(*own);
        else if (const auto themed = theme().material.component("dropdown_theme").get<TextStyle>("text_style"))
            style = style.merge(*themed);
        const auto size = c.getOptionalDouble("text_size");
        const auto color = ui::color(c.get("color"), &s);
        // Either property resets the color to "color" or the scheme's onSurface, so a size alone
        // also replaces the color taken from the text style.
        if (size || color) {
            if (size)
                style.fontSize = *size;
            style.color = color.value_or(s.onSurface);
        }
        // A disabled field always fades the text to onSurface at 38 percent, whatever style or
        // color was given.
        const QColor textColor = disabled ? faded(s.onSurface, 0.38) : style.color.value_or(s.onSurface);
        const QFont font = style.font(baseFont(theme(), 16));
        const auto hintStyle = getTextStyle(c, "hint_style", &s);
        const QColor hintColor = hintStyle && hintStyle->color ? *hintStyle->color : s.onSurfaceVariant;
        // The field counts as focused when the editor, the surface or the open menu has focus;
        // this raises the label and changes the frame.
        const bool focused = m_editor->focused() || m_surfaceFocused || menuOpen();
        // A non-empty text keeps the label raised even without focus.
        const bool raised = focused || !shownText().isEmpty();
        const bool rtl = widget()->isRtl();
        // The default start alignment follows the widget's direction. "End" is the opposite side:
        // right in left-to-right and left in right-to-left.
        int align = rtl ? Qt::AlignRight : Qt::AlignLeft;
        switch (getTextAlign(c)) {
        case TextAlign::Center: align = Qt::AlignHCenter; break;
        case TextAlign::Right: align = Qt::AlignRight; break;
        case TextAlign::Left: align = Qt::AlignLeft; break;
        case TextAlign::End: align = rtl ? Qt::AlignLeft : Qt::AlignRight; break;
        default: break;
        }
        LayoutItem *text = nullptr;
        if (editable) {
            TextFieldEditor::Look look;
            look.editorProps = {{"font", font},
                                {"color", textColor},
                                {"selectionColor", faded(s.primary, 0.4)},
                                {"selectedTextColor", textColor},
                                {"horizontalAlignment", align},
                                {"enabled", !disabled},
                                {"navigation", true}};
            look.lookProps = {{"cursorColor", s.primary},
                              {"hintColor", hintColor},
                              {"hintFont", font},
                              {"hint", !m_hasLabel || raised ? c.getString("hint_text") : QString()},
                              {"dark", theme().brightness == Brightness::Dark}};
            m_editor->build(look);
            if (QQuickItem *t = m_editor->textItem())
                accessibility::describe(t, {.role = QAccessible::ComboBox,
                                            .name = c.getString("label", c.getString("hint_text")),
                                            .description = shownText()});
            text = m_editorLeaf;
            m_editorLeaf->setVisible(true);
            // Only one of the editor and the plain leaf is visible; the other stays built for a
            // later switch.
            if (m_plain)
                m_plain->setVisible(false);
        } else {
            const bool empty = shownText().isEmpty();
            // Example: with an empty text, a label and no focus, the label rests in the field and
            // no hint shows; once the field is focused, the hint appears under the raised label.
            const bool showHint = empty && (!m_hasLabel || raised);
            text = textLeaf(m_plain, {{"text", showHint ? c.getString("hint_text") : shownText()},
                                      {"font", font},
                                      {"color", showHint ? hintColor : textColor},
                                      {"horizontalAlignment", align},
                                      {"wrapMode", 0},
                                      {"elide", 1 /* Text.ElideRight */}});
            m_plain->setVisible(true);
            m_editorLeaf->setVisible(false);
            // A field that is not editable does not keep the editor focused.
            m_editor->dropFocus();
        }
        // When the field is editable the editor takes keyboard focus, so the surface refuses it.
        m_surface->setProperty("focusPolicy", editable ? int(Qt::NoFocus) : int(Qt::StrongFocus));
        accessibility::describe(m_surface, {.role = QAccessible::ComboBox,
                                            .name = c.getString("label", c.getString("hint_text")),
                                            .description = shownText()});

        const bool hasError = c.has("error_text");
        buildFrame(c, focused, raised, hasError);
        const QColor iconColor = disabled ? faded(s.onSurface, 0.38) : s.onSurfaceVariant;
        LayoutItem *leading = buildIconOrWidget("leading_icon", iconColor, 24);
        const bool open = menuOpen();
        LayoutItem *trailing = nullptr;
        // An open menu shows "selected_trailing_icon" when it is given. The other icon slot is
        // reconciled empty so only one icon widget exists.
        const char *trailingName = open && c.has("selected_trailing_icon") ? "selected_trailing_icon" : "trailing_icon";
        reconcile(open ? "trailing_icon" : "selected_trailing_icon", {});
        if (c.has(trailingName))
            trailing = buildIconOrWidget(trailingName, iconColor, 24);
        else
            trailing = arrow(open, iconColor, 24);
        // The shared arrow leaf stays built and is hidden when a custom icon is used.
        if (m_arrow)
            m_arrow->setVisible(trailing == m_arrow);
        setParts(leading, text, trailing);

        // The lines below: the error, else the helper text.
        const TextStyle bodySmall = theme().material.textTheme.style(TextTheme::BodySmall);
        const auto lineStyle = getTextStyle(c, hasError ? "error_style" : "helper_style", &s);
        const TextStyle line = lineStyle ? bodySmall.merge(*lineStyle) : bodySmall;
        const QString lineText = c.getString(hasError ? "error_text" : "helper_text");
        LayoutItem *support = nullptr;
        if (!lineText.isEmpty())
            support = textLeaf(m_line, {{"text", lineText},
                                        {"font", line.font(baseFont(theme(), 12))},
                                        {"color", line.color && lineStyle && lineStyle->color ? *line.color
                                                  : hasError ? s.error
                                                  : disabled ? faded(s.onSurface, 0.38) : s.onSurfaceVariant}});
        if (m_line)
            m_line->setVisible(support != nullptr);
        setSupportLine(support);

        // Width: "width" (through the size decoration), the room when expanded, else the
        // widest option with the field's parts.
        if (c.has("width") || isExpanded(c)) {
            m_item->fixed.reset();
        } else {
            const QFontMetricsF metrics(font);
            qreal widest = metrics.horizontalAdvance(c.getString("hint_text"));
            for (const Option &o : std::as_const(m_options))
                widest = std::max(widest, metrics.horizontalAdvance(o.label) + (o.control->has("leading_icon") ? 36 : 0));
            // Adds the left padding, a 12 gap, a 24 arrow, another 12, 36 for a leading icon and 2
            // spare. Example: widest label 100, padding 16, no leading icon: 100 + 16 + 12 + 24 +
            // 12 + 2 = 166.
            m_item->fixed = std::ceil(widest + m_padding.left() + 12 + 24 + 12 + (leading ? 36 : 0) + 2);
        }
        m_item->markNeedsLayout();
        m_built = true;
    }

private:
    // The field's text lives only in the control's "text" property.
    QString shownText() const { return control()->getString("text"); }
    // Shows text in the field without telling the backend or sending "text_change".
    void setShownText(const QString &text)
    {
        control()->updateProperties(ValueMap{{"text", text}}, false, false);
    }

    // A field that is not editable ignores focus requests.
    void requestFocus() override
    {
        if (control()->getBool("editable"))
            m_editor->requestFocus();
    }

    // The surface's focus changes the frame, so the view rebuilds.
    void onSurfaceFocus(bool) override { widget()->rebuild(); }

    void onEditor(const QString &what)
    {
        if (what == QLatin1String("focus") || what == QLatin1String("blur")) {
            widget()->rebuild();
        } else if (what == QLatin1String("down")) {
            // The down key in the editor opens the menu, as it does on the surface.
            openMenu();
        } else if (what == QLatin1String("text")) {
            // Typing (not a text the view set) narrows or searches the entries.
            m_typed = true;
            widget()->rebuild();
        } else if (what == QLatin1String("submit")) {
            // Return chooses the entry that searching finds, as in the menu.
            const QList<int> entries = menuOptions();
            // Only entries in the current filtered list are searched, and the match is mapped back
            // to its option index.
            const int found = searchMatch(entries);
            if (found >= 0)
                choose(entries[found]);
        }
    }

    // The options in the menu: all, or those whose label holds the typed text when filtering.
    QList<int> menuOptions() const
    {
        const Control &c = *control();
        const QString typed = shownText();
        // Example: with filtering on and "an" typed, the labels "Banana" and "Cherry" keep only
        // Banana; the match ignores case.
        const bool filter = c.getBool("editable") && c.getBool("enable_filter") && m_typed && !typed.isEmpty();
        QList<int> out;
        for (int i = 0; i < int(m_options.size()); ++i)
            if (!filter || m_options[i].label.contains(typed, Qt::CaseInsensitive))
                out.append(i);
        return out;
    }
    // The position in entries of the first label that holds the typed text (searching), or -1.
    int searchMatch(const QList<int> &entries) const
    {
        const Control &c = *control();
        const QString typed = shownText();
        // Search is on by default; it is off for fields that are not editable and for empty text.
        if (!c.getBool("editable") || !c.getBool("enable_search", true) || typed.isEmpty())
            return -1;
        for (int k = 0; k < int(entries.size()); ++k)
            if (m_options[entries[k]].label.contains(typed, Qt::CaseInsensitive))
                return k;
        return -1;
    }

    void openMenu() override
    {
        const Control &c = *control();
        if (c.disabled() || menuOpen())
            return;
        // Parts from the previous opening are removed before new ones are made.
        dropMenuParts();
        // Kept so that chosen can map a menu position back to an option index.
        m_entryOptions = menuOptions();
        QList<Option> shown;
        for (int i : std::as_const(m_entryOptions))
            shown.append(m_options[i]);
        const QHash<qint64, ControlWidget *> widgets = optionWidgets(shown, {"content", "leading_icon", "trailing_icon"});
        const ColorScheme &s = theme().scheme;
        QList<MenuPopup::Entry> entries;
        for (const int index : std::as_const(m_entryOptions)) {
            const Option &o = m_options[index];
            const Control &oc = *o.control;
            MenuPopup::Entry e;
            e.enabled = !oc.disabled();
            e.name = o.label;
            const auto style = getButtonStyle(oc, &s);
            // The option's "style" in its states (the chosen option is selected): colors by
            // state, border, padding, shape, cursor and least height.
            menus::StyledLook look = menus::menuEntry(s, theme().material.textTheme.style(TextTheme::LabelLarge), e.enabled);
            // The selected state applies only to the option that matches the current selection.
            look = menus::styled(look, style, menus::entryStates(e.enabled, index == m_selected));
            const TextStyle &text = look.label;
            // Entries without a "style" keep the menu's default look and padding; the computed
            // look still sets their text and icon colors.
            if (style) {
                e.look = look;
                e.padding = look.padding;
            }
            // A "content" control replaces the label text; its widget comes from the single
            // reconcile above.
            if (const ControlPtr content = oc.child("content"))
                e.label = widgets.value(content->id());
            else
                e.label = menuLeaf({{"text", o.label}, {"font", text.font(baseFont(theme(), 14))},
                                    {"color", *text.color}, {"wrapMode", 0}});
            e.leading = menuIcon(oc.get("leading_icon"), look.icon, widgets);
            e.trailing = menuIcon(oc.get("trailing_icon"), look.icon, widgets);
            // Each entry's height is the styled look's least height.
            e.height = look.minHeight;
            entries.append(e);
        }
        // With no entries, e.g. when a filter matches nothing, no menu opens.
        if (entries.isEmpty())
            return;
        MenuPopup::Look look = menuLook();
        const int found = searchMatch(m_entryOptions);
        // Focuses the search match, else the selected option's entry; indexOf gives -1 when the
        // selection is filtered out or absent.
        const int focus = found >= 0 ? found : int(m_entryOptions.indexOf(m_selected));
        showMenu(entries, look, MenuPopup::Placement::Under, focus);
    }

    // Applies the defaults first, then the control's or the theme's menu style, then the control's
    // own overrides, and the fixed state colors last.
    MenuPopup::Look menuLook() const
    {
        const Control &c = *control();
        const ColorScheme &s = theme().scheme;
        MenuPopup::Look look;
        std::optional<MenuStyle> style = getMenuStyle(c, "menu_style", &s);
        if (!style)
            style = theme().material.component("dropdown_theme").get<MenuStyle>("menu_style");
        const WidgetStates none{};
        look.color = s.surfaceContainer;
        look.shadowColor = s.shadow;
        look.elevation = 3;
        look.radius = 4;
        look.padding = QMarginsF(0, 8, 0, 8);
        // The menu is as wide as the field at the time of opening, unless "menu_width" is given.
        const qreal fieldWidth = m_field->width();
        look.minWidth = look.maxWidth = fieldWidth;
        if (style)
            look.apply(*style);
        // State-dependent colors and elevations are resolved with no states set.
        if (const auto bg = getWidgetStateColor(c, "bgcolor", &s))
            look.color = bg->resolve(none, look.color);
        if (const auto elevation = getWidgetStateDouble(c, "elevation"))
            look.elevation = elevation->resolve(none, look.elevation);
        if (const auto width = c.getOptionalDouble("menu_width"))
            look.minWidth = look.maxWidth = *width;
        else if (isExpanded(c))
            look.minWidth = look.maxWidth = fieldWidth; // the menu fills the room the field has
        if (const auto height = c.getOptionalDouble("menu_height"))
            look.maxHeight = *height;
        look.hover = faded(s.onSurface, 0.08);
        look.pressed = faded(s.onSurface, 0.10);
        look.divider = s.outlineVariant;
        return look;
    }

    void chosen(int index) override
    {
        // An entry position outside the list gives -1 and is ignored.
        const int option = m_entryOptions.value(index, -1);
        if (option >= 0 && option < int(m_options.size()))
            choose(option);
    }

    void choose(int option)
    {
        const Option &o = m_options[option];
        const ControlPtr c = control();
        // The new value is recorded first, so the rebuild that follows does not treat it as a
        // change and reset the text.
        m_lastValue = o.value;
        // Clearing this stops filtering, so the next opening lists all options.
        m_typed = false;
        setShownText(o.label);
        // The field shows the label, while "value" and the "select" event carry the value.
        c->updateProperties(ValueMap{{"value", o.value}}, true, false);
        c->triggerEvent(QStringLiteral("select"), o.value);
        widget()->rebuild();
    }

    void menuClosed() override
    {
        // However the menu closes, an editable field gets focus back in its editor.
        if (control()->getBool("editable"))
            m_editor->requestFocus();
        DropdownView::menuClosed();
    }

    VisualLeaf *m_editorLeaf;
    TextFieldEditor *m_editor;
    VisualLeaf *m_plain = nullptr;
    VisualLeaf *m_line = nullptr;
    QList<Option> m_options;
    QList<int> m_entryOptions;
    std::optional<QString> m_lastValue;
    int m_selected = -1;
    bool m_typed = false;
    bool m_built = false;
};

// ---- Material 2 ------------------------------------------------------------------------------

class DropdownM2Control : public DropdownView {
public:
    explicit DropdownM2Control(ControlWidget *widget) : DropdownView(widget, QStringLiteral("DropdownM2")) {}

    void build() override
    {
        Control &c = *control();
        VORN_DEBUG(QStringLiteral("DropdownM2 build: %1").arg(c.id()));
        const ColorScheme &s = theme().scheme;
        const bool disabled = c.disabled();
        // Options with neither key nor text get their id as value, so every option has a value.
        m_options = readOptions(true);
        const QString value = c.getString("value");
        m_selected = -1;
        // Selection needs an explicit "value"; without it nothing is selected, even if an option's
        // value is empty.
        for (int i = 0; i < int(m_options.size()) && m_selected < 0 && c.has("value"); ++i)
            if (m_options[i].value == value)
                m_selected = i;

        // The selected item: its content, else its value as text; else the hint.
        const bool focused = m_surfaceFocused;
        TextStyle style = theme().material.textTheme.style(TextTheme::TitleMedium);
        if (const auto own = getTextStyle(c, "text_style", &s))
            style = style.merge(*own);
        if (const auto size = c.getOptionalDouble("text_size"))
            style.fontSize = *size;
        // Color precedence is the style, then "color", then "focused_color" while the surface has
        // focus. A disabled field uses a faded onSurface, which overrides all of them.
        QColor textColor = style.color.value_or(s.onSurface);
        if (const auto color = ui::color(c.get("color"), &s))
            textColor = *color;
        if (const auto color = ui::color(c.get("focused_color"), &s); color && focused)
            textColor = *color;
        if (disabled)
            textColor = faded(s.onSurface, 0.38);
        QList<ControlPtr> shownControls;
        LayoutItem *shown = nullptr;
        if (m_selected >= 0) {
            if (const ControlPtr content = m_options[m_selected].control->child("content"))
                shownControls.append(content);
        } else if (const ControlPtr hint = c.child(disabled && c.has("disabled_hint") ? "disabled_hint" : "hint")) {
            shownControls.append(hint);
        }
        // The reconcile always runs, even with an empty list, so the widget of a previous
        // selection or hint is removed.
        const QList<ControlWidget *> widgets = reconcile("shown", shownControls);
        if (!widgets.isEmpty()) {
            shown = widgets.first();
            widgets.first()->setContentColor(textColor);
        } else {
            // Without a content widget the option's value is shown, not its label; with nothing
            // selected and no hint the text is empty.
            const QString text = m_selected >= 0 ? m_options[m_selected].value : QString();
            shown = textLeaf(m_text, {{"text", text}, {"font", style.font(baseFont(theme(), 16))},
                                      {"color", textColor}, {"wrapMode", 0}, {"elide", 1}});
        }
        if (m_text)
            m_text->setVisible(shown == m_text);
        // The item's place in the button: "alignment", else center start.
        auto *place = m_place ? m_place : (m_place = new BoxLayout);
        m_place->setParent(m_item);
        // The default alignment is start horizontally and centered vertically.
        place->setAlignment(ui::alignment(c.get("alignment")).value_or(LayoutAlignment{-1, 0}));
        place->setChild(shown);

        // The decoration of a form field (the input decoration properties), the arrow after it.
        buildFrame(c, focused, true, c.has("error"));
        // The default of 12 on all sides (8 vertically when dense) applies only when neither
        // padding property is set; "padding" wins over "content_padding".
        if (!c.has("content_padding") && !c.has("padding"))
            m_padding = QMarginsF(12, c.getBool("dense") ? 8 : 12, 12, c.getBool("dense") ? 8 : 12);
        if (c.has("padding"))
            m_padding = ui::insets(c.get("padding"));
        const qreal arrowSize = c.getDouble("select_icon_size", 24);
        const QColor arrowColor = disabled ? ui::color(c.get("select_icon_disabled_color"), &s).value_or(faded(s.onSurface, 0.38))
                                           : ui::color(c.get("select_icon_enabled_color"), &s).value_or(s.onSurfaceVariant);
        // A custom select icon uses the given size and color; otherwise the built-in down arrow is
        // used, and here it never flips.
        LayoutItem *icon = c.has("select_icon") ? buildIconOrWidget("select_icon", arrowColor, arrowSize)
                                                : arrow(false, arrowColor, arrowSize);
        if (m_arrow)
            m_arrow->setVisible(icon == m_arrow);
        // The prefix icon goes before the item and always uses onSurfaceVariant.
        LayoutItem *prefix = buildIconOrWidget("prefix_icon", s.onSurfaceVariant, 24);
        setParts(prefix, place, icon);
        const bool hasError = c.has("error");
        const TextStyle bodySmall = theme().material.textTheme.style(TextTheme::BodySmall);
        // "error" replaces "helper" when present; an empty text gives no line.
        const QString lineText = c.getString(hasError ? "error" : "helper");
        LayoutItem *support = nullptr;
        if (!lineText.isEmpty())
            support = textLeaf(m_line, {{"text", lineText},
                                        {"font", bodySmall.font(baseFont(theme(), 12))},
                                        {"color", hasError ? s.error : s.onSurfaceVariant}});
        if (m_line)
            m_line->setVisible(support != nullptr);
        setSupportLine(support);
        m_surface->setProperty("focusPolicy", int(Qt::StrongFocus));
        accessibility::describe(m_surface, {.role = QAccessible::ComboBox,
                                            .name = c.getString("label"),
                                            .description = m_selected >= 0 ? m_options[m_selected].label : QString()});

        // Held at 300 wide in an unbounded row unless expanded or given a width; with
        // "options_fill_horizontally" false, as wide as the widest option's text and the arrow.
        m_item->fixed.reset();
        // The field is held at 300 in an unbounded row, unless a width or expand leaves the width
        // to the constraints.
        m_item->whenUnbounded = c.has("width") || isExpanded(c) ? std::nullopt : std::optional<qreal>(300);
        const bool textOptions = std::none_of(m_options.cbegin(), m_options.cend(),
                                              [](const Option &o) { return o.control->has("content"); });
        // Content widgets are not measured here, so the fit-to-content width applies only when
        // every option is text.
        if (!c.getBool("options_fill_horizontally", true) && !c.has("width") && !isExpanded(c) && textOptions) {
            const QFontMetricsF metrics(style.font(baseFont(theme(), 16)));
            qreal widest = 0;
            for (const Option &o : std::as_const(m_options))
                widest = std::max(widest, metrics.horizontalAdvance(o.value));
            // Example: widest value 80, padding 12 on each side, arrow 24, no prefix: 80 + 24 + 24
            // + 2 = 130.
            m_item->fixed = std::ceil(widest + m_padding.left() + m_padding.right() + arrowSize + (prefix ? 36 : 0) + 2);
        }
        m_item->markNeedsLayout();
        // Runs only on the first build, and is queued so focus is taken after this build returns.
        if (!m_built && c.getBool("autofocus"))
            QMetaObject::invokeMethod(m_surface, "forceActiveFocus", Qt::QueuedConnection);
        m_built = true;
    }

private:
    // The surface takes focus directly, since this variant has no editor.
    void requestFocus() override { m_surface->forceActiveFocus(Qt::OtherFocusReason); }

    void onSurfaceFocus(bool focused) override
    {
        // Focus and blur of the surface reach the backend as events.
        control()->triggerEvent(focused ? QStringLiteral("focus") : QStringLiteral("blur"));
        widget()->rebuild();
    }

    void openMenu() override
    {
        const Control &c = *control();
        if (c.disabled() || menuOpen())
            return;
        // The control's "click" event fires on every opening, before the entries are made.
        control()->triggerEvent(QStringLiteral("click"));
        dropMenuParts();
        const ColorScheme &s = theme().scheme;
        const QHash<qint64, ControlWidget *> widgets = optionWidgets(m_options, {"content"});
        QList<MenuPopup::Entry> entries;
        // Items are at least 48 tall, even when "item_height" is smaller.
        const qreal itemHeight = std::max(48.0, c.getDouble("item_height", 48));
        for (const Option &o : std::as_const(m_options)) {
            const Control &oc = *o.control;
            MenuPopup::Entry e;
            e.enabled = !oc.disabled();
            // Entries are named by value, which matches the text shown in the field.
            e.name = o.value;
            TextStyle text = theme().material.textTheme.style(TextTheme::TitleMedium);
            if (const auto own = getTextStyle(oc, "text_style", &s))
                text = text.merge(*own);
            // Disabled entries always take the faded color; enabled ones keep their style's color,
            // else onSurface.
            if (!e.enabled || !text.color)
                text.color = e.enabled ? s.onSurface : faded(s.onSurface, 0.38);
            if (const ControlPtr content = oc.child("content"))
                e.label = widgets.value(content->id());
            else
                e.label = menuLeaf({{"text", o.value}, {"font", text.font(baseFont(theme(), 16))},
                                    {"color", *text.color}, {"wrapMode", 0}});
            e.height = itemHeight;
            e.padding = QMarginsF(16, 0, 16, 0);
            e.labelAlignment = ui::alignment(oc.get("alignment")).value_or(LayoutAlignment{-1, 0});
            entries.append(e);
        }
        if (entries.isEmpty())
            return;
        MenuPopup::Look look;
        look.color = ui::color(c.get("bgcolor"), &s).value_or(s.surfaceContainer);
        look.shadowColor = s.shadow;
        // Defaults are elevation 8 and corner radius 4, with the menu as wide as the field.
        look.elevation = double(c.getInt("elevation", 8));
        look.radius = c.has("border_radius") ? ui::borderRadius(c.get("border_radius")) : 4;
        look.padding = QMarginsF(0, 8, 0, 8);
        look.minWidth = look.maxWidth = m_field->width();
        if (const auto height = c.getOptionalDouble("max_menu_height"))
            look.maxHeight = *height;
        look.hover = faded(s.onSurface, 0.08);
        look.pressed = faded(s.onSurface, 0.10);
        look.divider = s.outlineVariant;
        // Focuses the selected entry, or none when nothing is selected. All options are listed, so
        // entry positions equal option indices.
        showMenu(entries, look, MenuPopup::Placement::Under, m_selected);
    }

    void chosen(int index) override
    {
        if (index < 0 || index >= int(m_options.size()))
            return;
        // A copy, so it does not depend on m_options while the events and the update run.
        const Option o = m_options[index];
        const ControlPtr c = control();
        // The chosen option gets its own "click" before the dropdown's value changes and its
        // "change" event fires.
        o.control->triggerEvent(QStringLiteral("click"));
        c->updateProperties(ValueMap{{"value", o.value}}, true, false);
        c->triggerEvent(QStringLiteral("change"), o.value);
        widget()->rebuild();
    }

    QList<Option> m_options;
    VisualLeaf *m_text = nullptr;
    VisualLeaf *m_line = nullptr;
    BoxLayout *m_place = nullptr;
    int m_selected = -1;
    bool m_built = false;
};

} // namespace

// Factory for the Material 3 dropdown, with its optional editor.
std::unique_ptr<ControlView> createDropdownControl(ControlWidget *widget)
{
    return std::make_unique<DropdownControl>(widget);
}

// Factory for the Material 2 dropdown button.
std::unique_ptr<ControlView> createDropdownM2Control(ControlWidget *widget)
{
    return std::make_unique<DropdownM2Control>(widget);
}
