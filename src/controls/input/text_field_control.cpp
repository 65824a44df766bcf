// TextField (Material) and CupertinoTextField: the decoration around the shared editor.

#include "controls/input/input_controls.h"
#include "controls/input/text_field.h"

#include "framework/accessibility.h"
#include "framework/control_widget.h"
#include "framework/event_relay.h"
#include "framework/ui_props.h"
#include "layout/box_layouts.h"
#include "layout/flex_layout.h"
#include "models/diagnostics.h"
#include "models/errors.h"
#include "painting/box_decoration_item.h"
#include "props/borders.h"
#include "props/decoration.h"
#include "props/geometry.h"
#include "props/icons.h"
#include "props/mouse_cursor.h"
#include "props/time.h"

#include <QCursor>
#include <QFontMetricsF>


namespace {

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(float(color.alphaF() * alpha));
    return color;
}

// The base that text styles are layered over by TextStyle::font: the theme's font family when one
// is set, at a pixel size rounded to whole pixels (16.6 becomes 17).
QFont baseFont(const UiTheme &theme, qreal size)
{
    QFont f;
    if (!theme.fontFamily.isEmpty())
        f.setFamily(theme.fontFamily);
    f.setPixelSize(qRound(size));
    return f;
}

// Builds the Qt input-method hint mask from the keyboard type, obscuring, the three prediction
// switches and the capitalization; the bits are ORed, so a number keyboard on a password field
// carries both sets.
int inputMethodHints(const Control &c, bool obscured)
{
    int hints = 0;
    switch (parseKeyboardType(c.get("keyboard_type"))) {
    case KeyboardType::Number: hints |= Qt::ImhFormattedNumbersOnly; break;
    case KeyboardType::Phone: hints |= Qt::ImhDialableCharactersOnly; break;
    case KeyboardType::EmailAddress: hints |= Qt::ImhEmailCharactersOnly; break;
    case KeyboardType::Url: hints |= Qt::ImhUrlCharactersOnly; break;
    case KeyboardType::DateTime: hints |= Qt::ImhDate | Qt::ImhTime; break;
    case KeyboardType::Multiline: hints |= Qt::ImhMultiLine; break;
    default: break;
    }
    // Obscured means "password" set and not revealed, so revealing the text also drops these hints
    // on the next build.
    if (obscured)
        hints |= Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText;
    // Each of the three switches defaults to true; any one of them set to false is enough to turn
    // prediction off.
    if (!c.getBool("autocorrect", true) || !c.getBool("enable_suggestions", true) ||
        !c.getBool("enable_ime_personalized_learning", true))
        hints |= Qt::ImhNoPredictiveText;
    // Auto-uppercase is left to the platform only when some capitalization mode is asked for.
    if (getTextCapitalization(c) == TextCapitalization::None)
        hints |= Qt::ImhNoAutoUppercase;
    return hints;
}

// Start and End follow the reading direction, the other alignments ignore it: Start is left in a
// left-to-right layout and right in a right-to-left one, End the reverse.
int horizontalAlignment(const Control &c, bool rtl)
{
    switch (getTextAlign(c)) {
    case TextAlign::Left: return Qt::AlignLeft;
    case TextAlign::Right: return Qt::AlignRight;
    case TextAlign::Center: return Qt::AlignHCenter;
    case TextAlign::Justify: return Qt::AlignJustify;
    case TextAlign::End: return rtl ? Qt::AlignLeft : Qt::AlignRight;
    case TextAlign::Start: break;
    }
    return rtl ? Qt::AlignRight : Qt::AlignLeft;
}

// What both looks set on the editor from the value and editing properties.
TextFieldEditor::Look editorLook(const Control &c, const UiTheme &theme, const TextStyle &style, QColor textColor,
                                 QColor cursorColor, QColor selectionColor, bool obscured, bool rtl, bool cupertino)
{
    TextFieldEditor::Look look;
    look.multiline = c.getBool("multiline");
    look.shiftEnter = c.getBool("shift_enter");
    // "shift_enter" alone also makes the field multi-line for the choices below, even when
    // "multiline" is false.
    const bool multiline = look.multiline || look.shiftEnter;
    // The field's style is merged over a 17 px base for the iOS-style look and a 16 px base for
    // the Material one, so a style without a size keeps these.
    const QFont font = style.font(baseFont(theme, cupertino ? 17 : 16));
    const bool readOnly = c.getBool("read_only");
    // Interactive selection defaults to on, except for an iOS-style field that is both read-only
    // and obscured; an explicit "enable_interactive_selection" wins in every case, and the same
    // value drives the context menu.
    const bool interactive = c.getBool("enable_interactive_selection", !(cupertino && readOnly && obscured));
    look.editorProps = {{"font", font},
                        {"color", textColor},
                        {"selectionColor", selectionColor},
                        {"selectedTextColor", textColor},
                        {"horizontalAlignment", horizontalAlignment(c, rtl)},
                        {"readOnly", readOnly},
                        {"enabled", !c.disabled()},
                        {"selectByMouse", interactive},
                        {"activeFocusOnPress", c.getBool("can_request_focus", true)},
                        {"activeFocusOnTab", c.getBool("can_request_focus", true)},
                        {"inputMethodHints", inputMethodHints(c, obscured)},
                        // Kept for a platform autofill service (a Linux desktop has none).
                        {"autofillHints", input::autofillHints(c.get("autofill_hints"))}};
    // Echo mode, mask character and vertical alignment apply to single-line editors only.
    if (!multiline) {
        look.editorProps.insert("echoMode", obscured ? 2 /* Password */ : 0 /* Normal */);
        // An empty "obscuring_character" falls back to the bullet and a longer one is cut to its
        // first character ("ab" masks as "a").
        const QString mask = c.getString("obscuring_character", QStringLiteral("•"));
        look.editorProps.insert("passwordCharacter", mask.isEmpty() ? QStringLiteral("•") : mask.left(1));
        // "text_vertical_align" picks one of three alignments: below -0.5 is top, above 0.5 is
        // bottom, and anything from -0.5 to 0.5 (both included) is centred.
        const qreal v = c.getDouble("text_vertical_align", 0);
        look.editorProps.insert("verticalAlignment", v < -0.5 ? int(Qt::AlignTop) : v > 0.5 ? int(Qt::AlignBottom)
                                                                                          : int(Qt::AlignVCenter));
    }
    // Only the iOS-style field gets a default caret radius (2); the Material one gets 0 unless a
    // radius is given.
    const auto cursorRadius = getRadius(c, cupertino ? std::optional<double>(2.0) : std::nullopt);
    look.lookProps = {{"cursorColor", cursorColor},
                      {"cursorWidth", c.getDouble("cursor_width", 2.0)},
                      {"cursorHeight", c.getDouble("cursor_height", -1)},
                      {"cursorRadius", cursorRadius.value_or(0)},
                      {"showCursor", c.getBool("show_cursor", true)},
                      {"animateCursor", c.getBool("animate_cursor_opacity", false)},
                      {"dark", theme.brightness == Brightness::Dark},
                      {"menuEnabled", interactive}};
    if (multiline) {
        // "fit_parent_size" overrides the line counts: one minimum line, maxLines 0 and
        // fillHeight; otherwise "min_lines" is held to at least 1 and "max_lines" to at least 0.
        const bool fit = c.getBool("fit_parent_size");
        const int minLines = int(std::max<qint64>(1, c.getInt("min_lines", 1)));
        look.lookProps.insert("minLines", fit ? 1 : minLines);
        look.lookProps.insert("maxLines", fit ? 0 : int(std::max<qint64>(0, c.getInt("max_lines", 0))));
        // Enter submits only in a Shift+Enter field; in a plain multi-line field it stays a line
        // break.
        look.lookProps.insert("submitOnEnter", look.shiftEnter);
        look.lookProps.insert("fillHeight", fit);
    }
    return look;
}

// The text style of the field: "text_style", with "text_size" and the color of the state.
TextStyle fieldStyle(const Control &c, const ColorScheme &s, bool focused)
{
    // Starts from "text_style" (or an empty style), lets "text_size" replace its size, then picks
    // the color: "focused_color" while focused, else "color"; with neither, the style's own color
    // is kept.
    TextStyle style = getTextStyle(c, "text_style", &s).value_or(TextStyle{});
    if (const auto size = c.getOptionalDouble("text_size"))
        style.fontSize = *size;
    const auto color = ui::color(c.get("color"), &s);
    const auto focusedColor = ui::color(c.get("focused_color"), &s);
    if (focused && focusedColor)
        style.color = focusedColor;
    else if (color)
        style.color = color;
    return style;
}


} // namespace

// Merges "label_style" over the body-large style; a color in "label_style" serves both at rest and
// while focused, otherwise onSurfaceVariant at rest and primary on focus.
FieldLabelLook materialLabelLook(const Control &c, const ColorScheme &s, const TextStyle &bodyLarge, bool hasError,
                                 bool disabled)
{
    const auto labelStyle = getTextStyle(c, "label_style", &s);
    FieldLabelLook look{labelStyle ? bodyLarge.merge(*labelStyle) : bodyLarge,
                        labelStyle && labelStyle->color ? *labelStyle->color : s.onSurfaceVariant,
                        labelStyle && labelStyle->color ? *labelStyle->color : s.primary};
    if (hasError)
        look.color = look.focusColor = s.error;
    // Checked after the error, so a disabled field with an error shows the faded color, not the
    // error color.
    if (disabled)
        look.color = look.focusColor = withAlpha(s.onSurface, 0.38);
    return look;
}

FieldFrameLook materialFrameLook(const Control &c, const ColorScheme &s, bool focused, bool hasError, bool disabled,
                                 bool fieldColors)
{
    // The border: its kind, its sides normal and focused.
    const QString kind = [&] {
        // Matched case-insensitively; anything but "underline" or "none", an empty or missing
        // value included, becomes "outline".
        const QString k = c.getString("border").toLower();
        return k == QLatin1String("underline") || k == QLatin1String("none") ? k : QStringLiteral("outline");
    }();
    const auto borderColor = ui::color(c.get("border_color"), &s);
    const auto borderWidth = c.getOptionalDouble("border_width");
    const auto focusedColor = ui::color(c.get("focused_border_color"), &s);
    const auto focusedWidth = c.getOptionalDouble("focused_border_width");
    // A "border_width" of exactly 0 removes the side in both states, even when
    // "focused_border_width" is given.
    const bool noSide = borderWidth && *borderWidth == 0;
    const bool filled = c.getBool("filled");
    // Fallback chains: rest uses "border_color" or a kind-dependent default, hover uses
    // "border_color" or onSurface, focus uses "focused_border_color", then "border_color", then
    // primary.
    QColor normal = borderColor.value_or(kind == QLatin1String("outline") ? s.outline : s.onSurfaceVariant);
    QColor hover = borderColor.value_or(s.onSurface);
    QColor focus = focusedColor.value_or(borderColor.value_or(s.primary));
    // An error overrides all three border colors; a disabled look then replaces rest and hover
    // only, leaving the focus color as it was.
    if (hasError) {
        normal = hover = focus = s.error;
    }
    if (disabled)
        normal = hover = withAlpha(s.onSurface, kind == QLatin1String("outline") ? 0.12 : 0.38);
    // The focused width falls back to "border_width" before 2, so "border_width": 3 alone gives 3
    // in both states.
    const qreal width = noSide ? 0 : borderWidth.value_or(1);
    const qreal widthFocused = noSide ? 0 : focusedWidth.value_or(borderWidth.value_or(2));
    // Default radius 4; a given radius uses its largest corner for the whole frame (corners 2, 8,
    // 0, 0 give 8).
    double radius = 4;
    if (const auto r = getBorderRadius(c, "border_radius"))
        radius = std::max({r->topLeft, r->topRight, r->bottomLeft, r->bottomRight});

    // The fill.
    QColor fill = Qt::transparent, hoverFill = Qt::transparent;
    // An unfilled frame keeps both fills transparent, whatever the color properties say.
    if (filled) {
        const auto fillColor = ui::color(c.get("fill_color"), &s);
        const auto bg = fieldColors ? ui::color(c.get("bgcolor"), &s) : std::nullopt;
        const auto focusedBg = fieldColors ? ui::color(c.get("focused_bgcolor"), &s) : std::nullopt;
        // Fill precedence: "fill_color", then "focused_bgcolor" while focused, then "bgcolor",
        // then surfaceContainerHighest; with fieldColors false the bgcolor properties are skipped.
        fill = fillColor ? *fillColor : (focused && focusedBg) ? *focusedBg : bg.value_or(s.surfaceContainerHighest);
        // Disabled replaces whatever fill was chosen, "fill_color" included.
        if (disabled)
            fill = withAlpha(s.onSurface, 0.04);
        const auto hoverColor = fieldColors ? ui::color(c.get("hover_color"), &s) : std::nullopt;
        // The default hover fill is an 8% onSurface layer over the fill; it is worked out before
        // the focus tint below.
        hoverFill = hoverColor.value_or(input::blendOver(fill, withAlpha(s.onSurface, 0.08)));
        // "focus_color" tints the fill while the field has focus.
        const auto focusColor = fieldColors && focused ? ui::color(c.get("focus_color"), &s) : std::nullopt;
        if (focusColor && !disabled)
            fill = input::blendOver(fill, *focusColor);
        // While focused the hover fill equals the (tinted) fill, so hovering a focused field
        // changes nothing.
        if (focused)
            hoverFill = fill;
    }

    FieldFrameLook look;
    look.kind = kind;
    look.filled = filled;
    look.props = {{"kind", kind},
                  {"radius", radius},
                  {"fillColor", fill},
                  {"hoverFillColor", hoverFill},
                  {"borderColor", normal},
                  {"borderWidth", width},
                  {"hoverBorderColor", hover},
                  {"focusBorderColor", focus},
                  {"focusBorderWidth", widthFocused},
                  {"focused", focused}};
    return look;
}

namespace {

// An icon of the field held to "prefix_icon_constraints" or "suffix_icon_constraints": laid out
// at its own size within them and centred in the room they give.
class IconBox : public LayoutItem {
public:
    // Keeps the limits for the next layout; a null icon empties the box, which then lays out at
    // its smallest allowed size.
    void setIcon(LayoutItem *icon, const BoxConstraints &limits)
    {
        m_limits = LayoutConstraints{limits.minWidth, limits.maxWidth, limits.minHeight, limits.maxHeight};
        setLayoutChildren(icon ? QList<LayoutItem *>{icon} : QList<LayoutItem *>{});
        markNeedsLayout();
    }

protected:
    // The stored limits are fitted into the incoming ones and the icon is laid out loosened so it
    // keeps its own size; for limits of at least 48×48 and a 24×24 icon the box is 48×48 with the
    // icon at (12, 12).
    QSizeF performLayout(const LayoutConstraints &c) override
    {
        const LayoutConstraints inner = m_limits.enforce(c);
        LayoutItem *icon = layoutChildren().value(0);
        if (!icon)
            return inner.smallest();
        const QSizeF own = icon->layout(inner.loosen());
        const QSizeF size = inner.constrain(own);
        icon->setPosition({(size.width() - own.width()) / 2, (size.height() - own.height()) / 2});
        return size;
    }

private:
    LayoutConstraints m_limits;
};

// The Material and the iOS-style field share the editor, the methods and the reveal toggle.
class FieldView : public ItemControlView<FieldBox> {
public:
    FieldView(ControlWidget *widget, bool cupertino, FieldHooks hooks)
        : ItemControlView(widget), m_cupertino(cupertino), m_hooks(std::move(hooks))
    {
        // Taps on the reveal and clear buttons reach onButton through this relay by their "action"
        // name.
        m_relay = new EventRelay([this](const QString &name, const QVariant &) { onButton(name); }, m_item);
        m_editorLeaf = new VisualLeaf;
        m_editorLeaf->setParent(m_item);
        // Flex 1 makes the editor take the row's width left over after the icons and affixes.
        m_editorLeaf->parentData.flex = 1;
        m_editor = new TextFieldEditor(this, m_editorLeaf, [this](const QString &what) { onEditor(what); });
        m_inner = new FlexLayout;
        m_inner->setParent(m_item);
        m_box = new BoxLayout;
        m_box->setParent(m_item);
        m_box->setChild(m_inner);
        // An empty methodsType registers no method listener, so m_methods stays 0 and the
        // destructor skips the removal.
        if (m_hooks.methodsType.isEmpty())
            return;
        m_methods = control()->addInvokeMethodListener(
            [this, type = m_hooks.methodsType](const QString &name, const Value &, MethodReply reply) {
                // Only "focus" and "blur" are answered; any other name gets an error reply naming
                // the type and the method.
                if (name == QLatin1String("focus")) {
                    m_editor->requestFocus();
                    reply({}, std::nullopt);
                } else if (name == QLatin1String("blur")) {
                    m_editor->dropFocus();
                    reply({}, std::nullopt);
                } else {
                    reply({}, QStringLiteral("Unknown %1 method: %2").arg(type, name));
                }
            });
    }
    ~FieldView() override
    {
        // Removes the listener only when the constructor registered one.
        if (m_methods)
            control()->removeInvokeMethodListener(m_methods);
        delete m_editor;
    }

protected:
    // Rebuilds what depends on the text alone (label, counter, visibility modes).
    virtual void textChanged() = 0;

    // No fixed width when "expand" is true or an integer of at least 1, or when "width" is given;
    // otherwise 300, so "expand": 0 still gives 300.
    void setWidthRule(const Control &c)
    {
        const Value expand = c.get("expand");
        const bool expanded = (expand.isBool() && expand.toBool()) || (expand.isInt() && expand.toInt() >= 1);
        m_item->setFixedWidth(expanded || c.has("width") ? std::nullopt : std::optional<qreal>(300));
    }

    // The reveal toggle, when "password" and "can_reveal_password" are both set.
    LayoutItem *revealToggle(const Control &c, QColor color, bool cupertino)
    {
        // Without both flags any toggle from an earlier build is deleted, so it cannot linger in a
        // row.
        if (!(c.getBool("password") && c.getBool("can_reveal_password"))) {
            dropReveal();
            return nullptr;
        }
        // The glyph shows the action the tap will take: the crossed-out eye while the text is
        // revealed, the plain eye while it is hidden.
        const IconGlyph glyph = input::glyphNamed(cupertino, cupertino ? (m_revealed ? "eye_slash" : "eye")
                                                                : (m_revealed ? "visibility_off" : "visibility"));
        const QVariantMap props{{"relay", QVariant::fromValue<QObject *>(m_relay)},
                                {"action", QStringLiteral("reveal")},
                                {"glyph", glyph.text()},
                                {"family", glyph.fontFamily()},
                                {"glyphSize", cupertino ? 20 : 24},
                                {"color", color},
                                {"boxWidth", cupertino ? 24 : 48},
                                {"boxHeight", 24}, // inside the frame's padding: the field stays 56 high
                                {"rightPadding", cupertino ? 15 : 0}};
        // The first call creates the button; later builds only update its properties.
        setLeafLook(m_reveal, props);
        m_reveal->visual()->setObjectName(QStringLiteral("revealToggle"));
        accessibility::describe(m_reveal->visual(), {.role = QAccessible::Button,
                                                     .name = m_revealed ? QStringLiteral("Hide password")
                                                                        : QStringLiteral("Show password")});
        return m_reveal;
    }

    void dropReveal()
    {
        delete m_reveal;
        m_reveal = nullptr;
    }

    void setLeafLook(VisualLeaf *&leaf, const QVariantMap &props)
    {
        // A slot gets its FieldGlyphButton once; afterwards only the given properties are set, so
        // one left out of a later map keeps its earlier value.
        if (!leaf) {
            leaf = new VisualLeaf;
            leaf->setParent(m_item);
            leaf->setVisual(context()->createVisual(QStringLiteral("FieldGlyphButton"), leaf, props));
            return;
        }
        for (auto it = props.cbegin(); it != props.cend(); ++it)
            leaf->visual()->setProperty(it.key().toLatin1().constData(), it.value());
    }

    bool obscured(const Control &c) const { return c.getBool("password") && !m_revealed; }

public:
    QQuickItem *textItem() const { return m_editor->textItem(); }
    void replaceText(const QString &text) { m_editor->userReplace(text); }

protected:

    // Does nothing before the editor has made its text item; "password" is reported as the
    // description.
    void describe(const Control &c, const QString &name)
    {
        if (QQuickItem *text = m_editor->textItem())
            accessibility::describe(text, {.role = QAccessible::EditableText,
                                           .name = name,
                                           .description = c.getBool("password") ? QStringLiteral("password")
                                                                                : QString()});
    }

    const bool m_cupertino;
    FieldHooks m_hooks;
    EventRelay *m_relay;
    VisualLeaf *m_editorLeaf;
    TextFieldEditor *m_editor;
    FlexLayout *m_inner;
    BoxLayout *m_box;
    VisualLeaf *m_reveal = nullptr;
    VisualLeaf *m_clear = nullptr;
    bool m_revealed = false;
    int m_methods = 0;

private:
    void onButton(const QString &name)
    {
        if (name == QLatin1String("reveal")) {
            // Flipping and rebuilding changes obscured(), the echo mode, the glyph and the
            // accessible name together.
            m_revealed = !m_revealed;
            widget()->rebuild();
        } else if (name == QLatin1String("clear")) {
            // Clearing goes through the same path as typing: formatters, write-back into the text
            // property and the change event.
            m_editor->userReplace(QString());
        }
    }

    void onEditor(const QString &what)
    {
        Control &c = *control();
        // The hook sees every report first (keys, focus, blur, text, submit); returning true stops
        // all handling below for that report.
        if (m_hooks.key && m_hooks.key(what))
            return;
        if (what == QLatin1String("submit")) {
            // A single-line field submits its text; a Shift+Enter field submits nothing.
            if (c.getBool("shift_enter"))
                c.triggerEvent(QStringLiteral("submit"));
            else if (!c.getBool("multiline"))
                c.triggerEvent(QStringLiteral("submit"), Value(m_editor->text()));
        } else if (what == QLatin1String("focus") || what == QLatin1String("blur")) {
            // The focused colors take effect at once.
            widget()->rebuild();
            // The hook hears the change after the rebuild, so the field already shows its focused
            // look.
            if (m_hooks.focusChanged)
                m_hooks.focusChanged(what == QLatin1String("focus"));
        } else if (what == QLatin1String("text")) {
            // The view updates its text-dependent parts before the hook is told.
            textChanged();
            if (m_hooks.textChanged)
                m_hooks.textChanged(m_editor->text());
        }
    }
};

// ---- Material ----------------------------------------------------------------------------------

class TextFieldControl : public FieldView {
public:
    TextFieldControl(ControlWidget *widget, FieldHooks hooks) : FieldView(widget, false, std::move(hooks))
    {
        // The frame is the background of the padded box and is given the editor leaf as its text
        // item; the box's padding sets where the text sits inside the frame.
        m_frame = context()->createVisual(QStringLiteral("FieldFrame"), m_box,
                                          {{"textItem", QVariant::fromValue<QObject *>(m_editorLeaf)}});
        m_box->setBackground(m_frame);
        m_row = new FlexLayout;
        m_row->setParent(m_item);
        m_column = new FlexLayout;
        m_column->setParent(m_item);
        // The column with label, frame and support line takes the row's width left beside the
        // outer icon.
        m_column->parentData.flex = 1;
        m_support = new FlexLayout;
        m_support->setParent(m_item);
        m_item->setChild(m_row);
    }

    void build() override
    {
        const Control &c = *control();
        VORN_DEBUG(QStringLiteral("TextField build: %1").arg(c.id()));
        const ColorScheme &s = theme().scheme;
        const bool disabled = c.disabled();
        // Read from the editor, so the focused colors follow the last focus or blur report, which
        // triggers this rebuild.
        const bool focused = m_editor->focused();
        const bool hasError = c.has("error");
        const bool rtl = widget()->isRtl();
        setWidthRule(c);

        // Text, caret and selection.
        TextStyle style = fieldStyle(c, s, focused);
        const TextStyle body = theme().material.textTheme.style(TextTheme::BodyLarge);
        // Disabled overrides any style color; otherwise the style's color, else onSurface.
        const QColor textColor = disabled ? withAlpha(s.onSurface, 0.38) : style.color.value_or(s.onSurface);
        // With an error the caret uses "cursor_error_color" (default error) and ignores
        // "cursor_color".
        const QColor cursor = hasError ? ui::color(c.get("cursor_error_color"), &s).value_or(s.error)
                                       : ui::color(c.get("cursor_color"), &s).value_or(s.primary);
        const QColor selection = ui::color(c.get("selection_color"), &s).value_or(withAlpha(s.primary, 0.4));
        TextFieldEditor::Look look =
            editorLook(c, theme(), body.merge(style), textColor, cursor, selection, obscured(c), rtl, false);
        const auto hintStyle = getTextStyle(c, "hint_style", &s);
        const TextStyle hint = hintStyle ? body.merge(*hintStyle) : body;
        // The hint color is taken only from a color given in "hint_style"; otherwise
        // onSurfaceVariant, never the body style's color.
        look.lookProps.insert("hintColor", hint.color && hintStyle && hintStyle->color ? *hint.color : s.onSurfaceVariant);
        look.lookProps.insert("hintFont", hint.font(baseFont(theme(), 16)));
        look.lookProps.insert("hintMaxLines", int(c.getInt("hint_max_lines", 1)));
        // Default 20 ms, held to 0–60000 ms before it is narrowed to int.
        const qint64 hintFade = parseDuration(c.get("hint_fade_duration"), Duration::fromMilliseconds(20)).milliseconds();
        look.lookProps.insert("hintFadeDuration", int(std::clamp<qint64>(hintFade, 0, 60000)));
        m_editor->build(look);
        if (const auto shape = getMouseCursor(c))
            m_editor->textItem()->setCursor(QCursor(*shape));
        // Applied only when "ignore_pointers" is present; false restores all buttons.
        if (c.has("ignore_pointers"))
            m_editor->textItem()->setAcceptedMouseButtons(c.getBool("ignore_pointers") ? Qt::NoButton : Qt::AllButtons);

        // The label moves smoothly from the second build on (it starts where it belongs).
        m_frame->setProperty("animate", m_shown);
        // The editor must be built first (textChanged reads its text and look), and
        // buildDecoration must come before textChanged, which reads m_hasLabel, m_focused, m_hint
        // and the counter settings it sets.
        buildDecoration(c, s, focused, hasError, disabled);
        textChanged();
        m_shown = true;
        describe(c, c.get("label").isString() ? c.getString("label") : c.getString("hint_text"));
    }

private:
    void buildDecoration(const Control &c, const ColorScheme &s, bool focused, bool hasError, bool disabled)
    {
        const FieldFrameLook frame = materialFrameLook(c, s, focused, hasError, disabled);
        const QString &kind = frame.kind;

        // The label floats on the frame; a control as label goes above the field.
        const Value labelValue = c.get("label");
        const TextStyle bodyLarge = theme().material.textTheme.style(TextTheme::BodyLarge);
        const auto [labelText, labelColor, labelFocus] = materialLabelLook(c, s, bodyLarge, hasError, disabled);
        // Only a non-empty string floats on the frame; a control label is built separately and
        // placed above the box.
        m_hasLabel = labelValue.isString() && !labelValue.toString().isEmpty();
        m_focused = focused;

        const bool dense = c.getBool("dense");
        const bool collapsed = c.getBool("collapsed");
        // Underline and borderless frames hold a label inside them; an outline frame carries it on
        // its border.
        const bool floatsInside = kind != QLatin1String("outline") && m_hasLabel;
        // Padding by case: collapsed none; label inside 16/24/16/8 (dense 16/20/16/4); otherwise
        // 16/16/16/16 (dense 12); "content_padding" replaces any of these.
        QMarginsF padding = collapsed ? QMarginsF()
                            : floatsInside ? QMarginsF(16, dense ? 20 : 24, 16, dense ? 4 : 8)
                                           : QMarginsF(16, dense ? 12 : 16, 16, dense ? 12 : 16);
        if (const auto p = getEdgeInsets(c, "content_padding"))
            padding = *p;

        // Icons and affixes inside the frame.
        const QColor iconColor = disabled ? withAlpha(s.onSurface, 0.38) : hasError ? s.error : s.onSurfaceVariant;
        LayoutItem *prefixIcon = buildIconOrWidget("prefix_icon", iconColor, 24);
        // "suffix_icon" takes the place of the reveal toggle.
        LayoutItem *suffixIcon = c.has("suffix_icon") ? (dropReveal(), buildIconOrWidget("suffix_icon", iconColor, 24))
                                                      : revealToggle(c, iconColor, false);
        // Only the reveal toggle, not a given "suffix_icon", sits flush at the end without a gap.
        const bool revealAtEnd = suffixIcon && suffixIcon == m_reveal;
        // An icon caps its side's padding at 12 (20 becomes 12, 8 stays 8); the reveal toggle
        // removes the right padding because its 48-wide box supplies the room.
        if (prefixIcon)
            padding.setLeft(std::min(padding.left(), 12.0));
        if (suffixIcon)
            padding.setRight(revealAtEnd ? 0 : std::min(padding.right(), 12.0));
        // Runs after the padding choice, which needs to compare the unwrapped suffix with
        // m_reveal.
        prefixIcon = constrainedIcon(m_prefixIconBox, prefixIcon, getBoxConstraints(c, "prefix_icon_constraints"));
        suffixIcon = constrainedIcon(m_suffixIconBox, suffixIcon, getBoxConstraints(c, "suffix_icon_constraints"));
        // Affixes start from body-large in onSurfaceVariant, with the named style merged over.
        const auto affixStyle = [&](const char *name) {
            const auto st = getTextStyle(c, name, &s);
            TextStyle out = bodyLarge;
            out.color = s.onSurfaceVariant;
            return st ? out.merge(*st) : out;
        };
        const TextStyle prefixStyle = affixStyle("prefix_style"), suffixStyle = affixStyle("suffix_style");
        m_prefix = buildTextOrWidget("prefix", &prefixStyle);
        m_suffix = buildTextOrWidget("suffix", &suffixStyle);
        FlexLayout::Params inner;
        inner.direction = Axis::Horizontal;
        inner.crossAlignment = CrossAxisAlignment::Center;
        inner.spacing = 0;
        inner.rtl = widget()->isRtl();
        m_inner->setParams(inner);
        QList<LayoutItem *> innerKids;
        // Order inside the frame: prefix icon, 16 px gap, prefix, editor, suffix, 16 px gap (not
        // before the reveal toggle), suffix icon; inner.rtl mirrors it.
        if (prefixIcon) {
            innerKids.append(prefixIcon);
            innerKids.append(spacer(m_prefixGap, 16));
        }
        innerKids << m_prefix << m_editorLeaf << m_suffix;
        if (suffixIcon) {
            if (!revealAtEnd)
                innerKids.append(spacer(m_suffixGap, 16));
            innerKids.append(suffixIcon);
        }
        m_inner->setLayoutChildren(innerKids);
        m_box->setPadding(padding);
        // Only the minima of "size_constraints" are used, each held to at least 1.
        const auto constraints = getBoxConstraints(c, "size_constraints");
        // The padding gives the usual heights (56, dense 48); "size_constraints" may ask for more.
        m_box->setMinSize(constraints ? QSizeF(std::max(1.0, constraints->minWidth), std::max(1.0, constraints->minHeight))
                                      : QSizeF());

        // The computed frame properties are written first so that a collapsed field can override
        // the kind afterwards.
        for (auto it = frame.props.cbegin(); it != frame.props.cend(); ++it)
            m_frame->setProperty(it.key().toLatin1().constData(), it.value());
        if (collapsed)
            m_frame->setProperty("kind", QStringLiteral("none"));
        m_frame->setProperty("enabledLook", !disabled);
        // Collapsed also hides the label text, whatever "label" holds.
        m_frame->setProperty("label", m_hasLabel && !collapsed ? labelValue.toString() : QString());
        m_frame->setProperty("labelFont", labelText.font(baseFont(theme(), 16)));
        m_frame->setProperty("labelColor", labelColor);
        m_frame->setProperty("focusLabelColor", labelFocus);
        // The floating label starts at the left padding, in line with the text.
        m_frame->setProperty("floatX", padding.left());
        m_frame->setProperty("floatY", dense ? 4 : 8);
        // A label inside the frame rests in its middle, above the text line below it.
        const bool singleLine = !c.getBool("multiline") && !c.getBool("shift_enter");
        // Centres a resting label in the frame instead of the text line; underline, single line,
        // not dense: top 24, bottom 8 gives -(24 − 8) / 2 = -8.
        m_frame->setProperty("restYOffset", floatsInside && singleLine ? -(padding.top() - padding.bottom()) / 2 : 0.0);
        // In a multi-line field the resting label sits in the middle, or on the hint's line.
        m_frame->setProperty("restAtTop", !singleLine && c.getBool("align_label_with_hint"));
        m_hint = c.getString("hint_text");

        // The line below: helper or error, and the counter.
        const TextStyle bodySmall = theme().material.textTheme.style(TextTheme::BodySmall);
        // Support lines start from body-small in the given color, with the named style merged
        // over.
        auto supportStyle = [&](const char *name, QColor color) {
            TextStyle out = bodySmall;
            out.color = color;
            const auto st = getTextStyle(c, name, &s);
            return st ? out.merge(*st) : out;
        };
        const TextStyle helperStyle = supportStyle("helper_style", disabled ? withAlpha(s.onSurface, 0.38) : s.onSurfaceVariant);
        const TextStyle errorStyle = supportStyle("error_style", s.error);
        // An error text replaces the helper line entirely.
        LayoutItem *line = hasError ? buildTextOrWidget("error", &errorStyle) : buildTextOrWidget("helper", &helperStyle);
        // A text line (not a control) takes the row's free width and wraps, up to the max-lines
        // property (default 1000).
        if (line && !qobject_cast<ControlWidget *>(line)) {
            line->parentData.flex = 1;
            static_cast<VisualLeaf *>(line)->setWrapsWidth(true);
            static_cast<VisualLeaf *>(line)->visual()->setProperty(
                "maximumLineCount", int(c.getInt(hasError ? "error_max_lines" : "helper_max_lines", 1000)));
        }
        m_counterStyle = supportStyle("counter_style", disabled ? withAlpha(s.onSurface, 0.38) : s.onSurfaceVariant);
        // A control counter is kept as a widget; a string counter is filled in by textChanged
        // because it depends on the length.
        m_counterWidget = c.get("counter").isControl() ? buildWidget("counter") : nullptr;
        if (!m_counterWidget)
            reconcile("counter", {});
        m_supportLine = line;

        // The outer row: the icon before the field, then the field with its lines.
        LayoutItem *icon = buildIconOrWidget("icon", iconColor, 24);
        // The control label goes on top of the column, above the frame.
        m_labelWidget = labelValue.isControl() ? buildWidget("label") : nullptr;
        FlexLayout::Params row;
        row.direction = Axis::Horizontal;
        row.crossAlignment = CrossAxisAlignment::Center;
        // The 16 px gap appears only when the outer "icon" is present.
        row.spacing = icon ? 16 : 0;
        row.rtl = widget()->isRtl();
        m_row->setParams(row);
        m_row->setLayoutChildren({icon, m_column});
        FlexLayout::Params col;
        col.direction = Axis::Vertical;
        col.crossAlignment = CrossAxisAlignment::Stretch;
        // The column keeps its height to its content rather than filling the row.
        col.mainSizeMin = true;
        col.spacing = 4;
        m_column->setParams(col);
    }

    void textChanged() override
    {
        const Control &c = *control();
        const bool empty = m_editor->text().isEmpty();
        // The label floats while focused or holding text, e.g. an empty field at rest shows the
        // label inside and no hint.
        const bool floating = m_hasLabel && (m_focused || !empty);
        m_frame->setProperty("floating", floating);
        // The hint and the affixes show while the label is up (or when there is none).
        const bool open = !m_hasLabel || floating;
        // With a label, the hint shows only while the label floats; with no label it always shows.
        if (QQuickItem *look = m_editor->look())
            look->setProperty("hint", open ? m_hint : QString());
        // Affixes are faded by opacity and stay in the row, so the text keeps its place when the
        // label floats or rests.
        for (LayoutItem *affix : {m_prefix, m_suffix})
            if (affix)
                affix->setOpacity(open ? 1 : 0);

        // The counter: a template filled with the current length, or a control.
        LayoutItem *counter = m_counterWidget;
        const Value counterValue = c.get("counter");
        // A control counter takes precedence; a string is a template filled with the current
        // length and "max_length"; with neither, a previous counter leaf is deleted.
        if (!counter && counterValue.isString()) {
            const QString text = input::fillCounter(counterValue.toString(), m_editor->text().size(),
                                                    c.getOptionalInt("max_length"));
            const QVariantMap props{{"text", text},
                                    {"font", m_counterStyle.font(baseFont(theme(), 12))},
                                    {"color", m_counterStyle.color.value_or(theme().scheme.onSurfaceVariant)},
                                    {"horizontalAlignment", int(Qt::AlignRight)}};
            if (!m_counter) {
                m_counter = new VisualLeaf;
                m_counter->setParent(m_item);
                m_counter->setVisual(context()->createVisual(QStringLiteral("TextView"), m_counter, props));
                m_counter->visual()->setObjectName(QStringLiteral("fieldCounter"));
            } else {
                for (auto it = props.cbegin(); it != props.cend(); ++it)
                    m_counter->visual()->setProperty(it.key().toLatin1().constData(), it.value());
            }
            counter = m_counter;
        } else if (m_counter) {
            delete m_counter;
            m_counter = nullptr;
        }
        FlexLayout::Params p;
        p.direction = Axis::Horizontal;
        p.spacing = 16;
        p.rtl = widget()->isRtl();
        m_support->setParams(p);
        m_support->setLayoutChildren({m_supportLine, counter});
        // Lines under the field start where its text does.
        QMarginsF pad(16, 0, 16, 0);
        // The support box is created once and reused on later calls; its 16 px sides line the
        // helper text up with the field's default text start.
        m_supportBox = m_supportBox ? m_supportBox : new BoxLayout;
        m_supportBox->setParent(m_item);
        m_supportBox->setPadding(pad);
        m_supportBox->setChild(m_support);
        // The support box goes into the column only when there is a helper/error line or a
        // counter.
        const bool hasLine = m_supportLine || counter;
        m_column->setLayoutChildren({m_labelWidget, m_box, hasLine ? m_supportBox : nullptr});
        describe(c, c.get("label").isString() ? c.getString("label") : c.getString("hint_text"));
    }

    // The icon held to its box constraints (when given) in an IconBox kept in slot.
    LayoutItem *constrainedIcon(IconBox *&slot, LayoutItem *icon, const std::optional<BoxConstraints> &limits)
    {
        // Without an icon or limits the slot is emptied and the icon (or null) goes straight into
        // the row.
        if (!icon || !limits) {
            if (slot)
                slot->setIcon(nullptr, {});
            return icon;
        }
        // The IconBox is created on first need and reused by later builds.
        if (!slot) {
            slot = new IconBox;
            slot->setParent(m_item);
        }
        slot->setIcon(icon, *limits);
        return slot;
    }

    LayoutItem *spacer(LayoutItem *&slot, qreal width)
    {
        // One BoxLayout per slot, reused; only its minimum width (the gap) is set, with zero
        // height.
        if (!slot) {
            auto *box = new BoxLayout;
            box->setParent(m_item);
            slot = box;
        }
        static_cast<BoxLayout *>(slot)->setMinSize(QSizeF(width, 0));
        return slot;
    }

    QQuickItem *m_frame;
    FlexLayout *m_row;
    FlexLayout *m_column;
    FlexLayout *m_support;
    BoxLayout *m_supportBox = nullptr;
    LayoutItem *m_prefix = nullptr;
    LayoutItem *m_suffix = nullptr;
    IconBox *m_prefixIconBox = nullptr;
    IconBox *m_suffixIconBox = nullptr;
    LayoutItem *m_prefixGap = nullptr;
    LayoutItem *m_suffixGap = nullptr;
    LayoutItem *m_supportLine = nullptr;
    LayoutItem *m_labelWidget = nullptr;
    LayoutItem *m_counterWidget = nullptr;
    VisualLeaf *m_counter = nullptr;
    TextStyle m_counterStyle;
    QString m_hint;
    bool m_hasLabel = false;
    bool m_focused = false;
    bool m_shown = false;
};

// ---- iOS-style ---------------------------------------------------------------------------------

class CupertinoTextFieldControl : public FieldView {
public:
    explicit CupertinoTextFieldControl(ControlWidget *widget)
        : FieldView(widget, true, FieldHooks{.methodsType = QStringLiteral("CupertinoTextField")})
    {
        m_decoration = new BoxDecorationItem;
        m_box->setBackground(m_decoration);
        // No outer row or column here: the decorated box is the field's whole content.
        m_item->setChild(m_box);
    }

    void build() override
    {
        const Control &c = *control();
        VORN_DEBUG(QStringLiteral("CupertinoTextField build: %1").arg(c.id()));
        const ColorScheme &s = theme().scheme;
        const bool dark = theme().brightness == Brightness::Dark;
        const bool disabled = c.disabled();
        const bool focused = m_editor->focused();
        setWidthRule(c);

        const TextStyle style = fieldStyle(c, s, focused);
        const QColor label = dark ? QColor(Qt::white) : QColor(Qt::black);
        // A style color is used as given even when disabled; without one the brightness-dependent
        // label color is faded to 0.3 while disabled.
        const QColor textColor = style.color.value_or(disabled ? withAlpha(label, 0.3) : label);
        const QColor blue = dark ? QColor(0x0a, 0x84, 0xff) : QColor(0x00, 0x7a, 0xff);
        const QColor cursor = ui::color(c.get("cursor_color"), &s).value_or(blue);
        const QColor selection = ui::color(c.get("selection_color"), &s).value_or(withAlpha(blue, 0.3));
        // Either the control's "rtl" or the widget's direction makes the field right-to-left.
        const bool rtl = c.getBool("rtl") || widget()->isRtl();
        TextFieldEditor::Look look = editorLook(c, theme(), style, textColor, cursor, selection, obscured(c), rtl, true);
        // The placeholder: its own text, else a text label; its style, else the label's.
        const Value labelValue = c.get("label");
        // "placeholder_text" first, else a string "label", else no placeholder.
        const QString placeholder = c.getString("placeholder_text", labelValue.isString() ? labelValue.toString() : QString());
        auto placeholderStyle = getTextStyle(c, "placeholder_style", &s);
        // "label_style" serves as the placeholder style only when "placeholder_style" is absent.
        if (!placeholderStyle)
            placeholderStyle = getTextStyle(c, "label_style", &s);
        TextStyle ph;
        // The brightness-dependent default color, which a color in the chosen style replaces by
        // the merge.
        ph.color = dark ? QColor(0xeb, 0xeb, 0xf5, 0x4c) : QColor(0x3c, 0x3c, 0x43, 0x4c);
        if (placeholderStyle)
            ph = ph.merge(*placeholderStyle);
        look.lookProps.insert("hint", placeholder);
        look.lookProps.insert("hintColor", *ph.color);
        // The placeholder font layers its style over the field's own font on a 17 px base, so it
        // matches the text unless told otherwise.
        look.lookProps.insert("hintFont", ph.font(style.font(baseFont(theme(), 17))));
        m_editor->build(look);
        m_editor->textItem()->setProperty("inputMethodHints",
                                          look.editorProps.value("inputMethodHints").toInt());

        // The box: the default look, then the properties given.
        BoxDecoration deco;
        // Defaults first: "bgcolor" or a brightness-dependent color, a 0.5 px hairline on all four
        // sides and radius 5; the properties below override parts of it.
        deco.color = ui::color(c.get("bgcolor"), &s).value_or(dark ? QColor(Qt::black) : QColor(Qt::white));
        BorderSide hairline{dark ? QColor(255, 255, 255, 0x33) : QColor(0, 0, 0, 0x33), 0.5};
        deco.border = Border{hairline, hairline, hairline, hairline};
        deco.borderRadius = BorderRadius::circular(5);
        const DecorationContext dc = decorationContext(c, &s);
        // The gradient is parsed by wrapping it in a one-entry decoration map, and only its
        // gradient is taken.
        if (const Value g = c.get("gradient"); !g.isNil())
            if (const auto decorated = parseBoxDecoration(Value(ValueMap{{"gradient", g}}), dc))
                deco.gradient = decorated->gradient;
        if (const Value im = c.get("image"); !im.isNil())
            deco.image = parseDecorationImage(im, dc);
        // A blend mode is kept only when "bgcolor" or "gradient" gives it something to blend.
        if (const auto blend = parseBoxDecoration(Value(ValueMap{{"blend_mode", c.get("blend_mode")}}), dc))
            deco.blendMode = (c.has("bgcolor") || c.has("gradient")) ? blend->blendMode : std::nullopt;
        if (const auto r = getBorderRadius(c, "border_radius"))
            deco.borderRadius = *r;
        // Replaced every build, so removing "shadow" clears the shadows.
        deco.shadows = getBoxShadows(c, "shadow", &s);
        const Value border = c.get("border");
        // "outline" puts one side on all four edges and "underline" on the bottom only; any other
        // word keeps the hairline; a map is parsed as a full border.
        if (border.isString()) {
            const QString word = border.toString().toLower();
            // The side uses "border_color" (default black) and "border_width" (default 1).
            const BorderSide side{ui::color(c.get("border_color"), &s).value_or(Qt::black), c.getDouble("border_width", 1.0)};
            if (word == QLatin1String("outline")) {
                deco.border = Border{side, side, side, side};
            } else if (word == QLatin1String("underline")) {
                deco.border = Border{BorderSide::none(), BorderSide::none(), side, BorderSide::none()};
                // Underline squares the corners, overriding any "border_radius" set above.
                deco.borderRadius = BorderRadius::circular(0);
            }
        } else if (border.isMap()) {
            if (const auto b = parseBorder(border, &s))
                deco.border = *b;
        }
        m_decoration->setPaint(BoxPaint{deco, std::nullopt});
        // Disabled fades only the box decoration; the text is faded through its color.
        m_decoration->setOpacity(disabled ? 0.5 : 1);

        // Prefix, text, clear button and suffix (or the reveal toggle).
        const QColor iconColor = dark ? QColor(0xeb, 0xeb, 0xf5, 0x99) : QColor(0x3c, 0x3c, 0x43, 0x99);
        TextStyle affix = style;
        affix.color = textColor;
        m_prefixItem = buildTextOrWidget("prefix", &affix);
        // A reveal toggle takes the suffix's place: the suffix is not built and any earlier suffix
        // control is reconciled away.
        LayoutItem *reveal = revealToggle(c, iconColor, true);
        m_suffixItem = reveal ? nullptr : buildTextOrWidget("suffix", &affix);
        if (reveal)
            reconcile("suffix", {});
        const IconGlyph x = input::glyphNamed(true, "xmark_circle_fill");
        // The clear button is built on every build; whether it is placed is decided in
        // textChanged.
        setLeafLook(m_clear, {{"relay", QVariant::fromValue<QObject *>(m_relay)},
                              {"action", QStringLiteral("clear")},
                              {"glyph", x.text()},
                              {"family", x.fontFamily()},
                              {"glyphSize", 18},
                              {"color", iconColor},
                              {"boxWidth", 24},
                              {"boxHeight", 24}});
        m_clear->visual()->setObjectName(QStringLiteral("clearButton"));
        accessibility::describe(m_clear->visual(), {.role = QAccessible::Button,
                                                    .name = c.getString("clear_button_semantics_label",
                                                                        QStringLiteral("Clear"))});
        FlexLayout::Params inner;
        inner.direction = Axis::Horizontal;
        inner.crossAlignment = CrossAxisAlignment::Center;
        inner.spacing = 4;
        inner.rtl = rtl;
        m_inner->setParams(inner);
        // Default padding 7 on all sides.
        m_box->setPadding(getEdgeInsets(c, "padding").value_or(QMarginsF(7, 7, 7, 7)));
        // textChanged fills the row, so the children follow the visibility modes right away.
        textChanged();
        describe(c, placeholder);
    }

private:
    // The mode, or def when empty, matched case-insensitively: "never" hides, "editing" shows with
    // text, "notediting" shows without text, any other value shows; "editing" depends on the text,
    // not on focus.
    static bool shows(const QString &mode, bool hasText, const QString &def)
    {
        const QString m = (mode.isEmpty() ? def : mode).toLower();
        if (m == QLatin1String("never"))
            return false;
        if (m == QLatin1String("editing"))
            return hasText;
        if (m == QLatin1String("notediting"))
            return !hasText;
        return true;
    }

    void textChanged() override
    {
        const Control &c = *control();
        const bool hasText = !m_editor->text().isEmpty();
        QList<LayoutItem *> kids;
        // The prefix shows by default; the clear button defaults to never.
        if (m_prefixItem && shows(c.getString("prefix_visibility_mode"), hasText, QStringLiteral("always")))
            kids.append(m_prefixItem);
        kids.append(m_editorLeaf);
        // A read-only field never shows the clear button, whatever its mode.
        if (shows(c.getString("clear_button_visibility_mode"), hasText, QStringLiteral("never")) && !c.getBool("read_only"))
            kids.append(m_clear);
        // The reveal toggle is always shown when present and replaces the suffix.
        if (m_reveal)
            kids.append(m_reveal);
        else if (m_suffixItem && shows(c.getString("suffix_visibility_mode"), hasText, QStringLiteral("always")))
            kids.append(m_suffixItem);
        m_inner->setLayoutChildren(kids);
    }

    BoxDecorationItem *m_decoration;
    LayoutItem *m_prefixItem = nullptr;
    LayoutItem *m_suffixItem = nullptr;
};

} // namespace

std::unique_ptr<ControlView> createTextFieldControl(ControlWidget *widget)
{
    // No hooks, so the default methodsType answers "focus" and "blur" as TextField.
    return std::make_unique<TextFieldControl>(widget, FieldHooks{});
}

std::unique_ptr<ControlView> createMaterialField(ControlWidget *widget, FieldHooks hooks)
{
    return std::make_unique<TextFieldControl>(widget, std::move(hooks));
}

void setFieldNavigationKeys(ControlView *field, bool on)
{
    // Does nothing when the view is not a field or has no text item yet.
    if (QQuickItem *text = fieldTextItem(field))
        text->setProperty("navigation", on);
}

void replaceFieldText(ControlView *field, const QString &text)
{
    // Other views are ignored.
    if (auto *view = dynamic_cast<FieldView *>(field))
        view->replaceText(text);
}

QQuickItem *fieldTextItem(ControlView *field)
{
    // Null for views that are not fields or before the first build.
    auto *view = dynamic_cast<FieldView *>(field);
    return view ? view->textItem() : nullptr;
}

std::unique_ptr<ControlView> createCupertinoTextFieldControl(ControlWidget *widget)
{
    return std::make_unique<CupertinoTextFieldControl>(widget);
}
