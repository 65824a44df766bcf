// Text fields driven with real keys and clicks on the window: what is written back and sent, the
// caret under backend values, formatters, submit, focus tokens and methods, the password and its
// reveal toggle, the clipboard and undo, the iOS-style field; and the formatter rules on their own.

#include "ui_harness.h"

#include "controls/input/input_support.h"
#include "props/icons.h"
#include "models/diagnostics.h"
#include "models/errors.h"
#include "root/vorn_app.h"
#include "session/vorn_backend.h"
#include "transport/vorn_backend_channel.h"

#include <QClipboard>
#include <QScopeGuard>
#include <QGuiApplication>
#include <QWheelEvent>

namespace {

QStringList names(const QList<RecordedEvent> &events)
{
    QStringList out;
    for (const RecordedEvent &e : events)
        out.append(e.name);
    return out;
}

// Real key presses, one per character, on the window.
void typeText(UiHarness &h, const char *text)
{
    for (const char *c = text; *c; ++c)
        QTest::keyClick(&h.window, *c);
}

ValueMap column(const ValueList &controls) { return ctl("Column", 1, {{"controls", controls}}); }

// The text item (TextInput or TextEdit) of the field with the id.
QQuickItem *textItem(UiHarness &h, qint64 id)
{
    ControlWidget *w = h.find(id);
    if (!w)
        return nullptr;
    for (QQuickItem *item : w->findChildren<QQuickItem *>())
        if (item->property("editor").isValid())
            return item->property("editor").value<QQuickItem *>();
    return nullptr;
}

template <typename T = QQuickItem>
T *named(UiHarness &h, qint64 id, const char *objectName)
{
    ControlWidget *w = h.find(id);
    return w ? w->findChild<T *>(QLatin1String(objectName)) : nullptr;
}

// Renders the tree with write-backs recorded, clicks into the field and forgets what came so far.
QQuickItem *focusField(UiHarness &h, const ValueMap &tree, qint64 id)
{
    h.host.recordUpdates = true;
    h.render(tree);
    QQuickItem *text = textItem(h, id);
    if (!text) {
        qWarning() << "no text item" << (h.find(id) ? h.find(id)->errorText() : QStringLiteral("no widget"));
        return nullptr;
    }
    QTest::mouseClick(&h.window, Qt::LeftButton, {}, h.sceneRect(text).center().toPoint());
    if (!text->hasActiveFocus())
        return nullptr;
    h.host.events.clear();
    return text;
}

// An item by name anywhere in the window, popups in its overlay included.
QQuickItem *inWindow(UiHarness &h, const char *objectName)
{
    std::function<QQuickItem *(QQuickItem *)> search = [&](QQuickItem *item) -> QQuickItem * {
        if (item->objectName() == QLatin1String(objectName) && item->isVisible())
            return item;
        for (QQuickItem *kid : item->childItems())
            if (QQuickItem *found = search(kid))
                return found;
        return nullptr;
    };
    QQuickItem *root = h.window.contentItem();
    while (root->parentItem())
        root = root->parentItem();
    return search(root);
}

ControlPtr child(UiHarness &h, int index = 0) { return h.control->children("controls").value(index); }

// A channel that connects at once, keeps what the session sends and lets the test answer.
class LoopChannel : public VornBackendChannel {
public:
    LoopChannel(LoopChannel **slot, QList<Message> *sent, ChannelMessageHandler m, ChannelDisconnectHandler d)
        : VornBackendChannel(std::move(m), std::move(d)), m_slot(slot), m_sent(sent)
    {
        *slot = this;
    }
    ~LoopChannel() override
    {
        if (*m_slot == this)
            *m_slot = nullptr;
    }
    void connect(ChannelConnectCallback done) override { done(std::nullopt); }
    void send(const Message &message) override { m_sent->append(message); }
    void disconnect() override { markClosedByUs(); }
    std::optional<bool> isLocalConnection() const override { return true; }
    std::optional<int> defaultReconnectIntervalMs() const override { return 200; }
    void receive(MessageAction action, const ValueMap &body) { deliver(Message{action, body}.toList()); }

private:
    LoopChannel **m_slot;
    QList<Message> *m_sent;
};

QStringList g_lines;
void captureLine(const QString &line) { g_lines.append(line); }

} // namespace

class TestUiInput : public QObject {
    Q_OBJECT

private slots:
    // Typing writes back each new text, then sends "change"; the view is not rebuilt for it. A
    // backend value equal to the typed text leaves the caret where it is; another one replaces
    // the text with the caret at its end.
    void typingWritesBackWithoutRebuild()
    {
        UiHarness h;
        QQuickItem *text = focusField(h, column({ctl("TextField", 2, {{"on_change", true}})}), 2);
        QVERIFY(text);
        const quint64 builds = ControlWidget::buildCount();
        typeText(h, "abc");
        QCOMPARE(names(h.host.events), (QStringList{"_update", "change", "_update", "change", "_update", "change"}));
        QCOMPARE(h.host.events[4].data, Value(ValueMap{{"value", "abc"}}));
        QCOMPARE(h.host.events[5].data, Value("abc"));
        QCOMPARE(ControlWidget::buildCount(), builds);
        QCOMPARE(child(h)->getString("value"), QStringLiteral("abc"));

        QTest::keyClick(&h.window, Qt::Key_Left);
        QTest::keyClick(&h.window, Qt::Key_Left);
        h.host.events.clear();
        child(h)->update(ValueMap{{"value", "abc"}}, true);
        QCOMPARE(text->property("cursorPosition").toInt(), 1);
        child(h)->update(ValueMap{{"value", "xyz!"}}, true);
        QCOMPARE(text->property("text").toString(), QStringLiteral("xyz!"));
        QCOMPARE(text->property("cursorPosition").toInt(), 4);
        QVERIFY(h.host.events.isEmpty()); // a backend value sends nothing back
        typeText(h, "?");
        QCOMPARE(child(h)->getString("value"), QStringLiteral("xyz!?"));
    }

    // A slow backend that echoes every keystroke answers "a" and "ab" after the user has typed
    // "abc": those late answers neither undo the typing nor move the caret, and each is answered
    // with the field's text so the backend's copy catches up. A value of the backend's own still
    // replaces the text, and once the field has lost focus an older text is the backend's own too.
    void slowBackendKeepsNewerTyping()
    {
        UiHarness h;
        QQuickItem *text = focusField(h, column({ctl("TextField", 2, {{"on_change", true}}), ctl("TextField", 3)}), 2);
        QVERIFY(text);
        typeText(h, "abc");
        QTest::keyClick(&h.window, Qt::Key_Left);
        h.host.events.clear();
        for (const char *late : {"a", "ab"}) {
            child(h)->update(ValueMap{{"value", late}}, true);
            QCOMPARE(text->property("text").toString(), QStringLiteral("abc"));
            QCOMPARE(text->property("cursorPosition").toInt(), 2);
            QCOMPARE(child(h)->getString("value"), QStringLiteral("abc"));
        }
        QCOMPARE(names(h.host.events), (QStringList{"_update", "_update"}));
        QCOMPARE(h.host.events[1].data, Value(ValueMap{{"value", "abc"}}));
        child(h)->update(ValueMap{{"value", "abc"}}, true); // the echo of the last keystroke
        QCOMPARE(h.host.events.size(), 2);

        typeText(h, "d"); // "abdc"
        child(h)->update(ValueMap{{"value", "ABC"}}, true); // the backend's own value
        QCOMPARE(text->property("text").toString(), QStringLiteral("ABC"));
        QCOMPARE(text->property("cursorPosition").toInt(), 3);
        typeText(h, "x");
        QCOMPARE(child(h)->getString("value"), QStringLiteral("ABCx"));

        QQuickItem *other = textItem(h, 3);
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, h.sceneRect(other).center().toPoint());
        QTRY_VERIFY(other->hasActiveFocus());
        child(h)->update(ValueMap{{"value", "ABC"}}, true);
        QCOMPARE(text->property("text").toString(), QStringLiteral("ABC"));
    }

    // Enter: a single-line field submits its text; a multi-line one breaks the line; a Shift+Enter
    // field submits nothing on Enter and breaks the line on Shift+Enter.
    void enterKey_data()
    {
        QTest::addColumn<ValueMap>("props");
        QTest::addColumn<bool>("submits");
        QTest::addColumn<Value>("data");
        QTest::addColumn<QString>("valueAfter");
        QTest::newRow("single line") << ValueMap{} << true << Value("ab") << "ab";
        QTest::newRow("multiline") << ValueMap{{"multiline", true}} << false << Value() << "ab\n";
        QTest::newRow("shift_enter") << ValueMap{{"shift_enter", true}} << true << Value() << "ab";
    }
    void enterKey()
    {
        QFETCH(ValueMap, props);
        QFETCH(bool, submits);
        QFETCH(Value, data);
        QFETCH(QString, valueAfter);
        ValueMap field = ctl("TextField", 2, {{"on_change", true}, {"on_submit", true}});
        for (const auto &[k, v] : props)
            field.insert(k, v);
        UiHarness h;
        QVERIFY(focusField(h, column({field}), 2));
        typeText(h, "ab");
        h.host.events.clear();
        QTest::keyClick(&h.window, Qt::Key_Return);
        QCOMPARE(child(h)->getString("value"), valueAfter);
        const QStringList sent = names(h.host.events);
        QCOMPARE(sent.contains("submit"), submits);
        if (submits)
            QCOMPARE(h.host.events.last().data, data);
        if (props.contains("shift_enter")) {
            QTest::keyClick(&h.window, Qt::Key_Return, Qt::ShiftModifier);
            typeText(h, "c");
            QCOMPARE(child(h)->getString("value"), QStringLiteral("ab\nc"));
        }
    }

    // Formatters on typed keys: the filter refuses an edit whole, the length limit cuts, word
    // capitalization collapses spaces.
    void formattersOnTypedKeys_data()
    {
        QTest::addColumn<ValueMap>("props");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("value");
        QTest::newRow("digits only") << ValueMap{{"input_filter", ValueMap{{"regex_string", "^[0-9]*$"}}}} << "1a2b3"
                                     << "123";
        QTest::newRow("one digit somewhere") << ValueMap{{"input_filter", ValueMap{{"regex_string", "[0-9]"}}}}
                                             << "a1b" << "1b";
        QTest::newRow("max_length") << ValueMap{{"max_length", 3}} << "12345" << "123";
        QTest::newRow("max_length multiline") << ValueMap{{"max_length", 3}, {"multiline", true}} << "12345" << "123";
        QTest::newRow("words") << ValueMap{{"capitalization", "words"}} << "hello   world" << "Hello World";
        QTest::newRow("characters") << ValueMap{{"capitalization", "characters"}} << "abc" << "ABC";
        QTest::newRow("read_only") << ValueMap{{"read_only", true}} << "abc" << "";
    }
    void formattersOnTypedKeys()
    {
        QFETCH(ValueMap, props);
        QFETCH(QString, typed);
        QFETCH(QString, value);
        ValueMap field = ctl("TextField", 2, {{"on_change", true}});
        for (const auto &[k, v] : props)
            field.insert(k, v);
        UiHarness h;
        QQuickItem *text = focusField(h, column({field}), 2);
        QVERIFY(text);
        typeText(h, typed.toUtf8().constData());
        QCOMPARE(child(h)->getString("value"), value);
        QCOMPARE(text->property("text").toString(), value);
        QVERIFY(text->property("cursorPosition").toInt() <= value.size());
    }

    // Clipboard, select-all and undo come from the editor; what they change is written back.
    void clipboardAndUndo()
    {
        UiHarness h;
        QVERIFY(focusField(h, column({ctl("TextField", 2, {{"on_change", true}})}), 2));
        typeText(h, "hello");
        QTest::keyClick(&h.window, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&h.window, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(child(h)->getString("value"), QString());
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("hello"));
        QTest::keyClick(&h.window, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(&h.window, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(child(h)->getString("value"), QStringLiteral("hellohello"));
        QTest::keyClick(&h.window, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(child(h)->getString("value"), QStringLiteral("hello"));
        QTest::keyClick(&h.window, Qt::Key_Left, Qt::ControlModifier); // word navigation
        typeText(h, ">");
        QCOMPARE(child(h)->getString("value"), QStringLiteral(">hello"));
    }

    // The selection: a keyboard selection is written back and reported with its text; a
    // selection from the backend is applied.
    void selection()
    {
        UiHarness h;
        QQuickItem *text = focusField(h, column({ctl("TextField", 2, {{"on_selection_change", true}})}), 2);
        QVERIFY(text);
        typeText(h, "abcd");
        h.host.events.clear();
        QTest::keyClick(&h.window, Qt::Key_Left, Qt::ShiftModifier);
        QTest::keyClick(&h.window, Qt::Key_Left, Qt::ShiftModifier);
        QCOMPARE(names(h.host.events).filter("selection_change").size(), 2);
        const Value data = h.host.events.last().data;
        QCOMPARE(data["selected_text"], Value("cd"));
        QCOMPARE(data["selection"]["base_offset"], Value(4));
        QCOMPARE(data["selection"]["extent_offset"], Value(2));
        QCOMPARE(child(h)->get("selection")["extent_offset"], Value(2));

        child(h)->update(ValueMap{{"selection", ValueMap{{"base_offset", 0}, {"extent_offset", 99}}}}, true);
        QCOMPARE(text->property("selectionStart").toInt(), 0);
        QCOMPARE(text->property("selectionEnd").toInt(), 4);
    }

    // Focus tokens request focus once per new token; "focus" and "blur" are sent; the methods.
    void focusTokensAndMethods()
    {
        UiHarness h;
        h.render(column({ctl("TextField", 2, {{"on_focus", true}, {"on_blur", true}}), ctl("TextField", 3)}));
        QQuickItem *first = textItem(h, 2);
        QQuickItem *second = textItem(h, 3);
        child(h)->update(ValueMap{{"focus", "t1"}}, true);
        QVERIFY(first->hasActiveFocus());
        second->forceActiveFocus();
        child(h)->update(ValueMap{{"focus", "t1"}, {"label", "again"}}, true);
        QVERIFY(second->hasActiveFocus()); // same token: nothing
        child(h)->update(ValueMap{{"focus", "t2"}}, true);
        QVERIFY(first->hasActiveFocus());
        child(h)->update(ValueMap{{"blur", "b1"}}, true);
        QVERIFY(!first->hasActiveFocus());
        QCOMPARE(names(h.host.events), (QStringList{"focus", "blur", "focus", "blur"}));

        std::optional<QString> error;
        bool answered = false;
        child(h)->invokeMethod("focus", {}, [&](Value, std::optional<QString> e) { answered = true; error = e; });
        QVERIFY(answered && !error);
        QVERIFY(first->hasActiveFocus());
        child(h)->invokeMethod("explode", {}, [&](Value, std::optional<QString> e) { error = e; });
        QCOMPARE(error, QStringLiteral("Unknown TextField method: explode"));
    }

    // A password is obscured until revealed; the toggle flips it; "suffix_icon" replaces it.
    void passwordReveal()
    {
        UiHarness h;
        QQuickItem *text = focusField(h, column({ctl("TextField", 2, {{"password", true}, {"can_reveal_password", true},
                                                                      {"autofill_hints", ValueList{"PASSWORD", "x"}},
                                                                      {"on_change", true}})}), 2);
        QVERIFY(text);
        QCOMPARE(text->property("autofillHints").toStringList(), QStringList{"password"});
        typeText(h, "s3cret");
        QCOMPARE(text->property("echoMode").toInt(), 2);
        QCOMPARE(child(h)->getString("value"), QStringLiteral("s3cret"));
        auto *toggle = named(h, 2, "revealToggle");
        QVERIFY(toggle);
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, h.sceneRect(toggle).center().toPoint());
        QCOMPARE(text->property("echoMode").toInt(), 0);
        QCOMPARE(text->property("text").toString(), QStringLiteral("s3cret"));
        toggle = named(h, 2, "revealToggle");
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, h.sceneRect(toggle).center().toPoint());
        QCOMPARE(text->property("echoMode").toInt(), 2);
        child(h)->update(ValueMap{{"suffix_icon", 0x10001}}, true);
        QVERIFY(!named(h, 2, "revealToggle"));
    }

    // Decoration: the counter template, the 300-wide default, a zero border width.
    void decoration()
    {
        UiHarness h(QSize(800, 300));
        h.render(ctl("Row", 1, {{"controls", ValueList{
            ctl("TextField", 2, {{"value", "abc"}, {"counter", "{value_length}/{max_length}"}}),
            ctl("TextField", 3, {{"value", "abc"}, {"max_length", 10}, {"counter", "{symbols_left}"},
                                 {"border_width", 0}, {"border_color", "red"}})}}}));
        QCOMPARE(h.find(2)->width(), 300.0);
        QCOMPARE(named(h, 2, "fieldCounter")->property("text").toString(), QStringLiteral("3/None"));
        QCOMPARE(named(h, 3, "fieldCounter")->property("text").toString(), QStringLiteral("7"));
        QQuickItem *frame = nullptr;
        for (QQuickItem *item : h.find(3)->findChildren<QQuickItem *>())
            if (item->property("focusBorderWidth").isValid())
                frame = item;
        QVERIFY(frame);
        QCOMPARE(frame->property("borderWidth").toDouble(), 0.0);
        QCOMPARE(frame->property("focusBorderWidth").toDouble(), 0.0);
        child(h, 0)->update(ValueMap{{"width", 200}}, true);
        h.settle();
        QCOMPARE(h.find(2)->width(), 200.0);
    }

    // The icon constraints size the icon's room; "align_label_with_hint" rests a multi-line
    // field's label on its first line; the hint fades out over "hint_fade_duration"; the caret
    // fades with "animate_cursor_opacity" and blinks on and off without it.
    void decorationDetails()
    {
        UiHarness h(QSize(700, 600));
        const ValueMap notes = ctl("TextField", 4, {{"label", "Notes"}, {"multiline", true}, {"min_lines", 4}});
        ValueMap aligned = ctl("TextField", 5, {{"label", "Notes"}, {"multiline", true}, {"min_lines", 4},
                                                {"align_label_with_hint", true}});
        const qint64 icon = iconCode(kMaterialIconSet, 0);
        h.render(column({ctl("TextField", 2, {{"prefix_icon", icon}}),
                         ctl("TextField", 3, {{"prefix_icon", icon},
                                              {"prefix_icon_constraints", ValueMap{{"min_width", 80}, {"min_height", 48}}}}),
                         notes, aligned,
                         ctl("TextField", 6, {{"hint_text", "Type here"}, {"hint_fade_duration", 400},
                                              {"animate_cursor_opacity", true}}),
                         ctl("TextField", 7, {{"hint_text", "Type here"}})}));
        auto textX = [&](qint64 id) { return h.sceneRect(textItem(h, id)).left() - h.sceneRect(h.find(id)).left(); };
        QCOMPARE(textX(3) - textX(2), 80.0 - 24.0);

        auto restingLabel = [&](qint64 id) {
            return h.sceneRect(named(h, id, "fieldLabel")).top() - h.sceneRect(textItem(h, id)).top();
        };
        QVERIFY2(restingLabel(4) > 20, qPrintable(QString::number(restingLabel(4))));
        QVERIFY2(std::abs(restingLabel(5)) < 4, qPrintable(QString::number(restingLabel(5))));

        for (qint64 id : {6, 7}) {
            QQuickItem *text = textItem(h, id);
            QTest::mouseClick(&h.window, Qt::LeftButton, {}, h.sceneRect(text).center().toPoint());
            QTRY_VERIFY(text->hasActiveFocus());
            QQuickItem *caret = named(h, id, "caret");
            QVERIFY(caret);
            if (id == 6) {
                QTRY_VERIFY(caret->isVisible() && caret->opacity() > 0.05 && caret->opacity() < 0.95);
            } else {
                QTRY_VERIFY(!caret->isVisible());
                QCOMPARE(caret->opacity(), 1.0);
            }
            QQuickItem *hint = named(h, id, "fieldHint");
            QVERIFY(hint->isVisible());
            QTest::keyClick(&h.window, 'x');
            if (id == 6)
                QTRY_VERIFY(hint->opacity() > 0.05 && hint->opacity() < 0.95); // fading out
            QTRY_VERIFY(!hint->isVisible());
        }
    }

    // A tap elsewhere while focused sends "tap_outside"; a tap on the field does not.
    void tapOutside()
    {
        UiHarness h;
        QQuickItem *text = focusField(h, column({ctl("TextField", 2, {{"on_tap_outside", true}}),
                                                 ctl("Container", 3, {{"height", 100}, {"width", 100}})}), 2);
        QVERIFY(text);
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, h.sceneRect(text).center().toPoint());
        QVERIFY(names(h.host.events).filter("tap_outside").isEmpty());
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, h.sceneRect(h.find(3)).center().toPoint());
        QCOMPARE(names(h.host.events).filter("tap_outside").size(), 1);
    }

    // The iOS-style field: the placeholder from the label, the clear button, its method name.
    void cupertinoField()
    {
        UiHarness h;
        QQuickItem *text = focusField(h, column({ctl("CupertinoTextField", 2, {{"label", "Name"}, {"on_change", true},
                                                                               {"clear_button_visibility_mode", "editing"}})}), 2);
        QVERIFY(text);
        QVERIFY(!named(h, 2, "clearButton")->parentItem()->parentItem()); // not shown while empty
        typeText(h, "Ann");
        QCOMPARE(child(h)->getString("value"), QStringLiteral("Ann"));
        auto *clear = named(h, 2, "clearButton");
        QVERIFY(clear && clear->parentItem()->parentItem());
        h.host.events.clear();
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, h.sceneRect(clear).center().toPoint());
        QCOMPARE(child(h)->getString("value"), QString());
        QCOMPARE(names(h.host.events), (QStringList{"_update", "change"}));
        std::optional<QString> error;
        child(h)->invokeMethod("nope", {}, [&](Value, std::optional<QString> e) { error = e; });
        QCOMPARE(error, QStringLiteral("Unknown CupertinoTextField method: nope"));
    }

    // Bad values show the error view with a clear text.
    void errorViews()
    {
        UiHarness h;
        h.render(column({ctl("TextField", 2, {{"input_filter", ValueMap{{"regex_string", "([a-z"}}}}),
                         ctl("AutofillGroup", 3)}));
        QVERIFY(h.find(2)->errorText().contains(QLatin1String("regex_string")));
        QCOMPARE(h.find(3)->errorText(), QStringLiteral("AutofillGroup control has no content."));
    }

    // AutoComplete: typed text filters the suggestions by key; Down and Enter choose by keyboard
    // (the field takes the value, then "select" tells the index); a click chooses too; a backend
    // value replaces the text without "change".
    void autocomplete()
    {
        UiHarness h;
        const ValueList suggestions{ValueMap{{"key", "apple"}, {"value", "Apple"}}, ValueMap{{"value", "Pear"}}};
        QQuickItem *text = focusField(h, column({ctl("AutoComplete", 2, {{"suggestions", suggestions},
                                                                         {"on_change", true}, {"on_select", true}})}), 2);
        QVERIFY(text);
        QQuickItem *host = nullptr;
        for (QQuickItem *item : h.find(2)->findChildren<QQuickItem *>())
            if (item->property("highlighted").isValid())
                host = item;
        QVERIFY(host);
        QVERIFY(!host->property("opened").toBool()); // empty field: no options
        typeText(h, "p");
        QVERIFY(host->property("opened").toBool());
        QCOMPARE(host->property("options").toStringList(), (QStringList{"Apple", "Pear"}));
        h.host.events.clear();
        QTest::keyClick(&h.window, Qt::Key_Down);
        QTest::keyClick(&h.window, Qt::Key_Return);
        QCOMPARE(names(h.host.events), (QStringList{"_update", "change", "_update", "select"}));
        QCOMPARE(h.host.events[1].data, Value("Pear"));
        QCOMPARE(h.host.events[2].data, Value(ValueMap{{"_selected_index", 1}}));
        QCOMPARE(h.host.events[3].data, Value(ValueMap{{"index", 1}, {"selection", ValueMap{{"key", "Pear"}, {"value", "Pear"}}}}));
        QVERIFY(!host->property("opened").toBool());

        // Select all and type: the list opens again; a click on a row chooses it.
        QTest::keyClick(&h.window, Qt::Key_A, Qt::ControlModifier);
        typeText(h, "ap");
        QCOMPARE(host->property("options").toStringList(), QStringList{"Apple"});
        QTRY_VERIFY(inWindow(h, "option_0"));
        h.host.events.clear();
        QQuickItem *row = inWindow(h, "option_0");
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, h.sceneRect(row).center().toPoint());
        QCOMPARE(names(h.host.events), (QStringList{"_update", "change", "_update", "select"}));
        QCOMPARE(h.host.events[3].data["index"], Value(0));

        h.host.events.clear();
        child(h)->update(ValueMap{{"value", "Plum"}}, true);
        QCOMPARE(text->property("text").toString(), QStringLiteral("Plum"));
        QVERIFY(h.host.events.isEmpty());
    }

    // SearchBar: typing capitalizes by the bar's rule and writes back; the view opens and closes
    // by method, shows controls added while open, and close_view sets the text.
    void searchBar()
    {
        UiHarness h(QSize(500, 400));
        h.host.recordUpdates = true;
        h.render(column({ctl("SearchBar", 2, {{"capitalization", "sentences"}, {"bar_hint_text", "Search"},
                                              {"on_change", true}, {"on_tap", true}, {"on_submit", true},
                                              {"controls", ValueList{ctl("Text", 5, {{"value", "first"}})}}})}));
        QQuickItem *bar = nullptr;
        for (QQuickItem *item : h.find(2)->findChildren<QQuickItem *>())
            if (item->property("navigation").isValid())
                bar = item;
        QVERIFY(bar);
        QTest::mouseClick(&h.window, Qt::LeftButton, {}, h.sceneRect(bar).center().toPoint());
        QCOMPARE(names(h.host.events), QStringList{"tap"});
        typeText(h, "hello. world");
        QCOMPARE(child(h)->getString("value"), QStringLiteral("Hello. World"));
        QCOMPARE(bar->property("text").toString(), QStringLiteral("Hello. World"));
        QCOMPARE(h.host.events.last().name, QStringLiteral("change"));
        QTest::keyClick(&h.window, Qt::Key_Return);
        QCOMPARE(h.host.events.last().name, QStringLiteral("submit"));

        auto call = [&](const char *name, const Value &args) {
            std::optional<QString> error;
            bool answered = false;
            child(h)->invokeMethod(name, args, [&](Value, std::optional<QString> e) { answered = true; error = e; });
            [&] { QTRY_VERIFY(answered); }();
            return error;
        };
        QCOMPARE(call("close_view", ValueMap{{"text", "ignored"}}), std::nullopt); // closed: nothing
        QCOMPARE(child(h)->getString("value"), QStringLiteral("Hello. World"));
        QCOMPARE(call("open_view", {}), std::nullopt);
        QTRY_VERIFY(inWindow(h, "searchViewEditor"));
        QVERIFY(h.find(5) && h.find(5)->window());
        child(h)->update(ValueMap{{"controls", ValueList{ctl("Text", 5, {{"value", "first"}}),
                                                         ctl("Text", 6, {{"value", "second"}})}}}, true);
        QVERIFY(h.find(6));
        QVERIFY(h.find(6)->window());
        QCOMPARE(call("close_view", ValueMap{{"text", "new query"}}), std::nullopt);
        QCOMPARE(child(h)->getString("value"), QStringLiteral("New query"));
        QTRY_VERIFY(!h.find(6));
        QCOMPARE(bar->property("text").toString(), QStringLiteral("New query"));
        QVERIFY(call("close_view", ValueMap{})->size() > 0);
        QCOMPARE(call("zoom", {}), QStringLiteral("Unknown SearchBar method: zoom"));
    }

    // A suggestion list longer than the search view stays inside the view and scrolls under the
    // mouse wheel to its last entry.
    void searchViewScrollsLongLists()
    {
        UiHarness h(QSize(500, 400));
        ValueList suggestions;
        for (int n = 0; n < 40; ++n)
            suggestions.append(ctl("Text", 10 + n, {{"value", QStringLiteral("suggestion %1").arg(n)}}));
        h.render(column({ctl("SearchBar", 2, {{"controls", suggestions}})}));
        bool answered = false;
        child(h)->invokeMethod("open_view", {}, [&](Value, std::optional<QString>) { answered = true; });
        QTRY_VERIFY(answered);
        QQuickItem *list = nullptr;
        QTRY_VERIFY((list = inWindow(h, "searchViewSuggestions")));
        QTRY_VERIFY(list->height() > 0);
        QTest::qWait(300); // the view's enter animation
        const auto area = [&] { return list->mapRectToScene(QRectF(QPointF(), list->size())); };
        QVERIFY2(area().bottom() <= 400, qPrintable(QString::number(area().bottom())));
        auto shown = [&](qint64 id) {
            ControlWidget *w = h.find(id);
            const QRectF r = w->mapRectToScene(QRectF(QPointF(), w->size()));
            return r.top() >= area().top() - 0.5 && r.bottom() <= area().bottom() + 0.5;
        };
        QVERIFY(shown(10) && !shown(49));
        for (int n = 0; n < 40 && !shown(49); ++n) {
            const QPointF at = area().center();
            QWheelEvent e(at, h.window.mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, {}, Qt::NoScrollPhase, false);
            QGuiApplication::sendEvent(&h.window, &e);
            QTest::qWait(50);
        }
        QVERIFY(shown(49));
    }

    // A password typed with real keys into the root window of a session that logs everything:
    // the text reaches the backend (write-back and "change") and no diagnostic line, nor the
    // crash text the backend sends, shows it.
    void typedPasswordStaysOutOfTheLog()
    {
        g_lines.clear();
        diagnostics::setSink(&captureLine);
        auto restore = qScopeGuard([] { diagnostics::setSink(nullptr); });
        LoopChannel *channel = nullptr;
        QList<Message> sent;
        VornAppOptions options;
        options.session.pageUrl = QStringLiteral("tcp://127.0.0.1:8550");
        options.initialSize = QSize(400, 300);
        options.session.scheduler = [](int, std::function<void()>) {};
        options.session.channelFactory = [&](const QString &, bool, ChannelMessageHandler m, ChannelDisconnectHandler d) {
            return std::make_unique<LoopChannel>(&channel, &sent, std::move(m), std::move(d));
        };
        VornAppWindow app(options);
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(app.window()));
        QTRY_VERIFY(channel);
        ValueMap view = ctl("View", 20);
        view.insert("controls", ValueList{ctl("TextField", 21, {{"label", "Password"}, {"password", true},
                                                                {"on_change", true}, {"on_submit", true}})});
        channel->receive(MessageAction::registerClient,
                         ValueMap{{"session_id", "s1"}, {"page_patch", ValueMap{{"views", ValueList{view}}}}, {"error", Value()}});
        // The field's text item, searched through the window's items.
        std::function<QQuickItem *(QQuickItem *)> findText = [&](QQuickItem *item) -> QQuickItem * {
            if (item->property("echoMode").isValid())
                return item;
            for (QQuickItem *kid : item->childItems())
                if (QQuickItem *found = findText(kid))
                    return found;
            return nullptr;
        };
        QQuickItem *text = nullptr;
        QTRY_VERIFY((text = findText(app.window()->contentItem())));
        QTRY_VERIFY(text->width() > 0);
        QTest::mouseClick(app.window(), Qt::LeftButton, {}, text->mapToScene(QPointF(10, text->height() / 2)).toPoint());
        QTRY_VERIFY(text->hasActiveFocus());
        for (const char *c = "Tr0ub4dor"; *c; ++c)
            QTest::keyClick(app.window(), *c);
        QTest::keyClick(app.window(), Qt::Key_Return);
        // The backend got the text in clear...
        QCOMPARE(app.backend()->controls().get(21)->getString("value"), QStringLiteral("Tr0ub4dor"));
        bool changed = false, submitted = false;
        for (const Message &m : sent) {
            changed |= m.body.value("name") == Value("change") && m.body.value("data") == Value("Tr0ub4dor");
            submitted |= m.body.value("name") == Value("submit") && m.body.value("data") == Value("Tr0ub4dor");
        }
        QVERIFY(changed && submitted);
        // A crash text of the backend that quotes the password is shown and logged masked.
        channel->receive(MessageAction::sessionCrashed,
                         ValueMap{{"message", "Traceback (most recent call last):\nValueError: bad Tr0ub4dor"}});
        QCOMPARE(app.backend()->error(), QStringLiteral("Traceback (most recent call last):\nValueError: bad ********"));
        QVERIFY(!g_lines.filter(QStringLiteral("ValueError: bad")).isEmpty());
        // ... and the log never did, while it logged every one of those messages.
        QVERIFY(!g_lines.filter(QStringLiteral("_send: controlEvent")).isEmpty());
        QVERIFY(!g_lines.filter(QStringLiteral("_send: updateControl")).isEmpty());
        for (const char *part : {"Tr0ub4dor", "Tr0ub4", "Tr0"})
            QVERIFY2(g_lines.filter(QLatin1String(part)).isEmpty(), qPrintable(g_lines.filter(QLatin1String(part)).join(u'\n')));
    }

    // ---- The rules on their own -----------------------------------------------------------------

    void capitalization_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("search");
        QTest::addColumn<QString>("expected");
        const int words = int(TextCapitalization::Words), sentences = int(TextCapitalization::Sentences);
        QTest::newRow("words collapse") << "hello   world" << words << false << "Hello World";
        QTest::newRow("sentences") << "one. two.  three" << sentences << false << "One. Two.  Three";
        QTest::newRow("characters") << "abC" << int(TextCapitalization::Characters) << false << "ABC";
        QTest::newRow("search words") << "hELLO   WORLD" << words << true << "Hello World";
        QTest::newRow("search sentences") << "fIRST. sECOND" << sentences << true << "First. Second";
    }
    void capitalization()
    {
        QFETCH(QString, text);
        QFETCH(int, mode);
        QFETCH(bool, search);
        QFETCH(QString, expected);
        const auto m = TextCapitalization(mode);
        QCOMPARE(search ? input::capitalizeSearch(text, m) : input::capitalize(text, m), expected);
    }

    void rules()
    {
        // The caret stays inside a text that collapsing spaces shortened.
        int caret = 13;
        QCOMPARE(input::capitalize(QStringLiteral("hello   world"), TextCapitalization::Words, &caret),
                 QStringLiteral("Hello World"));
        QCOMPARE(caret, 11);
        QCOMPARE(input::fillCounter("{value_length}/{max_length}", 3, std::nullopt), QStringLiteral("3/None"));
        QCOMPARE(input::fillCounter("{symbols_left}", 3, 10), QStringLiteral("7"));
        QCOMPARE(input::autofillHints(Value("EMAIL")), QStringList{"email"});
        QCOMPARE(input::autofillHints(Value(ValueList{"newpassword", "nonsense"})), QStringList{"newPassword"});
        const auto filter = input::parseInputFilter(Value(ValueMap{{"regex_string", "abc"}, {"case_sensitive", false}}));
        QVERIFY(filter && filter->accepts("xxABCxx") && !filter->accepts("ab"));
        QVERIFY(!input::parseInputFilter(Value(ValueMap{{"allow", true}})));
        QVERIFY_THROWS_EXCEPTION(VornError, input::parseInputFilter(Value(ValueMap{{"regex_string", "("}})));

        const auto suggestions = input::parseSuggestions(
            Value(ValueList{ValueMap{{"key", "apple"}, {"value", "Apple"}}, ValueMap{{"value", "Pear"}}, ValueMap{}, 5}));
        QCOMPARE(suggestions.size(), 2);
        QCOMPARE(suggestions[1], (input::Suggestion{"Pear", "Pear"}));
        QCOMPARE(input::matchingOptions(suggestions, "P"), (QList<int>{0, 1}));
        QCOMPARE(input::matchingOptions(suggestions, "ea"), (QList<int>{1}));
        QVERIFY(input::matchingOptions(suggestions, "").isEmpty());
    }
};

QTEST_MAIN(TestUiInput)
#include "test_ui_input.moc"
