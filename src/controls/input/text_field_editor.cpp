/*
 * FieldBox lays out its first child only, optionally pinning it to a fixed width that the incoming
 * constraints may still clamp. TextFieldEditor keeps a QML line or area editor in step with a
 * Control. build() creates or updates the visual from a Look and reconciles the backend's text,
 * selection and focus requests with what the editor holds. The visual reports named notifications
 * through an EventRelay into onInput(), which routes them to edit, selection, focus, tap and key
 * handling. Edits are filtered, written back to the control without a rebuild, and remembered
 * while focused so late echoes of older typing cannot undo newer text. m_settingText marks changes
 * made by this code, so the notifications they cause are ignored.
 */
#include "controls/input/text_field.h"

#include "framework/control_widget.h"
#include "framework/event_relay.h"
#include "models/errors.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QQuickWindow>
#include <QStyleHints>

// ---- FieldBox ----------------------------------------------------------------------------------

void FieldBox::setFixedWidth(std::optional<qreal> width)
{
    // Setting the same width again, including clearing it twice, triggers no relayout.
    if (width == m_width)
        return;
    m_width = width;
    markNeedsLayout();
}

QSizeF FieldBox::performLayout(const LayoutConstraints &c)
{
    // With no children, value(0) yields null and the box takes the smallest size the constraints
    // allow.
    LayoutItem *kid = layoutChildren().value(0);
    if (!kid)
        return c.smallest();
    LayoutConstraints inner = c;
    if (m_width) {
        // The fixed width is clamped first, e.g. 500 under a maximum of 300 gives 300. Min and max
        // are then both pinned so the child must take exactly that width.
        const qreal w = c.constrainWidth(*m_width);
        inner.minWidth = inner.maxWidth = w;
    }
    const QSizeF size = kid->layout(inner);
    kid->setPosition({0, 0});
    // The child's size is clamped again in case it ignored the inner constraints.
    return c.constrain(size);
}

// ---- TextFieldEditor ---------------------------------------------------------------------------

namespace {
// How many unanswered texts a field remembers (a burst of typing well beyond a slow backend).
constexpr qsizetype kMaxUnechoed = 256;
} // namespace

TextFieldEditor::TextFieldEditor(ControlView *view, VisualLeaf *leaf, Listener listener)
    : m_view(view), m_leaf(leaf), m_listener(std::move(listener))
{
    // Every notification from the visual arrives here by name; its payload is ignored.
    m_relay = new EventRelay([this](const QString &name, const QVariant &) { onInput(name); }, this);
}

TextFieldEditor::~TextFieldEditor()
{
    // The window filter is removed before teardown so it cannot call into a half-destroyed object.
    watchOutsideTaps(false);
    // The look goes first, while this object can still hear its last focus change.
    if (m_look) {
        m_look->setProperty("relay", QVariant::fromValue<QObject *>(nullptr));
        delete m_look;
    }
}

void TextFieldEditor::build(const Look &look)
{
    const Control &c = *m_view->control();
    // Shift+Enter handling also needs the multi-line editor.
    const bool multiline = look.multiline || look.shiftEnter;
    // The visual is recreated only on the first build or when the line/area kind changes;
    // otherwise only its properties are pushed.
    if (!m_look || multiline != m_multiline) {
        // The replacement editor starts unfocused, so focus is restored to it below if the old one
        // had it.
        const bool hadFocus = m_focused;
        if (m_look) {
            m_look->setProperty("relay", QVariant::fromValue<QObject *>(nullptr));
            m_leaf->setVisual(nullptr);
            m_look = nullptr;
        }
        m_multiline = multiline;
        QVariantMap initial = look.lookProps;
        initial.insert("relay", QVariant::fromValue<QObject *>(m_relay));
        m_look = m_view->context()->createVisual(multiline ? QStringLiteral("AreaEditor") : QStringLiteral("LineEditor"),
                                                 m_leaf, initial);
        m_leaf->setVisual(m_look);
        m_text = m_look->property("editor").value<QQuickItem *>();
        // Seeding the text is guarded so the resulting "changed" notification is not taken as
        // typing.
        m_settingText = true;
        m_text->setProperty("text", m_lastKnown);
        m_settingText = false;
        if (hadFocus)
            m_text->forceActiveFocus();
    } else {
        for (auto it = look.lookProps.cbegin(); it != look.lookProps.cend(); ++it)
            m_look->setProperty(it.key().toLatin1().constData(), it.value());
    }
    for (auto it = look.editorProps.cbegin(); it != look.editorProps.cend(); ++it)
        m_text->setProperty(it.key().toLatin1().constData(), it.value());

    m_filter = input::parseInputFilter(c.get("input_filter"));
    m_caps = getTextCapitalization(c);
    m_maxLength = c.getOptionalInt("max_length");
    // A zero or negative max_length means no limit.
    if (m_maxLength && *m_maxLength <= 0)
        m_maxLength.reset();
    if (!m_multiline)
        m_text->setProperty("maximumLength", m_maxLength ? int(*m_maxLength) : 32767);

    // The backend's value replaces the text only when it differs from what the field holds. A
    // slow backend may still answer older keystrokes: a value equal to a text the field wrote
    // back before the one it holds is such an answer and must not undo the newer typing; the
    // field writes its text back again so the backend ends up with it. Any other value is the
    // backend's own and wins.
    const QString value = c.getString(m_textProperty);
    // Example: typing a, ab, abc leaves m_unechoed [a, ab, abc] and m_lastKnown abc. A late answer
    // "a" matches index 0, so it and everything before it are dropped, leaving [ab, abc], and abc
    // is written back. An answer equal to m_lastKnown takes neither branch.
    if (const qsizetype older = m_unechoed.indexOf(value); older >= 0 && value != m_lastKnown) {
        m_unechoed.remove(0, older + 1);
        m_view->control()->updateProperties(ValueMap{{QString::fromLatin1(m_textProperty), m_lastKnown}}, true, false);
    } else if (value != m_lastKnown) {
        // A value that is the backend's own replaces the history, the shown text and the
        // selection, and the caret goes to the end.
        m_unechoed.clear();
        m_lastKnown = value;
        setShownText(value);
        m_lastSelection = TextSelection{int(value.size()), int(value.size())};
        m_listener(QStringLiteral("text"));
    }
    // A selection from the control is applied only when it differs from what the editor already
    // shows.
    if (const auto selection = getTextSelection(c, int(m_lastKnown.size())); selection && *selection != currentSelection()) {
        applySelection(*selection);
        m_lastSelection = *selection;
    }

    const QString focusToken = c.getString("focus");
    // Focus and blur requests act once per new non-empty token; resending the same token does
    // nothing.
    if (!focusToken.isEmpty() && focusToken != m_focusToken) {
        m_focusToken = focusToken;
        requestFocus();
    }
    const QString blurToken = c.getString("blur");
    if (!blurToken.isEmpty() && blurToken != m_blurToken) {
        m_blurToken = blurToken;
        dropFocus();
    }
    // Autofocus applies only on the first build and is queued so it runs from the event loop after
    // this build returns.
    if (!m_built) {
        m_built = true;
        if (c.getBool("autofocus"))
            QMetaObject::invokeMethod(m_text, "forceActiveFocus", Qt::QueuedConnection);
    }
    watchOutsideTaps(m_focused && c.getBool("on_tap_outside"));
}

void TextFieldEditor::requestFocus()
{
    if (m_text)
        m_text->forceActiveFocus(Qt::OtherFocusReason);
}

void TextFieldEditor::dropFocus()
{
    if (m_text && m_text->hasActiveFocus())
        m_text->setFocus(false);
}

void TextFieldEditor::setShownText(const QString &text)
{
    m_settingText = true;
    m_text->setProperty("text", text);
    // The caret goes to the end of a text that came from the backend.
    m_text->setProperty("cursorPosition", int(text.size()));
    m_settingText = false;
}

TextSelection TextFieldEditor::currentSelection() const
{
    // The editor reports start ≤ end; the cursor shows the direction. Example: start 2, end 5,
    // cursor 2 is a backward selection, giving base 5 and extent 2.
    const int start = m_text->property("selectionStart").toInt();
    const int end = m_text->property("selectionEnd").toInt();
    const int cursor = m_text->property("cursorPosition").toInt();
    if (start == end)
        return TextSelection{cursor, cursor};
    return cursor == start ? TextSelection{end, start} : TextSelection{start, end};
}

void TextFieldEditor::applySelection(const TextSelection &selection)
{
    m_settingText = true;
    // The cursor is placed at the base and the selection then extended to the extent, so an extent
    // before the base yields a backward selection.
    m_text->setProperty("cursorPosition", selection.baseOffset);
    QMetaObject::invokeMethod(m_text, "moveCursorSelection", Q_ARG(int, selection.extentOffset));
    m_settingText = false;
}

void TextFieldEditor::onInput(const QString &name)
{
    Control &c = *m_view->control();
    // "edited" always counts; "changed" counts only when this code did not set the text itself.
    if (name == QLatin1String("edited") || (name == QLatin1String("changed") && !m_settingText)) {
        onEdited();
    } else if (name == QLatin1String("selection")) {
        if (!m_settingText)
            onSelection();
    } else if (name == QLatin1String("focus") || name == QLatin1String("blur")) {
        m_focused = name == QLatin1String("focus");
        if (!m_focused)
            m_unechoed.clear(); // the typing is over: later values are the backend's own
        watchOutsideTaps(m_focused && c.getBool("on_tap_outside"));
        c.triggerEvent(name);
        m_listener(name);
    } else if (name == QLatin1String("click")) {
        // The later taps of a double or triple tap count only with "always_call_on_tap".
        const bool repeat = m_lastClick.isValid() &&
                            m_lastClick.elapsed() < QGuiApplication::styleHints()->mouseDoubleClickInterval();
        m_lastClick.start();
        if (!repeat || c.getBool("always_call_on_tap"))
            c.triggerEvent(QStringLiteral("click"));
    } else if (name == QLatin1String("submit") || name == QLatin1String("up") || name == QLatin1String("down") ||
               name == QLatin1String("escape")) {
        // Key notifications go only to the listener, with no control event.
        m_listener(name);
    }
}

void TextFieldEditor::onEdited()
{
    const QString raw = m_text->property("text").toString();
    // A text already known, such as the one just restored, needs no processing.
    if (raw == m_lastKnown)
        return;
    const int caret = m_text->property("cursorPosition").toInt();
    // An empty result means the edit is refused; otherwise it holds the possibly rewritten text
    // and caret.
    const auto edit = input::format({raw, caret}, m_filter, m_caps, m_maxLength);
    if (!edit) {
        // Refused: the previous text and selection stay.
        m_settingText = true;
        m_text->setProperty("text", m_lastKnown);
        m_settingText = false;
        applySelection(m_lastSelection);
        return;
    }
    // The editor is overwritten only when formatting changed the text, such as by capitalization
    // or trimming.
    if (edit->text != raw) {
        m_settingText = true;
        m_text->setProperty("text", edit->text);
        m_text->setProperty("cursorPosition", edit->caret);
        m_settingText = false;
    }
    if (edit->text == m_lastKnown)
        return;
    m_lastKnown = edit->text;
    // History is kept only while typing is under way and holds at most 256 texts, dropping the
    // oldest.
    if (m_focused) {
        m_unechoed.append(m_lastKnown);
        if (m_unechoed.size() > kMaxUnechoed)
            m_unechoed.removeFirst();
    }
    Control &c = *m_view->control();
    // Written back without a rebuild: the field already shows it.
    c.updateProperties(ValueMap{{QString::fromLatin1(m_textProperty), m_lastKnown}}, true, false);
    c.triggerEvent(m_changeEvent, Value(m_lastKnown));
    m_listener(QStringLiteral("text"));
    // The edit usually moved the caret, so the selection is synced after the change is reported.
    onSelection();
}

void TextFieldEditor::userReplace(const QString &text)
{
    if (!m_text)
        return;
    m_text->setProperty("text", text);
    // For the line editor the edit is processed at once; a later "changed" for the same text stops
    // at onEdited's early return.
    if (m_multiline)
        return; // the text area reports the change itself
    onEdited();
}

void TextFieldEditor::onSelection()
{
    const TextSelection selection = currentSelection();
    // m_lastSelection is updated even when no event is wanted, so later comparisons start from the
    // current selection.
    if (selection == m_lastSelection)
        return;
    m_lastSelection = selection;
    Control &c = *m_view->control();
    if (!c.getBool("on_selection_change"))
        return;
    const ValueMap map = selection.toMap();
    // Example: in "hello" a selection from 1 to 4 reports "ell" as selected_text.
    c.updateProperties(ValueMap{{"selection", map}}, true, false);
    c.triggerEvent(QStringLiteral("selection_change"),
                   Value(ValueMap{{"selected_text", m_lastKnown.mid(selection.start(), selection.end() - selection.start())},
                                  {"selection", map}}));
}

void TextFieldEditor::watchOutsideTaps(bool on)
{
    // Null when watching is off or there is no editor; the same window again is a no-op, and a
    // different one moves the filter.
    QQuickWindow *window = on && m_text ? m_text->window() : nullptr;
    if (window == m_watchedWindow)
        return;
    if (m_watchedWindow)
        m_watchedWindow->removeEventFilter(this);
    m_watchedWindow = window;
    if (window)
        window->installEventFilter(this);
}

bool TextFieldEditor::eventFilter(QObject *, QEvent *event)
{
    // Only presses are examined, and false is always returned so taps still reach their targets.
    if (event->type() != QEvent::MouseButtonPress || !m_look)
        return false;
    const auto *mouse = static_cast<QMouseEvent *>(event);
    const QPointF local = m_leaf->mapFromScene(mouse->scenePosition());
    // The whole field counts as inside (its frame, icons and buttons too).
    QQuickItem *field = m_view->widget();
    const QPointF inField = field->mapFromScene(mouse->scenePosition());
    // A press counts as outside only when it lies in neither the field widget nor the leaf.
    if (!field->contains(inField) && !m_leaf->contains(local)) {
        Control &c = *m_view->control();
        // Exceptions from the handler are swallowed so they do not escape the event filter into
        // Qt's event dispatch.
        try {
            c.triggerEvent(QStringLiteral("tap_outside"));
        } catch (const std::exception &) {
        }
    }
    return false;
}
