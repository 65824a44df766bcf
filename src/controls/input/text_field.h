#pragma once

// The text fields: the Material one (a frame with floating label, helper, error and counter
// lines, prefix and suffix) and the iOS-style one (a decorated box with placeholder, clear button
// and visibility modes). Both own their text: what the user types is written back into "value"
// (the view is not rebuilt for it) and reported as "change"; a "value" from the backend replaces
// the text only when it differs from what the field holds, so a patch never moves the caret
// while the user types.
//
// TextFieldEditor is the editing part on its own (an editor look, the formatters, the value and
// selection write-back, focus tokens, the submit key), for other controls that embed a field.

#include "controls/input/input_support.h"
#include "framework/control_view.h"
#include "props/text_style.h"

#include <QElapsedTimer>
#include <QPointer>

#include <functional>

class EventRelay;
class FlexLayout;
class BoxLayout;

// Holds one child at a fixed width (the field's 300 when it is neither expanded nor given a
// width), or lays it out as constrained.
class FieldBox : public LayoutItem {
    Q_OBJECT
public:
    void setFixedWidth(std::optional<qreal> width);
    void setChild(LayoutItem *child) { setLayoutChildren({child}); }

protected:
    QSizeF performLayout(const LayoutConstraints &constraints) override;

private:
    std::optional<qreal> m_width;
};

// The frame of a Material field from the decoration properties ("border", "border_color",
// "border_width", "border_radius", "focused_border_*", "filled", "fill_color"; with fieldColors
// also "bgcolor", "focused_bgcolor" and "hover_color"): the properties of the FieldFrame look.
struct FieldFrameLook {
    QString kind; // outline, underline, none
    bool filled = false;
    QVariantMap props;
};
FieldFrameLook materialFrameLook(const Control &c, const struct ColorScheme &s, bool focused, bool hasError,
                                 bool disabled, bool fieldColors = true);

// The floating label of a Material field: "label_style" over the body-large style, and its
// color at rest and while focused (the error color on an error, faded while disabled).
struct FieldLabelLook {
    TextStyle text;
    QColor color;
    QColor focusColor;
};
FieldLabelLook materialLabelLook(const Control &c, const struct ColorScheme &s, const TextStyle &bodyLarge,
                                 bool hasError, bool disabled);

// What a control that embeds the Material field hears from it (AutoComplete).
struct FieldHooks {
    // "up", "down", "escape" (while navigation keys are on) and "submit": true when handled
    // (a handled submit sends no "submit" event).
    std::function<bool(const QString &key)> key;
    // After every change of the shown text, by the user or the backend.
    std::function<void(const QString &text)> textChanged;
    // The field gained or lost focus.
    std::function<void(bool focused)> focusChanged;
    // The type name of method errors; empty: the field answers no methods.
    QString methodsType = QStringLiteral("TextField");
};
// The Material field for widget, telling hooks what happens; navigationKeys makes Up, Down and
// Escape reach hooks.key instead of the editor.
std::unique_ptr<ControlView> createMaterialField(ControlWidget *widget, FieldHooks hooks);
void setFieldNavigationKeys(ControlView *field, bool on);
QQuickItem *fieldTextItem(ControlView *field);
// Replaces the field's text as a user edit would (formatters, write-back, "change").
void replaceFieldText(ControlView *field, const QString &text);

class TextFieldEditor : public QObject {
    Q_OBJECT
public:
    // What the editor reports to its owner: "focus", "blur", "click", "submit" (with the text or
    // nothing), "change" after the write-back, "text" after any change of the shown text.
    using Listener = std::function<void(const QString &what)>;
    TextFieldEditor(ControlView *view, VisualLeaf *leaf, Listener listener);
    ~TextFieldEditor() override;
    // The property that holds the text and the event sent after a user edit ("value" and
    // "change" unless set).
    void setTextBinding(const QByteArray &property, const QString &event)
    {
        m_textProperty = property;
        m_changeEvent = event;
    }

    struct Look {
        bool multiline = false;
        bool shiftEnter = false;
        QVariantMap editorProps; // set on the text item
        QVariantMap lookProps;   // set on the look
    };
    // Brings the editor up to date with the control (makes the look when the kind changed),
    // then applies "value", "selection", the focus tokens and the formatters.
    void build(const Look &look);

    QString text() const { return m_lastKnown; }
    bool focused() const { return m_focused; }
    QQuickItem *textItem() const { return m_text; }
    QQuickItem *look() const { return m_look; }
    void requestFocus();
    void dropFocus();
    // Replaces the text as the user would (formatters, write-back, "change").
    void userReplace(const QString &text);

private:
    void onInput(const QString &name);
    void onEdited();
    void onSelection();
    void setShownText(const QString &text);
    TextSelection currentSelection() const;
    void applySelection(const TextSelection &selection);
    void watchOutsideTaps(bool on);
    bool eventFilter(QObject *watched, QEvent *event) override;

    ControlView *m_view;
    VisualLeaf *m_leaf;
    Listener m_listener;
    EventRelay *m_relay;
    QQuickItem *m_look = nullptr;
    QQuickItem *m_text = nullptr; // the text item inside the look
    bool m_multiline = false;
    bool m_settingText = false;
    bool m_focused = false;
    bool m_built = false;
    QString m_lastKnown;
    // Texts written back while focused that the backend has not answered yet, oldest first (see
    // build()).
    QStringList m_unechoed;
    QByteArray m_textProperty = "value";
    QString m_changeEvent = QStringLiteral("change");
    TextSelection m_lastSelection;
    QString m_focusToken, m_blurToken;
    std::optional<input::InputFilter> m_filter;
    TextCapitalization m_caps = TextCapitalization::None;
    std::optional<qint64> m_maxLength;
    QElapsedTimer m_lastClick;
    QPointer<QQuickWindow> m_watchedWindow;
};
