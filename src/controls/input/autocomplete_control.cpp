// AutoComplete: a plain Material field with the suggestions whose key contains the typed text
// listed under it. Up and Down move the highlight, Enter or a click chooses, Escape hides the
// list until the text changes again.

#include "controls/input/input_controls.h"
#include "controls/input/text_field.h"

#include "framework/control_widget.h"
#include "framework/event_relay.h"
#include "layout/box_layouts.h"
#include "models/diagnostics.h"

namespace {

// Wraps a Material field view and a popup of options. Any text change, focus change or build
// recomputes the matching options through refresh, which also opens or closes the popup and sets
// the field's navigation keys. A choice comes either from a key in onKey or from the popup's
// "choose" call through the relay.
class AutoCompleteControl : public ItemControlView<BoxLayout> {
public:
    explicit AutoCompleteControl(ControlWidget *widget) : ItemControlView(widget)
    {
        FieldHooks hooks;
        hooks.methodsType.clear(); // no methods
        hooks.key = [this](const QString &key) { return onKey(key); };
        hooks.textChanged = [this](const QString &) {
            // Typing again undoes an Escape, so the list may reopen.
            m_dismissed = false;
            refresh();
        };
        hooks.focusChanged = [this](bool) { refresh(); };
        m_field = createMaterialField(widget, std::move(hooks));
        m_item->setChild(m_field->item());
        // The relay is owned by m_item, and the popup's "choose" reaches choose with a row index.
        m_relay = new EventRelay(
            [this](const QString &name, const QVariant &data) {
                if (name == QLatin1String("choose"))
                    choose(data.toInt());
            },
            m_item);
        m_popup = context()->createVisual(QStringLiteral("OptionsPopup"), m_field->item(),
                                          {{"relay", QVariant::fromValue<QObject *>(m_relay)}});
    }
    ~AutoCompleteControl() override
    {
        // The popup is deleted before the field under whose item it was made.
        delete m_popup;
        m_field.reset();
    }

    void build() override
    {
        const Control &c = *control();
        VORN_DEBUG(QStringLiteral("AutoComplete build: %1").arg(c.id()));
        m_field->build();
        m_suggestions = input::parseSuggestions(c.get("suggestions"));
        const ColorScheme &s = theme().scheme;
        QFont font;
        if (!theme().fontFamily.isEmpty())
            font.setFamily(theme().fontFamily);
        font.setPixelSize(16);
        // The list is at most 200 high unless suggestions_max_height says otherwise.
        m_popup->setProperty("maxHeight", c.getDouble("suggestions_max_height", 200));
        m_popup->setProperty("surfaceColor", s.surfaceContainer);
        m_popup->setProperty("textColor", s.onSurface);
        m_popup->setProperty("highlightColor", s.secondaryContainer);
        m_popup->setProperty("font", font);
        refresh();
    }

private:
    void refresh()
    {
        QQuickItem *text = fieldTextItem(m_field.get());
        const QString typed = text ? text->property("text").toString() : QString();
        // m_options holds indexes into m_suggestions: if suggestions 0 and 3 match, it is {0,3},
        // and popup rows 0 and 1 map back to them.
        m_options = input::matchingOptions(m_suggestions, typed);
        QStringList labels;
        for (int i : m_options)
            labels.append(m_suggestions[i].value);
        m_popup->setProperty("options", labels);
        // Keeps the highlight in range when the list shrinks: 4 with two options becomes 1, and
        // with none it becomes 0.
        m_highlighted = std::clamp(m_highlighted, 0, std::max(0, int(m_options.size()) - 1));
        m_popup->setProperty("highlighted", m_highlighted);
        // Open only with options, not dismissed, and the text item focused.
        const bool open = !m_options.isEmpty() && !m_dismissed && text && text->hasActiveFocus();
        QMetaObject::invokeMethod(m_popup, open ? "open" : "close");
        setFieldNavigationKeys(m_field.get(), open);
    }

    bool onKey(const QString &key)
    {
        const bool open = m_popup->property("opened").toBool();
        // Submit is always used up; with an open list it chooses the highlighted row.
        if (key == QLatin1String("submit")) {
            if (open && !m_options.isEmpty())
                choose(m_highlighted);
            return true; // the autocomplete sends no "submit"
        }
        // With no list showing, the key goes back to the field.
        if (!open || m_options.isEmpty())
            return false;
        // The highlight wraps: with 3 options, Down from 2 gives 0, and Up from 0 gives (0+3−1)%3
        // = 2.
        if (key == QLatin1String("down"))
            m_highlighted = (m_highlighted + 1) % int(m_options.size());
        else if (key == QLatin1String("up"))
            m_highlighted = (m_highlighted + int(m_options.size()) - 1) % int(m_options.size());
        else if (key == QLatin1String("escape"))
            m_dismissed = true;
        // Every key that gets here is used up, including ones not handled above.
        refresh();
        return true;
    }

    void choose(int row)
    {
        // Rows outside the current options are ignored.
        if (row < 0 || row >= m_options.size())
            return;
        const int index = m_options[row];
        const input::Suggestion chosen = m_suggestions[index];
        // The field takes the chosen value (a change like any other), then the choice is told.
        replaceFieldText(m_field.get(), chosen.value);
        // Set after the replacement, whose textChanged clears m_dismissed, so the list stays
        // closed after a choice.
        m_dismissed = true;
        m_highlighted = 0;
        refresh();
        Control &c = *control();
        // The stored index is the suggestion's place in the full list, not its row in the popup.
        c.updateProperties(ValueMap{{"_selected_index", index}}, true, false);
        c.triggerEvent(QStringLiteral("select"),
                       Value(ValueMap{{"index", index}, {"selection", chosen.toMap()}}));
    }

    std::unique_ptr<ControlView> m_field;
    EventRelay *m_relay;
    QQuickItem *m_popup;
    QList<input::Suggestion> m_suggestions;
    QList<int> m_options;
    int m_highlighted = 0;
    bool m_dismissed = false;
};

} // namespace

std::unique_ptr<ControlView> createAutoCompleteControl(ControlWidget *widget)
{
    return std::make_unique<AutoCompleteControl>(widget);
}
