// SearchBar: a rounded bar with a search field that opens a search view (over the window, or
// over the bar's place and width) showing the suggestion controls the backend gives under
// "controls". The bar and the view's header edit one text, capitalized by the search bar's own
// rule and written back as "value".

#include "controls/input/input_controls.h"
#include "controls/input/input_support.h"
#include "controls/input/text_field.h"

#include "controls/dialogs/dialog_layer.h"
#include "framework/accessibility.h"
#include "framework/control_widget.h"
#include "framework/event_relay.h"
#include "framework/scrolling/scroll_area.h"
#include "framework/ui_props.h"
#include "layout/box_layouts.h"
#include "layout/flex_layout.h"
#include "models/diagnostics.h"
#include "models/errors.h"
#include "painting/box_decoration_item.h"
#include "props/borders.h"
#include "props/geometry.h"
#include "props/icons.h"
#include "props/text_style.h"
#include "props/theme.h"
#include "props/widget_state.h"

#include <QMouseEvent>
#include <QQuickWindow>
#include <QTimer>


namespace {

// Keeps the bar's editor and, once the view is open, the view's header editor showing one text.
// The class also derives from QObject so it can filter the window's mouse presses and act as the
// context object for the deferred value update.
class SearchBarControl : public ItemControlView<FieldBox>, public QObject {
public:
    explicit SearchBarControl(ControlWidget *widget) : ItemControlView(widget)
    {
        // The two relays separate events from the bar, handled by onBar, from events from the
        // view's editor and glyph buttons, handled by onView. Both relays are parented to m_item.
        m_relay = new EventRelay([this](const QString &name, const QVariant &) { onBar(name); }, m_item);
        m_viewRelay = new EventRelay([this](const QString &name, const QVariant &) { onView(name); }, m_item);
        m_bar = new BoxLayout;
        m_bar->setParent(m_item);
        m_barDeco = new BoxDecorationItem;
        m_bar->setBackground(m_barDeco);
        // The hover spot sends hover and unhover through the bar relay, which onBar turns into a
        // rebuild with the hovered colors.
        context()->createVisual(QStringLiteral("HoverSpot"), m_barDeco,
                                {{"relay", QVariant::fromValue<QObject *>(m_relay)}});
        m_barRow = new FlexLayout;
        m_barRow->setParent(m_item);
        m_bar->setChild(m_barRow);
        m_barEditorLeaf = new VisualLeaf;
        m_barEditorLeaf->setParent(m_item);
        // A flex of 1 lets the editor take the row's width left over after the leading and
        // trailing items.
        m_barEditorLeaf->parentData.flex = 1;
        m_barEditor = context()->createVisual(QStringLiteral("LineEditor"), m_barEditorLeaf,
                                              {{"relay", QVariant::fromValue<QObject *>(m_relay)}});
        m_barEditorLeaf->setVisual(m_barEditor);
        m_item->setChild(m_bar);
        // The returned id is kept so the destructor can remove exactly this listener.
        m_methods = control()->addInvokeMethodListener(
            [this](const QString &name, const Value &args, MethodReply reply) { onMethod(name, args, std::move(reply)); });
        // The focus request is queued, so it runs once control returns to the event loop rather
        // than during construction.
        if (control()->getBool("autofocus"))
            QMetaObject::invokeMethod(m_barEditor, "forceActiveFocus", Qt::QueuedConnection);
    }

    ~SearchBarControl() override
    {
        // Teardown removes the method listener and the window event filter first, so no backend
        // call or mouse press reaches this object while its parts are being destroyed.
        control()->removeInvokeMethodListener(m_methods);
        watchOutsideTaps(false);
        // Clearing the relay on each editor means neither editor sends further events to the
        // relays.
        m_barEditor->setProperty("relay", QVariant::fromValue<QObject *>(nullptr));
        if (m_viewEditor)
            m_viewEditor->setProperty("relay", QVariant::fromValue<QObject *>(nullptr));
        m_layer.reset();
    }

    void build() override
    {
        const Control &c = *control();
        VORN_DEBUG(QStringLiteral("SearchBar build: %1").arg(c.id()));
        const ColorScheme &s = theme().scheme;
        // Capitalization: the bar's own, else the search bar theme's.
        const auto themed = theme().material.component("search_bar_theme").get<ThemeEnum>("text_capitalization");
        // The bar's own "text_capitalization" wins. Otherwise the search bar theme's value is
        // used, and None when neither is set.
        m_caps = getTextCapitalization(c, themed ? themed->as<TextCapitalization>() : TextCapitalization::None);
        m_item->setFixedWidth(std::nullopt);

        // The bar's surface: per-state colors, elevation, side and shape, resolved for its state.
        WidgetStates states;
        // The state set is rebuilt from the hover and focus flags that onBar keeps. onBar then
        // calls rebuild, which resolves every per-state property for the current state.
        if (m_barFocused)
            states |= WidgetState::Focused;
        if (m_barHovered)
            states |= WidgetState::Hovered;
        QColor bg = resolve(getWidgetStateColor(c, "bar_bgcolor", &s), states, s.surfaceContainerHigh);
        // The state layer over the surface: "bar_overlay_color", else a faint tint on hover.
        QColor hoverTint = s.onSurface;
        // The default hover layer is onSurface at 8% alpha. Without hover and without
        // bar_overlay_color the layer is transparent, and blending leaves the background
        // unchanged.
        hoverTint.setAlphaF(0.08f);
        const QColor overlay = resolve(getWidgetStateColor(c, "bar_overlay_color", &s), states,
                                       m_barHovered ? hoverTint : QColor(Qt::transparent));
        bg = input::blendOver(bg, overlay);
        const auto elevations = getWidgetStateDouble(c, "bar_elevation");
        // Elevation defaults to 6 whether the property is absent or has no value for the current
        // state.
        const qreal elevation = elevations ? elevations->resolve(states, 6) : 6;
        const QColor shadowColor = resolve(getWidgetStateColor(c, "bar_shadow_color", &s), states, s.shadow);
        BoxDecoration deco;
        deco.color = bg;
        deco.borderRadius = BorderRadius::circular(28);
        if (const auto side = getWidgetStateBorderSide(c, "bar_border_side", &s)) {
            const BorderSide b = side->resolve(states);
            deco.border = Border{b, b, b, b};
        }
        if (elevation > 0) {
            QColor sc = shadowColor;
            sc.setAlphaF(0.25f);
            // The shadow is shadowColor at 25% alpha, offset down by a third of the elevation and
            // blurred by the elevation. At 6 this means a 2 pixel offset and a 6 pixel blur. An
            // elevation of 0 or below draws no shadow.
            deco.shadows = {BoxShadow{sc, QPointF(0, elevation / 3), elevation, 0, BlurStyle::Normal}};
        }
        std::optional<OutlinedBorder> shape;
        if (const auto shapes = parseWidgetStateOutlinedBorder(c.get("bar_shape"), &s))
            shape = shapes->resolve(states);
        m_barDeco->setPaint(BoxPaint{deco, shape});
        QMarginsF padding(8, 0, 8, 0);
        // The bar's padding is 8 left and 8 right unless per-state padding resolves to something
        // else.
        if (const auto p = getWidgetStatePadding(c))
            padding = p->resolve(states, padding);
        m_bar->setPadding(padding);
        const auto size = getBoxConstraints(c, "bar_size_constraints");
        // The bar is never shorter than 56 or narrower than 1. A minHeight of 40 still gives 56,
        // while 80 gives 80.
        m_bar->setMinSize(QSizeF(size ? std::max(1.0, size->minWidth) : 1, size ? std::max(size->minHeight, 56.0) : 56));

        // Its text: the styles per state, the hint, and the backend's value after this frame.
        QFont base;
        if (!theme().fontFamily.isEmpty())
            base.setFamily(theme().fontFamily);
        // Fonts start at 16 pixels in the theme's font family. The BodyLarge style, merged with
        // any per-state style, then adjusts that base.
        base.setPixelSize(16);
        const TextStyle body = theme().material.textTheme.style(TextTheme::BodyLarge);
        TextStyle textStyle = body, hintStyle = body;
        if (const auto st = getWidgetStateTextStyle(c, "bar_text_style", &s))
            textStyle = body.merge(st->resolve(states, TextStyle{}));
        if (const auto st = getWidgetStateTextStyle(c, "bar_hint_text_style", &s))
            hintStyle = body.merge(st->resolve(states, TextStyle{}));
        setEditor(m_barEditor, textStyle.font(base), textStyle.color.value_or(s.onSurface), c.getString("bar_hint_text"),
                  hintStyle.font(base), hintStyle.color.value_or(s.onSurfaceVariant));
        // Only the Number keyboard type asks for formatted numbers; every other type clears the
        // input hints.
        m_barEditor->setProperty("inputMethodHints", parseKeyboardType(c.get("keyboard_type")) == KeyboardType::Number
                                                         ? int(Qt::ImhFormattedNumbersOnly) : 0);
        const QString value = c.getString("value");
        // The update is deferred to the next turn of the event loop, and applyBackendValue rereads
        // "value" when it runs. So the value current at that moment is the one shown, and the
        // editor is not rewritten in the middle of a build.
        if (value != m_barEditor->property("text").toString())
            QTimer::singleShot(0, this, [this] { applyBackendValue(); });

        // Leading and trailing controls; a search glyph when no leading is given.
        LayoutItem *leading = buildWidget("bar_leading");
        // With no bar_leading control, a 24 pixel Material search glyph is drawn instead. The
        // glyph's leaf is created once and updated on later builds.
        if (!leading) {
            const IconGlyph g = input::glyphNamed(false, "search");
            QFont f(g.fontFamily());
            f.setPixelSize(24);
            leading = glyphLeaf(m_searchGlyph, g.text(), f, s.onSurface);
        }
        QList<LayoutItem *> row{leading, m_barEditorLeaf};
        for (ControlWidget *w : buildWidgets("bar_trailing"))
            row.append(w);
        FlexLayout::Params p;
        p.direction = Axis::Horizontal;
        p.crossAlignment = CrossAxisAlignment::Center;
        p.spacing = 16;
        p.rtl = widget()->isRtl();
        m_barRow->setParams(p);
        m_barRow->setLayoutChildren(row);

        // Focus tokens, on the bar.
        const QString focusToken = c.getString("focus");
        // A token acts only when it is non-empty and differs from the last one seen. Rebuilding
        // with the same focus or blur token therefore does not move focus again.
        if (!focusToken.isEmpty() && focusToken != m_focusToken) {
            m_focusToken = focusToken;
            m_barEditor->forceActiveFocus();
        }
        const QString blurToken = c.getString("blur");
        if (!blurToken.isEmpty() && blurToken != m_blurToken) {
            m_blurToken = blurToken;
            m_barEditor->setFocus(false);
        }
        // The window's presses are watched only while the bar has focus and on_tap_outside_bar is
        // set. Otherwise watchOutsideTaps removes any filter it installed.
        watchOutsideTaps(m_barFocused && c.getBool("on_tap_outside_bar"));
        accessibility::describe(m_barEditor, {.role = QAccessible::EditableText,
                                              .name = c.getString("bar_hint_text", QStringLiteral("Search"))});
        // An open view is rebuilt together with the bar, so property changes reach it while it is
        // showing.
        if (m_viewOpen)
            buildView();
    }

private:
    static QColor resolve(const std::optional<WidgetStateFromJSON<QColor>> &value, WidgetStates states, QColor def)
    {
        return value ? value->resolve(states, def) : def;
    }

    VisualLeaf *glyphLeaf(VisualLeaf *&leaf, const QString &text, const QFont &font, QColor color)
    {
        // A wrap mode of 0 is passed to the text view for every glyph.
        const QVariantMap props{{"text", text}, {"font", font}, {"color", color}, {"wrapMode", 0}};
        // The first call creates the leaf and its TextView and stores it through the reference
        // into the member. Later calls only push the new properties onto the existing visual.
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

    static void setEditor(QQuickItem *editor, const QFont &font, QColor color, const QString &hint, const QFont &hintFont,
                          QColor hintColor)
    {
        editor->setProperty("font", font);
        editor->setProperty("color", color);
        editor->setProperty("cursorColor", color);
        editor->setProperty("hint", hint);
        editor->setProperty("hintFont", hintFont);
        editor->setProperty("hintColor", hintColor);
    }

    QString text() const { return m_barEditor->property("text").toString(); }

    // Puts the text into both editors (caret at its end) without reporting it as typed.
    void showText(const QString &text)
    {
        // onEdited returns early while this flag is set, so text written here is not taken as
        // typing. Editors that already show the text are left alone, which keeps their caret where
        // it is.
        m_settingText = true;
        for (QQuickItem *editor : {m_barEditor, m_viewEditor}) {
            if (editor && editor->property("text").toString() != text) {
                editor->setProperty("text", text);
                editor->setProperty("cursorPosition", int(text.size()));
            }
        }
        m_settingText = false;
    }

    void applyBackendValue()
    {
        const QString value = control()->getString("value");
        // Writing only on a difference avoids moving the caret of an editor that already shows the
        // backend's text.
        if (value != text())
            showText(value);
    }

    // The value becomes the capitalized text; the editors show it.
    void updateValue(const QString &typed)
    {
        // The typed text is replaced by its capitalized form, for example "hello world" becomes
        // "Hello World" with Words. The backend is updated only when its "value" differs.
        const QString capitalized = input::capitalizeSearch(typed, m_caps);
        showText(capitalized);
        Control &c = *control();
        if (c.getString("value") != capitalized)
            c.updateProperties(ValueMap{{"value", capitalized}}, true, false);
    }

    void onEdited(QQuickItem *editor)
    {
        if (m_settingText)
            return;
        const QString typed = editor->property("text").toString();
        updateValue(typed);
        Control &c = *control();
        // The change event carries the text as typed, not the capitalized value just stored.
        if (c.getBool("on_change"))
            c.triggerEvent(QStringLiteral("change"), Value(typed));
    }

    void onSubmit(QQuickItem *editor)
    {
        Control &c = *control();
        // Without an on_submit handler, a submit does nothing, and the value is not updated
        // either.
        if (!c.getBool("on_submit"))
            return;
        const QString typed = editor->property("text").toString();
        updateValue(typed);
        c.triggerEvent(QStringLiteral("submit"), Value(typed));
    }

    void onBar(const QString &name)
    {
        Control &c = *control();
        if (name == QLatin1String("edited")) {
            onEdited(m_barEditor);
        } else if (name == QLatin1String("submit")) {
            onSubmit(m_barEditor);
        } else if (name == QLatin1String("click")) {
            if (c.getBool("on_tap"))
                c.triggerEvent(QStringLiteral("tap"));
        } else if (name == QLatin1String("hover") || name == QLatin1String("unhover")) {
            m_barHovered = name == QLatin1String("hover");
            widget()->rebuild();
        } else if (name == QLatin1String("focus") || name == QLatin1String("blur")) {
            // Focus and blur are sent to the backend on every change, without checking a handler
            // flag, and watching for outside taps follows the new focus state.
            m_barFocused = name == QLatin1String("focus");
            watchOutsideTaps(m_barFocused && c.getBool("on_tap_outside_bar"));
            c.triggerEvent(name);
            widget()->rebuild(); // the focused colors take effect at once
        }
    }

    void onView(const QString &name)
    {
        if (name == QLatin1String("edited"))
            onEdited(m_viewEditor);
        else if (name == QLatin1String("submit"))
            onSubmit(m_viewEditor);
        else if (name == QLatin1String("back"))
            closeView(text());
        else if (name == QLatin1String("clear")) {
            // After the text is cleared, the edit path runs, so the empty text becomes the value
            // and a change event is sent when on_change is set.
            m_viewEditor->setProperty("text", QString());
            onEdited(m_viewEditor);
        }
    }

    void onMethod(const QString &name, const Value &args, MethodReply reply)
    {
        // Opening an open view does nothing, and the reply succeeds in both cases.
        if (name == QLatin1String("open_view")) {
            if (!m_viewOpen)
                openView();
            reply({}, std::nullopt);
        } else if (name == QLatin1String("close_view")) {
            const Value text = args["text"];
            // Without a string "text" argument the call fails and the view stays as it is. A
            // closed view with a valid argument still gets a successful reply.
            if (!text.isString()) {
                reply({}, QStringLiteral("close_view needs a string \"text\" argument"));
                return;
            }
            if (m_viewOpen)
                closeView(text.toString());
            reply({}, std::nullopt);
        } else if (name == QLatin1String("focus")) {
            m_barEditor->forceActiveFocus();
            reply({}, std::nullopt);
        } else {
            reply({}, QStringLiteral("Unknown SearchBar method: ") + name);
        }
    }

    // ---- The view ----------------------------------------------------------------------------

    void openView()
    {
        m_viewOpen = true;
        // The layer and the whole view tree are built on the first open only. Later opens reuse
        // them, and buildView refreshes their properties.
        if (!m_layer) {
            m_layer = std::make_unique<DialogLayer>(context(), m_item);
            // The layer reports closing through this callback, whether closeView closed it or
            // something else did, so onViewClosed is where the open state is cleared.
            m_layer->onClosed = [this] { onViewClosed(); };
            m_viewStack = new StackLayout;
            m_viewStack->setParent(m_item);
            m_viewBox = new BoxLayout;
            m_viewBox->setParent(m_item);
            m_viewDeco = new BoxDecorationItem;
            m_viewBox->setBackground(m_viewDeco);
            m_viewColumn = new FlexLayout;
            m_viewColumn->setParent(m_item);
            m_viewBox->setChild(m_viewColumn);
            m_header = new FlexLayout;
            m_header->setParent(m_item);
            m_viewEditorLeaf = new VisualLeaf;
            m_viewEditorLeaf->setParent(m_item);
            m_viewEditorLeaf->parentData.flex = 1;
            // The view editor uses the view relay, so its edits and submits arrive in onView
            // rather than onBar.
            m_viewEditor = context()->createVisual(QStringLiteral("LineEditor"), m_viewEditorLeaf,
                                                   {{"relay", QVariant::fromValue<QObject *>(m_viewRelay)}});
            m_viewEditor->setObjectName(QStringLiteral("searchViewEditor"));
            m_viewEditorLeaf->setVisual(m_viewEditor);
            m_divider = new BoxLayout;
            m_divider->setParent(m_item);
            m_dividerLine = new BoxDecorationItem;
            m_divider->setBackground(m_dividerLine);
            m_suggestions = new FlexLayout;
            m_suggestions->setParent(m_item);
            // A list longer than the view scrolls.
            m_suggestionsScroll = new SingleChildScrollArea(Axis::Vertical);
            m_suggestionsScroll->setParent(m_item);
            m_suggestionsScroll->setObjectName(QStringLiteral("searchViewSuggestions"));
            m_suggestionsScroll->setClip(true);
            m_suggestionsScroll->setChild(m_suggestions);
            m_suggestionsScroll->parentData.flex = 1;
            m_suggestionsScroll->parentData.flexLoose = true;
            m_viewStack->setLayoutChildren({m_viewBox});
        }
        // The view editor is filled with the bar's current text before the view is built and
        // shown.
        showText(text());
        buildView();
        // The view editor is given as the layer's preferred focus before the layer is opened.
        m_layer->setPreferredFocus(m_viewEditor);
        m_layer->content()->setChild(m_viewStack);
        m_layer->open();
    }

    void buildView()
    {
        const Control &c = *control();
        const ColorScheme &s = theme().scheme;
        const bool full = c.getBool("full_screen");
        DialogLayer::Options o;
        // A full-screen view has no visible barrier. Otherwise the window behind is dimmed with
        // black at alpha 0x20.
        o.barrierColor = full ? QColor(Qt::transparent) : QColor(0, 0, 0, 0x20);
        m_layer->setOptions(o);

        BoxDecoration deco;
        deco.color = ui::color(c.get("view_bgcolor"), &s).value_or(s.surfaceContainerHigh);
        // A full-screen view has square corners and no shadow. Otherwise corners have a radius of
        // 28, and the shadow uses the same formula as the bar's but with a fixed black at alpha
        // 0x40.
        deco.borderRadius = BorderRadius::circular(full ? 0 : 28);
        const qreal elevation = c.getDouble("view_elevation", 6);
        if (elevation > 0 && !full)
            deco.shadows = {BoxShadow{QColor(0, 0, 0, 0x40), QPointF(0, elevation / 3), elevation, 0, BlurStyle::Normal}};
        if (const auto side = getBorderSide(c, "view_side", &s))
            deco.border = Border{*side, *side, *side, *side};
        m_viewDeco->setPaint(BoxPaint{deco, getOutlinedBorder(c, "view_shape", &s)});
        m_viewBox->setPadding(getEdgeInsets(c, "view_padding").value_or(QMarginsF()));

        // The header: back, the text, the trailing controls (a clear button by default).
        QFont base;
        if (!theme().fontFamily.isEmpty())
            base.setFamily(theme().fontFamily);
        base.setPixelSize(16);
        const TextStyle body = theme().material.textTheme.style(TextTheme::BodyLarge);
        const auto headerStyle = getTextStyle(c, "view_header_text_style", &s);
        const auto hintStyle = getTextStyle(c, "view_hint_text_style", &s);
        const TextStyle header = headerStyle ? body.merge(*headerStyle) : body;
        const TextStyle hint = hintStyle ? body.merge(*hintStyle) : body;
        // The view hint falls back to the bar's hint text when view_hint_text is not set.
        setEditor(m_viewEditor, header.font(base), header.color.value_or(s.onSurface),
                  c.getString("view_hint_text", c.getString("bar_hint_text")), hint.font(base),
                  hint.color.value_or(s.onSurfaceVariant));
        LayoutItem *leading = buildWidget("view_leading");
        if (!leading)
            leading = glyphButton(m_back, "arrow_back", QStringLiteral("back"), s.onSurface, QStringLiteral("Back"));
        QList<LayoutItem *> headerRow{leading, m_viewEditorLeaf};
        const QList<ControlWidget *> trailing = buildWidgets("view_trailing");
        // The default clear button appears only when view_trailing gives no controls, so supplying
        // any trailing control replaces it.
        if (trailing.isEmpty())
            headerRow.append(glyphButton(m_clear, "close", QStringLiteral("clear"), s.onSurfaceVariant, QStringLiteral("Clear")));
        for (ControlWidget *w : trailing)
            headerRow.append(w);
        FlexLayout::Params hp;
        hp.direction = Axis::Horizontal;
        hp.crossAlignment = CrossAxisAlignment::Center;
        hp.spacing = 8;
        hp.rtl = widget()->isRtl();
        m_header->setParams(hp);
        m_header->setLayoutChildren(headerRow);
        // The header box is created on the first build and reused afterwards.
        auto *headerBox = m_headerBox ? m_headerBox : (m_headerBox = new BoxLayout);
        headerBox->setParent(m_item);
        headerBox->setChild(m_header);
        headerBox->setPadding(getEdgeInsets(c, "view_bar_padding").value_or(QMarginsF(4, 0, 8, 0)));
        // The header lies where the bar was (56 high); a full-screen view has a taller one.
        headerBox->setMinSize(QSizeF(1, c.getDouble("view_header_height", full ? 72 : 56)));

        BoxDecoration line;
        line.color = ui::color(c.get("divider_color"), &s).value_or(s.outline);
        m_dividerLine->setPaint(BoxPaint{line, std::nullopt});
        // The divider has no child, so its height is just the one pixel of top padding, painted in
        // divider_color or the scheme's outline.
        m_divider->setPadding(QMarginsF(0, 1, 0, 0)); // an empty box: one pixel high

        // The suggestions: the visible controls, in a column as wide as the view.
        FlexLayout::Params sp;
        sp.direction = Axis::Vertical;
        sp.crossAlignment = CrossAxisAlignment::Stretch;
        sp.mainSizeMin = true;
        m_suggestions->setParams(sp);
        const QList<ControlWidget *> kids = buildWidgets("controls");
        QList<LayoutItem *> items(kids.begin(), kids.end());
        m_suggestions->setLayoutChildren(items);
        FlexLayout::Params cp;
        cp.direction = Axis::Vertical;
        cp.crossAlignment = CrossAxisAlignment::Stretch;
        // The column shrinks to its content only for shrink_wrap views that are not full-screen.
        cp.mainSizeMin = c.getBool("shrink_wrap") && !full;
        m_viewColumn->setParams(cp);
        m_suggestionsScroll->setBar(ScrollArea::BarMode::Auto, context(), [&] {
            QColor thumb = s.onSurface;
            thumb.setAlphaF(0.4f);
            return thumb;
        }());
        // With no suggestion controls, the scroll area is left out and the view holds only the
        // header and the divider.
        m_viewColumn->setLayoutChildren({headerBox, m_divider, items.isEmpty() ? nullptr : m_suggestionsScroll});

        // Over the whole window, or over the bar's place and width.
        m_viewBox->parentData = ParentData{};
        if (full) {
            m_viewBox->parentData.left = m_viewBox->parentData.top = m_viewBox->parentData.right =
                m_viewBox->parentData.bottom = 0.0;
        } else if (QQuickWindow *window = m_item->window()) {
            // The bar's rectangle is taken in scene coordinates, so the view starts at the bar's
            // top-left corner and ends at its right edge.
            const QRectF bar = m_item->mapRectToScene(QRectF(QPointF(), m_item->size()));
            const auto limits = getBoxConstraints(c, "view_size_constraints");
            // A maxHeight of 1e9 or more counts as unbounded, and then two thirds of the window's
            // height is used instead.
            const qreal maxHeight = limits && limits->maxHeight < 1e9 ? limits->maxHeight : window->height() * 2 / 3;
            m_viewBox->parentData.left = bar.left();
            m_viewBox->parentData.top = bar.top();
            m_viewBox->parentData.right = std::max(0.0, window->width() - bar.right());
            // With shrink_wrap set, no bottom inset is given and the view's height follows its
            // content. Otherwise, a 900 pixel window, a bar top at 100 and no limits give a bottom
            // inset of 900 - 100 - 600 = 200.
            if (!c.getBool("shrink_wrap"))
                m_viewBox->parentData.bottom = std::max(0.0, window->height() - bar.top() - maxHeight);
        }
        m_viewBox->markNeedsLayout();
        m_viewStack->markNeedsLayout();
    }

    // Like glyphLeaf, the button is created once through the member reference and later only
    // updated. Its action name, "back" or "clear", is what onView receives through the view relay.
    LayoutItem *glyphButton(VisualLeaf *&leaf, const char *icon, const QString &action, QColor color, const QString &name)
    {
        const IconGlyph g = input::glyphNamed(false, icon);
        const QVariantMap props{{"relay", QVariant::fromValue<QObject *>(m_viewRelay)},
                                {"action", action},
                                {"glyph", g.text()},
                                {"family", g.fontFamily()},
                                {"color", color}};
        if (!leaf) {
            leaf = new VisualLeaf;
            leaf->setParent(m_item);
            leaf->setVisual(context()->createVisual(QStringLiteral("FieldGlyphButton"), leaf, props));
            // Each button gets an object name of the form searchView_ plus its action, such as
            // searchView_back.
            leaf->visual()->setObjectName(QStringLiteral("searchView_") + action);
            accessibility::describe(leaf->visual(), {.role = QAccessible::Button, .name = name});
        } else {
            for (auto it = props.cbegin(); it != props.cend(); ++it)
                leaf->visual()->setProperty(it.key().toLatin1().constData(), it.value());
        }
        return leaf;
    }

    void closeView(const QString &text)
    {
        if (!m_viewOpen)
            return;
        // The value is written before the layer closes, so the backend has the final text by the
        // time the view is gone.
        updateValue(text);
        m_layer->close();
    }

    void onViewClosed()
    {
        m_viewOpen = false;
        // The view tree is detached from the layer but kept for the next open.
        m_layer->content()->setChild(nullptr);
        // The view's three slots are reconciled against empty lists, so they hold no child widgets
        // until the next build of an open view.
        for (const char *slot : {"controls", "view_leading", "view_trailing"})
            reconcile(slot, {});
    }

    // ---- Taps outside the focused bar ---------------------------------------------------------

    void watchOutsideTaps(bool on)
    {
        QQuickWindow *window = on ? m_item->window() : nullptr;
        // Asking again for the window already watched, or asking to stop when nothing is watched,
        // does nothing. Otherwise the filter moves from the old window to the new one.
        if (window == m_watched)
            return;
        if (m_watched)
            m_watched->removeEventFilter(this);
        m_watched = window;
        if (window)
            window->installEventFilter(this);
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress) {
            const QPointF p = m_item->mapFromScene(static_cast<QMouseEvent *>(event)->scenePosition());
            // Only presses outside the bar's own bounds count, so a press on the bar's editor or
            // glyphs does not trigger tap_outside_bar.
            if (!m_item->contains(p))
                control()->triggerEvent(QStringLiteral("tap_outside_bar"));
        }
        // Returning false lets every press continue to its normal target.
        return false;
    }

    EventRelay *m_relay;
    EventRelay *m_viewRelay;
    BoxLayout *m_bar;
    BoxDecorationItem *m_barDeco;
    FlexLayout *m_barRow;
    VisualLeaf *m_barEditorLeaf;
    QQuickItem *m_barEditor;
    VisualLeaf *m_searchGlyph = nullptr;
    std::unique_ptr<DialogLayer> m_layer;
    StackLayout *m_viewStack = nullptr;
    BoxLayout *m_viewBox = nullptr;
    BoxDecorationItem *m_viewDeco = nullptr;
    FlexLayout *m_viewColumn = nullptr;
    FlexLayout *m_header = nullptr;
    BoxLayout *m_headerBox = nullptr;
    VisualLeaf *m_viewEditorLeaf = nullptr;
    QQuickItem *m_viewEditor = nullptr;
    VisualLeaf *m_back = nullptr;
    VisualLeaf *m_clear = nullptr;
    BoxLayout *m_divider = nullptr;
    BoxDecorationItem *m_dividerLine = nullptr;
    FlexLayout *m_suggestions = nullptr;
    SingleChildScrollArea *m_suggestionsScroll = nullptr;
    // A QPointer reads null once the window is destroyed, so watchOutsideTaps never removes a
    // filter from a deleted window.
    QPointer<QQuickWindow> m_watched;
    TextCapitalization m_caps = TextCapitalization::None;
    QString m_focusToken, m_blurToken;
    bool m_viewOpen = false;
    // This flag is set only inside showText. It tells onEdited that an editor's text change came
    // from code rather than from typing.
    bool m_settingText = false;
    // The focus and hover flags are updated only by bar relay events and decide which per-state
    // colors build resolves.
    bool m_barFocused = false;
    bool m_barHovered = false;
    // This is the id returned by addInvokeMethodListener and is needed to remove the listener in
    // the destructor.
    int m_methods = 0;
};

} // namespace

std::unique_ptr<ControlView> createSearchBarControl(ControlWidget *widget)
{
    return std::make_unique<SearchBarControl>(widget);
}
