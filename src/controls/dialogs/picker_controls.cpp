// The Material 3 date, date range and time pickers: modal dialogs whose body is one look
// (qml/dialogs/DatePickerLook.qml, TimePickerLook.qml) that keeps the choice in progress while it
// is shown. The views read the control when the picker opens, hand the look its bounds, texts and
// colors, and turn the look's answer into the control's properties and events:
//   chosen    → the value ("value", or "start_value" and "end_value") and "open" false in one
//               update, then "change" with the choice and "dismiss" false;
//   cancelled → the previous value and "open" false (a cancelled time picker keeps its value),
//               then "dismiss" true.
// Switching between calendar (or dial) and text entry writes "entry_mode" back and sends
// "entry_mode_change". A picker closes only by the user; "open" false from the backend waits.

#include "controls/dialogs/dialog_support.h"
#include "controls/dialogs/dialogs_controls.h"
#include "controls/page/page_support.h"
#include "framework/control_widget.h"
#include "framework/event_relay.h"
#include "framework/render_context.h"
#include "models/errors.h"
#include "props/enums.h"
#include "props/time.h"

using namespace dialogs;

namespace {

const QDate kFirstDate(1900, 1, 1);
const QDate kLastDate(2050, 1, 1);

QString isoDate(QDate date) { return date.toString(Qt::ISODate); }

// A day the look answered ("2026-03-17") as its local midnight: what a picked date is written
// back as.
QDateTime pickedDay(const QVariant &text) { return QDate::fromString(text.toString(), Qt::ISODate).startOfDay(); }

class PickerView : public ModalDialogView {
public:
    PickerView(ControlWidget *widget, QString lookName) : ModalDialogView(widget), m_lookName(std::move(lookName))
    {
        m_place = new BoxLayout;
        m_place->setParent(widget);
    }
    ~PickerView() override { dropLook(); }

protected:
    // Everything the look starts from; read when the picker opens. Throws for a bad value.
    virtual QVariantMap initialState() const = 0;
    // The look's answer as the properties written back, and as the "change" payload.
    virtual ValueMap resultProperties(const QVariantMap &answer) const = 0;
    virtual Value changePayload(const ValueMap &result) const { return result.value("value"); }
    // The properties a cancel writes back (the previous values).
    virtual ValueMap keptProperties() const { return kept({"value"}); }

    ValueMap kept(std::initializer_list<const char *> keys) const
    {
        ValueMap out;
        for (const char *key : keys)
            if (const Value v = control()->get(key); !v.isNil())
                out.insert(key, v);
        return out;
    }

    void checkContent() override { (void)initialState(); }
    bool closeFromBackend() const override { return false; }
    QList<QByteArray> contentSlots() const override { return {}; }

    ValueMap closingUpdate() const override { return m_result ? *m_result : keptProperties(); }

    void dialogClosed() override
    {
        const std::optional<ValueMap> result = std::exchange(m_result, std::nullopt);
        dropLook();
        const ControlPtr &c = control();
        if (result)
            c->triggerEvent(QStringLiteral("change"), changePayload(*result));
        c->triggerEvent(QStringLiteral("dismiss"), !result);
    }

    // Return or Enter that the look's fields did not take confirms, as OK does.
    void enterPressed() override
    {
        if (m_look)
            QMetaObject::invokeMethod(m_look, "confirm");
    }

    // The picker's locale: "locale" when this system knows it, else the page's (the default).
    QLocale locale() const { return parseLocale(control()->get("locale")).value_or(QLocale()); }

    // What every picker look shows: colors of the theme, the font and the locale, and the texts
    // the control sets (the look has its own for the rest).
    QVariantMap commonState(std::initializer_list<const char *> texts) const
    {
        const ColorScheme &s = theme().scheme;
        QVariantMap colors{{"surface", s.surfaceContainerHigh},
                           {"onSurface", s.onSurface},
                           {"onSurfaceVariant", s.onSurfaceVariant},
                           {"primary", s.primary},
                           {"onPrimary", s.onPrimary},
                           {"primaryContainer", s.primaryContainer},
                           {"onPrimaryContainer", s.onPrimaryContainer},
                           {"onSecondaryContainer", s.onSecondaryContainer},
                           {"outline", s.outline},
                           {"error", s.error}};
        QVariantMap out{{"colors", colors}, {"fontFamily", theme().fontFamily}, {"localeName", locale().name()}};
        const Control &c = *control();
        QVariantMap given;
        for (const char *key : texts)
            if (c.get(key).isString())
                given.insert(QString::fromLatin1(key), c.getString(key));
        out.insert("texts", given);
        return out;
    }

    // Colors of the picker's component theme (plain colors only) over the look's defaults:
    // look key, theme key, default.
    struct ThemedColor {
        const char *lookKey;
        const char *themeKey;
        QColor fallback;
    };
    void applyTheme(QVariantMap &state, const char *component, std::initializer_list<ThemedColor> colors) const
    {
        const ComponentTheme ct = theme().material.component(component);
        QVariantMap map = state.value("colors").toMap();
        for (const ThemedColor &t : colors)
            map.insert(QString::fromLatin1(t.lookKey), ct.get<QColor>(t.themeKey).value_or(t.fallback));
        state.insert("colors", map);
    }

    // An icon of the look: the control's in the property (when one is named), else the Material
    // one by name.
    QVariantMap icon(QByteArrayView property, const char *fallback) const
    {
        std::optional<IconGlyph> g = property.isEmpty() ? std::nullopt : getIconData(*control(), property);
        if (!g)
            g = materialGlyph(fallback);
        return g ? QVariantMap{{"text", g->text()}, {"font", g->fontFamily()}} : QVariantMap{};
    }

    LayoutItem *buildDialog() override
    {
        m_place->setAlignment(LayoutAlignment{0, 0});
        m_place->setPadding(ui::insets(control()->get("inset_padding"), QMarginsF(16, 24, 16, 24)));
        if (!m_look) {
            m_leaf = new VisualLeaf;
            m_leaf->setParent(widget());
            m_relay = new EventRelay([this](const QString &name, const QVariant &data) { onLook(name, data); }, m_leaf);
            QVariantMap props = initialState();
            props.insert("relay", QVariant::fromValue<QObject *>(m_relay));
            m_look = context()->createVisual(m_lookName, m_leaf, props);
            m_leaf->setVisual(m_look);
            m_place->setChild(m_leaf);
            layer()->setPreferredFocus(m_look->property("firstFocus").value<QQuickItem *>());
        }
        return m_place;
    }

private:
    void onLook(const QString &name, const QVariant &data)
    {
        if (!layer() || !layer()->isOpen())
            return;
        if (name == QLatin1String("done")) {
            m_result = resultProperties(data.toMap());
            layer()->close();
        } else if (name == QLatin1String("cancel")) {
            layer()->close();
        } else if (name == QLatin1String("entry_mode")) {
            const QString mode = data.toString();
            control()->updateProperties({{"entry_mode", mode}}, true, false);
            control()->triggerEvent(QStringLiteral("entry_mode_change"), ValueMap{{"entry_mode", mode}});
        }
    }

    void dropLook()
    {
        if (!m_look)
            return;
        m_place->setChild(nullptr);
        m_leaf->deleteLater();
        m_leaf = nullptr;
        m_look = nullptr;
        m_relay = nullptr;
    }

    QString m_lookName;
    BoxLayout *m_place;
    VisualLeaf *m_leaf = nullptr;
    QQuickItem *m_look = nullptr;
    EventRelay *m_relay = nullptr;
    std::optional<ValueMap> m_result;
};

// The calendar bounds of a date picker: "first_date" and "last_date", which must be in order.
std::pair<QDate, QDate> dateBounds(const Control &c)
{
    const QDate first = getDateTime(c, "first_date", kFirstDate.startOfDay())->date();
    const QDate last = getDateTime(c, "last_date", kLastDate.startOfDay())->date();
    if (first > last)
        throw VornError(QStringLiteral("%1: first_date (%2) must not be after last_date (%3)")
                            .arg(c.type(), isoDate(first), isoDate(last)));
    return {first, last};
}

QDate today(const Control &c) { return getDateTime(c, "current_date", QDateTime::currentDateTime())->date(); }

// What the date picker and the range picker share: the bounds, today, the entry mode, the
// switch icons and the colors of the date picker theme (the range picker's own keys for it).
class DateViewBase : public PickerView {
public:
    using PickerView::PickerView;

protected:
    QVariantMap dateState(const std::pair<QDate, QDate> &bounds, bool range,
                          std::initializer_list<const char *> texts) const
    {
        const Control &c = *control();
        QVariantMap state = commonState(texts);
        state.insert({{"range", range},
                      {"firstDate", isoDate(bounds.first)},
                      {"lastDate", isoDate(bounds.second)},
                      {"today", isoDate(today(c))},
                      {"entryMode", QString(enumName(parseDatePickerEntryMode(c.get("entry_mode"))))},
                      {"calendarIcon", icon("switch_to_calendar_icon", "calendar_today")},
                      {"inputIcon", icon("switch_to_input_icon", "edit")},
                      {"previousIcon", icon({}, "chevron_left")},
                      {"nextIcon", icon({}, "chevron_right")}});
        const ColorScheme &s = theme().scheme;
        applyTheme(state, "date_picker_theme",
                   {{"surface", range ? "range_picker_bgcolor" : "bgcolor", s.surfaceContainerHigh},
                    {"divider", "divider_color", s.outlineVariant},
                    {"headerBackground", range ? "range_picker_header_bgcolor" : "header_bgcolor", Qt::transparent},
                    {"headerForeground", range ? "range_picker_header_foreground_color" : "header_foreground_color",
                     s.onSurfaceVariant},
                    {"rangeBand", "range_selection_bgcolor", s.secondaryContainer}});
        return state;
    }
};

class DatePickerControl : public DateViewBase {
public:
    explicit DatePickerControl(ControlWidget *widget) : DateViewBase(widget, QStringLiteral("DatePickerLook")) {}

protected:
    QVariantMap initialState() const override
    {
        const Control &c = *control();
        const auto bounds = dateBounds(c);
        // The initial date is "value", else "current_date", else now, kept within the bounds.
        const QDate initial = getDateTime(c, "value", getDateTime(c, "current_date", QDateTime::currentDateTime()))->date();
        QVariantMap state = dateState(bounds, false, {"help_text", "cancel_text", "confirm_text", "error_format_text",
                                                      "error_invalid_text", "field_hint_text", "field_label_text"});
        state.insert("start", isoDate(std::clamp(initial, bounds.first, bounds.second)));
        state.insert("yearView", parseDatePickerMode(c.get("date_picker_mode")) == DatePickerMode::Year);
        return state;
    }
    ValueMap resultProperties(const QVariantMap &answer) const override
    {
        return {{"value", pickedDay(answer.value("start"))}};
    }
};

// The range picker writes both ends back as date-times, and its "change" carries them in a map
// with the same two keys.
class DateRangePickerControl : public DateViewBase {
public:
    explicit DateRangePickerControl(ControlWidget *widget) : DateViewBase(widget, QStringLiteral("DatePickerLook")) {}

protected:
    QVariantMap initialState() const override
    {
        const Control &c = *control();
        const auto bounds = dateBounds(c);
        const std::optional<QDateTime> fallback = getDateTime(c, "current_date", QDateTime::currentDateTime());
        QDate start = std::clamp(getDateTime(c, "start_value", fallback)->date(), bounds.first, bounds.second);
        QDate end = std::clamp(getDateTime(c, "end_value", fallback)->date(), bounds.first, bounds.second);
        if (end < start)
            std::swap(start, end);
        QVariantMap state = dateState(bounds, true,
                                      {"help_text", "cancel_text", "confirm_text", "save_text", "error_format_text",
                                       "error_invalid_text", "error_invalid_range_text", "field_start_hint_text",
                                       "field_end_hint_text", "field_start_label_text", "field_end_label_text"});
        state.insert("start", isoDate(start));
        state.insert("end", isoDate(end));
        return state;
    }
    ValueMap resultProperties(const QVariantMap &answer) const override
    {
        return {{"start_value", pickedDay(answer.value("start"))}, {"end_value", pickedDay(answer.value("end"))}};
    }
    Value changePayload(const ValueMap &result) const override { return result; }
    ValueMap keptProperties() const override { return kept({"start_value", "end_value"}); }
};

class TimePickerControl : public PickerView {
public:
    explicit TimePickerControl(ControlWidget *widget) : PickerView(widget, QStringLiteral("TimePickerLook")) {}

protected:
    QVariantMap initialState() const override
    {
        const Control &c = *control();
        const QTime now = QTime::currentTime();
        const TimeOfDay initial = *getTimeOfDay(c, TimeOfDay{now.hour(), now.minute()});
        if (initial.hour < 0 || initial.hour > 23 || initial.minute < 0 || initial.minute > 59)
            throw VornError(QStringLiteral("TimePicker: %1:%2 is not a time of day").arg(initial.hour).arg(initial.minute));
        // "h12" and "h24" choose; "system" or nothing follows the locale's time format.
        const QString format = c.getString("hour_format").toLower();
        const bool use24 = format == QLatin1String("h24") ? true
                           : format == QLatin1String("h12")
                               ? false
                               : !locale().timeFormat(QLocale::ShortFormat).contains(QLatin1String("ap"), Qt::CaseInsensitive);
        const std::optional<Orientation> orientation = parseOrientation(c.get("orientation"));
        QVariantMap state = commonState({"help_text", "cancel_text", "confirm_text", "hour_label_text",
                                         "minute_label_text", "error_invalid_text"});
        state.insert({{"hour", initial.hour},
                      {"minute", initial.minute},
                      {"use24", use24},
                      {"orientation", orientation ? QString(enumName(*orientation)) : QString()},
                      {"entryMode", QString(enumName(parseTimePickerEntryMode(c.get("entry_mode"))))},
                      {"dialIcon", icon("switch_to_timer_icon", "schedule")},
                      {"inputIcon", icon("switch_to_input_icon", "keyboard")}});
        const ColorScheme &s = theme().scheme;
        applyTheme(state, "time_picker_theme",
                   {{"surface", "bgcolor", s.surfaceContainerHigh},
                    {"dial", "dial_bgcolor", s.surfaceContainerHighest},
                    {"hand", "dial_hand_color", s.primary},
                    {"dialText", "dial_text_color", s.onSurface},
                    {"hourMinute", "hour_minute_color", s.surfaceContainerHighest},
                    {"hourMinuteSelected", "hour_minute_color", s.primaryContainer},
                    {"hourMinuteText", "hour_minute_text_color", s.onSurface},
                    {"hourMinuteSelectedText", "hour_minute_text_color", s.onPrimaryContainer},
                    {"period", "day_period_color", s.tertiaryContainer},
                    {"periodText", "day_period_text_color", s.onTertiaryContainer},
                    {"modeIcon", "entry_mode_icon_color", s.onSurfaceVariant}});
        return state;
    }
    ValueMap resultProperties(const QVariantMap &answer) const override
    {
        return {{"value", TimeOfDay{answer.value("hour").toInt(), answer.value("minute").toInt()}}};
    }
};

} // namespace

std::unique_ptr<ControlView> createDatePickerControl(ControlWidget *widget)
{
    return std::make_unique<DatePickerControl>(widget);
}

std::unique_ptr<ControlView> createDateRangePickerControl(ControlWidget *widget)
{
    return std::make_unique<DateRangePickerControl>(widget);
}

std::unique_ptr<ControlView> createTimePickerControl(ControlWidget *widget)
{
    return std::make_unique<TimePickerControl>(widget);
}
