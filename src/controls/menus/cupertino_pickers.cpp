// The iOS-style wheel pickers: "CupertinoPicker" (a wheel of any controls), "CupertinoDatePicker"
// (wheels of a date, a time or both, in the picker's locale) and "CupertinoTimerPicker" (hours,
// minutes and seconds of a duration). Each wheel is a WheelColumn with a WheelInput look over it;
// one band marks the middle row across all wheels.

#include "controls/menus/menus_support.h"
#include "controls/menus/menus_controls.h"
#include "controls/menus/wheel_column.h"
#include "controls/page/page_support.h"
#include "controls/toggles/toggle_support.h"
#include "framework/accessibility.h"
#include "framework/control_widget.h"
#include "framework/event_relay.h"
#include "framework/spoken_text.h"
#include "framework/ui_props.h"
#include "models/diagnostics.h"
#include "models/errors.h"
#include "props/colors.h"
#include "props/time.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPointer>

namespace {

// The wheels side by side over a background, the band across their middle row, and an optional
// overlay item in the band's place. Wheels share the width by their natural widths; extra room
// goes to them evenly.
class PickerRow : public LayoutItem {
public:
    // The wheels from left to right. Index i here matches inputs[i] and the index passed to
    // settled(i, row).
    QList<WheelColumn *> wheels;
    QList<QQuickItem *> inputs; // one per wheel, laid over it
    QQuickItem *background = nullptr;
    QQuickItem *band = nullptr;
    // When set, the overlay is laid out exactly in the band's rectangle.
    LayoutItem *overlay = nullptr;
    // The row height of the wheels, which is also the band's height.
    qreal extent = 32;
    // Passed to place() with the wheels' used width and the row's width. When fill is on and the
    // row is at least the natural sum wide, the two widths are equal.
    LayoutAlignment alignment{0, 0};
    bool fill = true; // wheels take the whole width (else they keep theirs, placed by alignment)

protected:
    // Measures each wheel at the row's height with unbounded width, then shares the width. For
    // example, wheels of natural width 80 and 60 in a 200-wide row with fill give extra 30, so the
    // widths are 110 and 90.
    QSizeF performLayout(const LayoutConstraints &c) override
    {
        const int n = int(wheels.size());
        QList<qreal> natural;
        qreal sum = 0;
        // The row asks for 216 pixels of height and takes what the constraints allow. Every wheel
        // gets exactly that height.
        const qreal h = c.constrainHeight(216);
        for (WheelColumn *w : std::as_const(wheels)) {
            const qreal nw = w->layout({0, LayoutConstraints::kInfinity, h, h}).width();
            natural.append(nw);
            sum += nw;
        }
        const qreal width = c.constrainWidth(sum);
        // Extra room is never negative, and n > 0 avoids dividing by zero with no wheels. If the
        // row is narrower than the sum, the wheels keep their natural widths and used exceeds
        // width.
        const qreal extra = fill && n > 0 ? std::max<qreal>(0, width - sum) / n : 0;
        const qreal used = sum + extra * n;
        const QPointF origin = alignment.place({used, h}, {width, h});
        qreal x = origin.x();
        for (int i = 0; i < n; ++i) {
            const qreal w = natural[i] + extra;
            wheels[i]->layout({w, w, h, h});
            wheels[i]->setPosition({x, 0});
            // value() yields null past the end of inputs, so a wheel without an input is still
            // laid out.
            if (QQuickItem *input = inputs.value(i)) {
                input->setPosition({x, 0});
                input->setSize({w, h});
            }
            x += w;
        }
        // The band is inset 9 on each side and centred vertically. For h 216 and extent 32, y is
        // 92; for a width of 200, the band is 182 wide.
        const QRectF bandRect(9, (h - extent) / 2, std::max<qreal>(0, width - 18), extent);
        if (background) {
            background->setPosition({0, 0});
            background->setSize({width, h});
        }
        if (band) {
            band->setPosition(bandRect.topLeft());
            band->setSize(bandRect.size());
        }
        if (overlay) {
            // The overlay is forced to the band's exact size, whatever its own preference.
            overlay->layout({bandRect.width(), bandRect.width(), bandRect.height(), bandRect.height()});
            overlay->setPosition(bandRect.topLeft());
        }
        return {width, h};
    }
};

// What the three pickers share: the row, one input look per wheel, the band and the background.
class PickerView : public ItemControlView<PickerRow> {
public:
    // Background and band are both "WheelBand" visuals; only the band gets radius 8. The z order
    // is background -2, wheels at the default, band 1, inputs 2 (set in setWheelCount), so the
    // inputs get events above the band.
    explicit PickerView(ControlWidget *widget) : ItemControlView(widget)
    {
        m_item->background = context()->createVisual(QStringLiteral("WheelBand"), m_item);
        m_item->background->setZ(-2);
        m_item->band = context()->createVisual(QStringLiteral("WheelBand"), m_item, {{"radius", 8}});
        m_item->band->setZ(1);
    }

protected:
    // Makes (or keeps) n wheels with their inputs; settled(i, row) hears each wheel.
    void setWheelCount(int n)
    {
        // Grows by appending. Wheels are only ever removed from the end, so the index i captured
        // for each wheel stays its position.
        while (int(m_item->wheels.size()) < n) {
            const int i = int(m_item->wheels.size());
            auto *wheel = new WheelColumn(m_item);
            // The index is captured by value, so each wheel reports itself to settled() with a
            // fixed index.
            wheel->onSettled = [this, i](int row) { settled(i, row); };
            QQuickItem *input = context()->createVisual(QStringLiteral("WheelInput"), m_item);
            // Turns the input look's named events into wheel moves. "wheel" maps positive data to
            // one step back and negative data to one step forward; zero does not move.
            auto *relay = new EventRelay([wheel, input](const QString &name, const QVariant &data) {
                if (name == QLatin1String("drag"))
                    wheel->dragBy(data.toReal());
                else if (name == QLatin1String("release"))
                    wheel->release(data.toReal());
                else if (name == QLatin1String("wheel"))
                    wheel->step(data.toInt() > 0 ? -1 : data.toInt() < 0 ? 1 : 0);
                else if (name == QLatin1String("step"))
                    wheel->step(data.toInt());
                else if (name == QLatin1String("tap"))
                    wheel->tapAt(data.toReal());
                else if (name == QLatin1String("hold"))
                    wheel->hold();
                else if (name == QLatin1String("set")) {
                    // An assistive tool wrote the value: the wheel turns there; the value shown
                    // stays the row in the middle until it settles.
                    wheel->animateTo(std::clamp(int(std::lround(data.toReal())), 0, std::max(0, wheel->count() - 1)));
                    input->setProperty("value", input->property("committed"));
                }
            }, wheel);
            // The input look reaches the relay through its "relay" property.
            input->setProperty("relay", QVariant::fromValue<QObject *>(relay));
            input->setZ(2);
            // No per-row text function here; CupertinoPicker installs its own in build().
            wheel->setSemantics(input, nullptr);
            // The assistive increase and decrease actions step the wheel by one row.
            accessibility::setActions(input, {.increase = [wheel] { wheel->step(1); },
                                              .decrease = [wheel] { wheel->step(-1); }});
            m_item->wheels.append(wheel);
            m_item->inputs.append(input);
        }
        // Shrinks from the end, deleting each input before its wheel so that both lists stay the
        // same length.
        while (int(m_item->wheels.size()) > n) {
            delete m_item->inputs.takeLast();
            delete m_item->wheels.takeLast();
        }
        m_item->markNeedsLayout();
    }
    // Returns null for an index out of range, through QList::value.
    WheelColumn *wheel(int i) const { return m_item->wheels.value(i); }

    // The shared look: background, band, the extent, the inputs' state.
    void buildFrame(const Control &c, qreal extent, std::optional<QColor> bandColor)
    {
        const bool dark = theme().brightness == Brightness::Dark;
        const ColorScheme &s = theme().scheme;
        m_item->background->setProperty("color", ui::color(c.get("bgcolor"), &s).value_or(QColor(Qt::transparent)));
        m_item->band->setProperty("color", bandColor.value_or(menus::systemColor("tertiarysystemfill", dark)));
        m_item->band->setVisible(bandColor.has_value() || !m_item->overlay);
        m_item->extent = extent;
        for (QQuickItem *input : std::as_const(m_item->inputs)) {
            input->setProperty("rowHeight", extent);
            input->setProperty("ringColor", toggles::systemBlue(dark));
            // A disabled control makes every input non-interactive; the wheels themselves are not
            // touched here.
            input->setProperty("interactive", !c.disabled());
        }
        m_item->markNeedsLayout();
    }

    // A wheel is a spin box for assistive tools: its name, the text of its value, and the row in
    // the middle as the value (increase and decrease step it).
    void describeWheel(int i, const QString &name, const QString &value)
    {
        QQuickItem *input = m_item->inputs.value(i);
        if (!input)
            return;
        accessibility::describe(input, {.role = QAccessible::SpinBox, .name = name, .description = value});
        const WheelColumn *w = wheel(i);
        input->setProperty("maximumValue", std::max(0, w->count() - 1));
        input->setProperty("committed", w->selected());
        input->setProperty("value", w->selected());
    }

    // The text look of the date and timer wheels.
    WheelColumn::Texts texts(int count, std::function<QString(int)> text, qreal naturalWidth) const
    {
        const bool dark = theme().brightness == Brightness::Dark;
        WheelColumn::Texts t;
        t.count = count;
        t.text = std::move(text);
        QFont font;
        if (!theme().fontFamily.isEmpty())
            font.setFamily(theme().fontFamily);
        font.setPixelSize(21);
        t.font = font;
        t.color = dark ? QColor(Qt::white) : QColor(Qt::black);
        t.disabledColor = menus::systemColor("tertiarylabel", dark);
        t.naturalWidth = naturalWidth;
        return t;
    }
    // The widest sample's advance, rounded up, plus 24 of padding. For example, 37.2 becomes 38 +
    // 24 = 62.
    static qreal widest(const QFont &font, const QStringList &samples)
    {
        const QFontMetricsF m(font);
        qreal w = 0;
        for (const QString &s : samples)
            w = std::max(w, m.horizontalAdvance(s));
        return std::ceil(w) + 24;
    }

    // Called by each wheel's onSettled with the wheel's index and the row it came to rest on.
    virtual void settled(int wheel, int row) = 0;
};

// ---- CupertinoPicker -----------------------------------------------------------------------------

class CupertinoPickerControl : public PickerView {
public:
    using PickerView::PickerView;

    // One wheel whose rows are the built child controls. Extent is at least 1, and diameter ratio
    // and squeeze are at least 0.01. Magnification applies only when use_magnifier is set, else it
    // stays 1.
    void build() override
    {
        const Control &c = *control();
        VORN_DEBUG(QStringLiteral("CupertinoPicker build: %1").arg(c.id()));
        setWheelCount(1);
        WheelColumn::Params p;
        p.extent = std::max(1.0, c.getDouble("item_extent", 32));
        p.diameterRatio = std::max(0.01, c.getDouble("diameter_ratio", 1.07));
        p.magnification = c.getBool("use_magnifier") ? c.getDouble("magnification", 1.0) : 1.0;
        p.squeeze = std::max(0.01, c.getDouble("squeeze", 1.45));
        p.offAxisFraction = c.getDouble("off_axis_fraction", 0);
        p.looping = c.getBool("looping");
        WheelColumn *w = wheel(0);
        w->setParams(p);
        QList<LayoutItem *> items;
        m_rows.clear();
        // Each child widget becomes one row. m_rows keeps QPointer, so a deleted child reads as
        // null and its row's spoken text is empty.
        for (ControlWidget *kid : buildWidgets("controls")) {
            items.append(kid);
            m_rows.append(kid);
        }
        w->setSemantics(m_item->inputs.value(0), [this](int row) {
            const ControlWidget *kid = m_rows.value(row);
            return kid && kid->control() ? accessibility::spokenText(*kid->control()) : QString();
        });
        w->setItems(items);
        if (!m_started) {
            // The wheel starts at "selected_index"; later values do not move it.
            m_started = true;
            w->jumpTo(int(c.getInt("selected_index", 0)));
        }
        m_item->overlay = buildWidget("selection_overlay");
        const bool dark = theme().brightness == Brightness::Dark;
        const auto bandColor = ui::color(c.get("default_selection_overlay_bgcolor"), &theme().scheme);
        // With an overlay, the band colour is nullopt, so buildFrame hides the band. Otherwise it
        // uses default_selection_overlay_bgcolor, falling back to the tertiarysystemfill system
        // colour.
        buildFrame(c, p.extent, m_item->overlay ? std::nullopt : std::optional(bandColor.value_or(menus::systemColor("tertiarysystemfill", dark))));
        // Same z as the band, so the overlay stays below the inputs at 2.
        if (m_item->overlay)
            m_item->overlay->setZ(1);
        // Rows are spoken 1-based; row 0 of 5 wheels reads "item 1 of 5".
        describeWheel(0, QStringLiteral("Picker"), QStringLiteral("item %1 of %2").arg(w->selected() + 1).arg(w->count()));
    }

private:
    // Writes the settled row back as selected_index, then sends "change" with the same row.
    void settled(int, int row) override
    {
        const ControlPtr c = control();
        c->updateProperties(ValueMap{{"selected_index", row}}, true, false);
        c->triggerEvent(QStringLiteral("change"), Value(row));
        describeWheel(0, QStringLiteral("Picker"), QStringLiteral("item %1 of %2").arg(row + 1).arg(wheel(0)->count()));
    }

    bool m_started = false;
    QList<QPointer<ControlWidget>> m_rows;
};

// ---- CupertinoTimerPicker ------------------------------------------------------------------------

class CupertinoTimerPickerControl : public PickerView {
public:
    using PickerView::PickerView;

    // Mode "ms" drops the hour wheel, "hm" drops the seconds wheel, and any other mode keeps all
    // three. Intervals are at least 1 and must divide 60: 15 gives 4 minute rows, while 7 throws.
    void build() override
    {
        const Control &c = *control();
        VORN_DEBUG(QStringLiteral("CupertinoTimerPicker build: %1").arg(c.id()));
        const QString mode = c.getString("mode", QStringLiteral("hms")).toLower();
        m_hours = mode != QLatin1String("ms");
        m_seconds = mode != QLatin1String("hm");
        m_minuteStep = int(std::max<qint64>(1, c.getInt("minute_interval", 1)));
        m_secondStep = int(std::max<qint64>(1, c.getInt("second_interval", 1)));
        if (60 % m_minuteStep || 60 % m_secondStep)
            throw VornError(QStringLiteral("CupertinoTimerPicker: the minute and second intervals must divide 60"));
        const qreal extent = std::max(1.0, c.getDouble("item_extent", 32));
        const qint64 seconds = currentSeconds(c);
        // Two or three wheels: the minute wheel is always present.
        const int n = (m_hours ? 1 : 0) + 1 + (m_seconds ? 1 : 0);
        setWheelCount(n);
        int i = 0;
        // All timer wheels loop.
        const WheelColumn::Params p{.extent = extent, .looping = true};
        // Each call takes the next wheel, so the order is hours, minutes, seconds. A wheel jumps
        // only when the value differs from the one last shown, so a backend echo of the value a
        // wheel produced does not move it again.
        auto setup = [&](int count, std::function<QString(int)> text, const QString &sample, int row) {
            WheelColumn *w = wheel(i++);
            w->setParams(p);
            WheelColumn::Texts t = texts(count, std::move(text), 0);
            t.naturalWidth = widest(t.font, {sample});
            w->setTexts(context(), t);
            if (seconds != m_shown)
                w->jumpTo(row);
        };
        if (m_hours)
            setup(24, [](int r) { return r == 1 ? QStringLiteral("1 hour") : QStringLiteral("%1 hours").arg(r); },
                  QStringLiteral("23 hours"), int(seconds / 3600 % 24));
        // The row is the minute divided by the step, rounded down; 7 minutes with step 5 lands on
        // row 1, shown as "5 min".
        setup(60 / m_minuteStep, [this](int r) { return QStringLiteral("%1 min").arg(r * m_minuteStep); },
              QStringLiteral("59 min"), int(seconds / 60 % 60) / m_minuteStep);
        if (m_seconds)
            setup(60 / m_secondStep, [this](int r) { return QStringLiteral("%1 sec").arg(r * m_secondStep); },
                  QStringLiteral("59 sec"), int(seconds % 60) / m_secondStep);
        m_shown = seconds;
        if (const auto a = ui::alignment(c.get("alignment")))
            m_item->alignment = *a;
        else
            m_item->alignment = {0, 0};
        // Timer wheels keep their natural widths, and the alignment places them in the row.
        m_item->fill = false;
        buildFrame(c, extent, std::nullopt);
        describeWheels(seconds);
    }

private:
    // Speaks the parts of the given seconds as they are, not rounded to the steps.
    void describeWheels(qint64 seconds)
    {
        int i = 0;
        if (m_hours)
            describeWheel(i++, QStringLiteral("Hours"), QString::number(seconds / 3600 % 24));
        describeWheel(i++, QStringLiteral("Minutes"), QString::number(seconds / 60 % 60));
        if (m_seconds)
            describeWheel(i, QStringLiteral("Seconds"), QString::number(seconds % 60));
    }

    // The value in whole seconds: a number is seconds, else a duration.
    static qint64 currentSeconds(const Control &c)
    {
        const Value v = c.get("value");
        if (v.isNil())
            return 0;
        const auto d = parseDuration(v, std::nullopt, DurationUnit::Seconds);
        return std::max<qint64>(0, d ? d->microseconds / 1000000 : 0);
    }

    // Rebuilds the total from every wheel, whichever one moved. Hours 1, minute row 6 with step 5
    // and seconds row 0 give 3600 + 1800 = 5400. Nothing is sent when the total equals the one
    // last shown.
    void settled(int, int) override
    {
        int i = 0;
        const qint64 h = m_hours ? wheel(i++)->selected() : 0;
        const qint64 m = qint64(wheel(i++)->selected()) * m_minuteStep;
        const qint64 s = m_seconds ? qint64(wheel(i)->selected()) * m_secondStep : 0;
        const qint64 total = h * 3600 + m * 60 + s;
        if (total == m_shown)
            return;
        m_shown = total;
        describeWheels(total);
        const ControlPtr c = control();
        // Whole seconds when the backend gave a number, else a duration.
        const Value data = c->get("value").isInt() ? Value(total) : Value(Duration::fromSeconds(total));
        c->updateProperties(ValueMap{{"value", data}}, true, false);
        c->triggerEvent(QStringLiteral("change"), data);
    }

    bool m_hours = true, m_seconds = true;
    int m_minuteStep = 1, m_secondStep = 1;
    qint64 m_shown = -1;
};

// ---- CupertinoDatePicker -------------------------------------------------------------------------

class CupertinoDatePickerControl : public PickerView {
public:
    using PickerView::PickerView;

    // Any std::exception thrown while reading the properties is rethrown as a VornError with a
    // "CupertinoDatePicker Error: " prefix. No wheels are built in that case.
    void build() override
    {
        const Control &c = *control();
        VORN_DEBUG(QStringLiteral("CupertinoDatePicker build: %1").arg(c.id()));
        try {
            read(c);
        } catch (const std::exception &e) {
            throw VornError(QStringLiteral("CupertinoDatePicker Error: ") + QString::fromUtf8(e.what()));
        }
        buildWheels();
        buildFrame(c, m_extent, std::nullopt);
    }

private:
    // The enumerator order must match the names array in describeAll(), which is indexed by
    // int(kind).
    enum class Kind { Day, Month, Year, Hour, Minute, AmPm, Date };

    // The mode is lowercased, so the default "dateAndTime" becomes "dateandtime". buildWheels()
    // checks only "date", "monthyear" and "time"; any other mode gives a date and time picker.
    void read(const Control &c)
    {
        const QString mode = c.getString("date_picker_mode", QStringLiteral("dateAndTime")).toLower();
        m_mode = mode;
        m_first = getDateTime(c, "first_date");
        m_last = getDateTime(c, "last_date");
        m_minYear = int(c.getInt("minimum_year", 1));
        m_maxYear = c.getOptionalInt("maximum_year");
        m_minuteStep = int(c.getInt("minute_interval", 1));
        // Zero, negative values and non-divisors such as 7 are rejected.
        if (m_minuteStep <= 0 || 60 % m_minuteStep)
            throw VornError(QStringLiteral("minute interval is not a positive integer factor of 60"));
        m_use24h = c.getBool("use_24h_format");
        m_dayOfWeek = c.getBool("show_day_of_week");
        m_extent = std::max(1.0, c.getDouble("item_extent", 32));
        // Starts from English (United States); a locale property replaces it only when it parses.
        m_locale = QLocale(QLocale::English, QLocale::UnitedStates);
        if (const Value l = c.get("locale"); !l.isNil())
            if (const auto locale = parseLocale(l))
                m_locale = *locale;
        // Only the four orders listed are accepted; any other value, such as "myd", falls back to
        // the locale's order.
        const QString order = c.getString("date_order").toLower();
        m_order = order == QLatin1String("dmy") || order == QLatin1String("mdy") || order == QLatin1String("ymd")
                          || order == QLatin1String("ydm")
                      ? order
                      : defaultOrder();
        // A value is checked and jumped to only when it differs from the last one written or
        // accepted. The wheels' own value, echoed back by the backend, therefore neither jumps nor
        // is rechecked.
        const std::optional<QDateTime> value = getDateTime(c, "value");
        if (value && *value != m_written) {
            // A value from the backend (or the first one): checked, then shown.
            m_value = *value;
            m_written = *value;
            if (m_first && m_value < *m_first)
                throw VornError(QStringLiteral("initial date is before minimum date"));
            if (m_last && m_value > *m_last)
                throw VornError(QStringLiteral("initial date is after maximum date"));
            if (m_value.date().year() < m_minYear)
                throw VornError(QStringLiteral("initial year is not greater than minimum year"));
            if (m_maxYear && m_value.date().year() > *m_maxYear)
                throw VornError(QStringLiteral("initial year is not smaller than maximum year"));
            // The minute must be a multiple of the step, for example 30 with step 15.
            if (m_value.time().minute() % m_minuteStep)
                throw VornError(QStringLiteral("initial minute is not divisible by minute interval"));
            m_jump = true;
        } else if (!m_value.isValid()) {
            QDateTime now = QDateTime::currentDateTime();
            now.setTime(QTime(now.time().hour(), now.time().minute() / m_minuteStep * m_minuteStep));
            m_value = m_written = now;
            m_jump = true;
        }
    }

    // Sorts the first positions of d, m and y in the locale's short date format. "M/d/yy"
    // lowercases to m at 0, d at 2 and y at 4, giving "mdy". If any letter is missing, the result
    // is "mdy".
    QString defaultOrder() const
    {
        // The order of the locale's short date format.
        const QString f = m_locale.dateFormat(QLocale::ShortFormat).toLower();
        const qsizetype d = f.indexOf(u'd'), m = f.indexOf(u'm'), y = f.indexOf(u'y');
        QList<std::pair<qsizetype, QChar>> parts{{d, u'd'}, {m, u'm'}, {y, u'y'}};
        std::sort(parts.begin(), parts.end());
        QString out;
        for (const auto &p : parts)
            out.append(p.second);
        return out.size() == 3 && d >= 0 && m >= 0 && y >= 0 ? out : QStringLiteral("mdy");
    }

    // The last year is maximum_year, else last_date's year, else 9999. The first year is the
    // larger of minimum_year and first_date's year.
    int yearEnd() const { return m_maxYear ? int(*m_maxYear) : m_last ? m_last->date().year() : 9999; }
    int yearStart() const { return std::max(m_minYear, m_first ? m_first->date().year() : m_minYear); }

    // Date and month-year modes add wheels in m_order, with month-year skipping the day. Other
    // modes show one Date wheel (except in "time" mode), then hour and minute, plus AM/PM in
    // 12-hour form.
    void buildWheels()
    {
        m_kinds.clear();
        if (m_mode == QLatin1String("date") || m_mode == QLatin1String("monthyear")) {
            for (const QChar ch : m_order) {
                if (ch == u'd' && m_mode == QLatin1String("date"))
                    m_kinds.append(Kind::Day);
                else if (ch == u'm')
                    m_kinds.append(Kind::Month);
                else if (ch == u'y')
                    m_kinds.append(Kind::Year);
            }
        } else {
            if (m_mode != QLatin1String("time"))
                m_kinds.append(Kind::Date);
            m_kinds << Kind::Hour << Kind::Minute;
            if (!m_use24h)
                m_kinds.append(Kind::AmPm);
        }
        setWheelCount(int(m_kinds.size()));
        const QDate date = m_value.date();
        // The Date wheel spans 3650 days either side of the value, cut to first_date and
        // last_date. m_dateStart is the day of row 0.
        m_dateStart = date.addDays(-3650);
        if (m_first && m_first->date() > m_dateStart)
            m_dateStart = m_first->date();
        QDate dateEnd = date.addDays(3650);
        if (m_last && m_last->date() < dateEnd)
            dateEnd = m_last->date();
        for (int i = 0; i < int(m_kinds.size()); ++i) {
            WheelColumn *w = wheel(i);
            WheelColumn::Params p{.extent = m_extent};
            WheelColumn::Texts t;
            int row = 0;
            switch (m_kinds[i]) {
            case Kind::Day:
                p.looping = true;
                // The day wheel always has 31 rows. When show_day_of_week is set, each row's day
                // name comes from the year and month wheels as they stand.
                t = texts(31, [this](int r) {
                    if (!m_dayOfWeek)
                        return QString::number(r + 1);
                    const QDate d(selectedYear(), selectedMonth(), r + 1);
                    return d.isValid() ? m_locale.dayName(d.dayOfWeek(), QLocale::ShortFormat) + u' ' + QString::number(r + 1)
                                       : QString::number(r + 1);
                }, 0);
                // Days past the month's end are disabled; for February in a common year, rows 28
                // to 30 are disabled.
                t.enabled = [this](int r) { return r + 1 <= QDate(selectedYear(), selectedMonth(), 1).daysInMonth(); };
                t.naturalWidth = widest(t.font, {m_dayOfWeek ? QStringLiteral("Wed 28") : QStringLiteral("28")});
                row = date.day() - 1;
                break;
            case Kind::Month: {
                p.looping = true;
                QStringList names;
                for (int m = 1; m <= 12; ++m)
                    names.append(m_locale.standaloneMonthName(m, QLocale::LongFormat));
                t = texts(12, [names](int r) { return names.value(r); }, 0);
                // A month is enabled when any of its days falls between first_date and last_date.
                t.enabled = [this](int r) { return monthAllowed(selectedYear(), r + 1); };
                t.naturalWidth = widest(t.font, names);
                row = date.month() - 1;
                break;
            }
            case Kind::Year:
                // At least one row, with row r being year yearStart() + r.
                t = texts(std::max(1, yearEnd() - yearStart() + 1),
                          [this](int r) { return m_locale.toString(yearStart() + r).remove(m_locale.groupSeparator()); }, 0);
                t.naturalWidth = widest(t.font, {QStringLiteral("2026")});
                row = date.year() - yearStart();
                break;
            case Kind::Date: {
                const int count = std::max<qint64>(1, m_dateStart.daysTo(dateEnd) + 1);
                t = texts(count, [this](int r) {
                    const QDate d = m_dateStart.addDays(r);
                    // The row for the current date reads "Today" instead of the formatted date.
                    if (d == QDate::currentDate())
                        return QStringLiteral("Today");
                    return m_locale.toString(d, QStringLiteral("ddd MMM d"));
                }, 0);
                t.naturalWidth = widest(t.font, {QStringLiteral("Wed Sep 28")});
                t.alignment = Qt::AlignRight;
                row = int(m_dateStart.daysTo(date));
                break;
            }
            case Kind::Hour:
                p.looping = true;
                // In 12-hour form, row 0 shows 12.
                t = texts(m_use24h ? 24 : 12, [this](int r) {
                    return m_use24h ? QString::number(r) : QString::number(r == 0 ? 12 : r);
                }, 0);
                t.naturalWidth = widest(t.font, {QStringLiteral("23")});
                // 15:00 in 12-hour form is hour row 3 with AM/PM row 1.
                row = m_use24h ? m_value.time().hour() : m_value.time().hour() % 12;
                break;
            case Kind::Minute:
                p.looping = true;
                // Minute rows are zero-padded; step 15 gives "00", "15", "30" and "45".
                t = texts(60 / m_minuteStep, [this](int r) {
                    return QStringLiteral("%1").arg(r * m_minuteStep, 2, 10, QLatin1Char('0'));
                }, 0);
                t.naturalWidth = widest(t.font, {QStringLiteral("59")});
                row = m_value.time().minute() / m_minuteStep;
                break;
            case Kind::AmPm:
                t = texts(2, [this](int r) { return r == 0 ? m_locale.amText() : m_locale.pmText(); }, 0);
                t.naturalWidth = widest(t.font, {m_locale.amText(), m_locale.pmText()});
                row = m_value.time().hour() >= 12 ? 1 : 0;
                break;
            }
            w->setParams(p);
            w->setTexts(context(), t);
            // Jumps only after a new or first value. m_jump is then cleared, so a later build
            // leaves the wheels where the user turned them.
            if (m_jump)
                w->jumpTo(row);
        }
        m_jump = false;
        describeAll();
    }

    int indexOf(Kind kind) const { return int(m_kinds.indexOf(kind)); }
    // Without a year wheel, the year of m_value is used.
    int selectedYear() const
    {
        const int i = indexOf(Kind::Year);
        return i >= 0 ? yearStart() + wheel(i)->selected() : m_value.date().year();
    }
    int selectedMonth() const
    {
        const int i = indexOf(Kind::Month);
        return i >= 0 ? wheel(i)->selected() + 1 : m_value.date().month();
    }
    // A month is allowed when its last day is not before first_date and its first day is not after
    // last_date.
    bool monthAllowed(int year, int month) const
    {
        const QDate startOfMonth(year, month, 1);
        if (m_first && QDate(year, month, startOfMonth.daysInMonth()) < m_first->date())
            return false;
        return !(m_last && startOfMonth > m_last->date());
    }

    // The date-time the wheels show now.
    QDateTime composed() const
    {
        QDate date = m_value.date();
        QTime time = m_value.time();
        if (const int i = indexOf(Kind::Date); i >= 0)
            date = m_dateStart.addDays(wheel(i)->selected());
        if (indexOf(Kind::Year) >= 0 || indexOf(Kind::Month) >= 0 || indexOf(Kind::Day) >= 0) {
            const int year = selectedYear(), month = selectedMonth();
            const int dayIndex = indexOf(Kind::Day);
            int day = dayIndex >= 0 ? wheel(dayIndex)->selected() + 1 : (m_mode == QLatin1String("monthyear") ? 1 : date.day());
            day = std::min(day, QDate(year, month, 1).daysInMonth());
            date = QDate(year, month, day);
        }
        if (const int h = indexOf(Kind::Hour); h >= 0) {
            int hour = wheel(h)->selected();
            if (!m_use24h) {
                const int ampm = indexOf(Kind::AmPm);
                // hour % 12, plus 12 when AM/PM is on row 1; row 0 with PM gives 12.
                hour = hour % 12 + (ampm >= 0 && wheel(ampm)->selected() == 1 ? 12 : 0);
            }
            const int minute = wheel(indexOf(Kind::Minute))->selected() * m_minuteStep;
            time = QTime(hour, minute, 0);
        }
        return QDateTime(date, time);
    }

    // Clamps the composed value to first_date and last_date. The day wheel is turned to the
    // clamped day, so 31 picked in April animates back to row 29. When clamping changed the value,
    // every wheel is turned to it. "change" is sent only for a value differing from the one shown
    // and the one written.
    void settled(int, int) override
    {
        // The names of the days follow the month and the year.
        if (const int d = indexOf(Kind::Day); d >= 0 && m_dayOfWeek)
            wheel(d)->refreshTexts();
        QDateTime next = composed();
        // Out of bounds or on a day the month lacks: back to the nearest allowed one.
        QDateTime allowed = next;
        if (m_first && allowed < *m_first)
            allowed = *m_first;
        if (m_last && allowed > *m_last)
            allowed = *m_last;
        if (const int d = indexOf(Kind::Day); d >= 0 && wheel(d)->selected() + 1 != allowed.date().day())
            wheel(d)->animateTo(allowed.date().day() - 1);
        if (allowed != next) {
            m_value = allowed;
            m_jump = false;
            moveTo(allowed);
            next = allowed;
        }
        if (next == m_value && next == m_written)
            return;
        m_value = next;
        m_written = next;
        const ControlPtr c = control();
        // Writes the accepted value back and sends "change" with the same date-time.
        c->updateProperties(ValueMap{{"value", next}}, true, false);
        c->triggerEvent(QStringLiteral("change"), next);
        describeAll();
    }

    // Turns every wheel to a date-time (after a bounce from the bounds).
    void moveTo(const QDateTime &v)
    {
        for (int i = 0; i < int(m_kinds.size()); ++i) {
            int row = 0;
            switch (m_kinds[i]) {
            case Kind::Day: row = v.date().day() - 1; break;
            case Kind::Month: row = v.date().month() - 1; break;
            case Kind::Year: row = v.date().year() - yearStart(); break;
            case Kind::Date: row = int(m_dateStart.daysTo(v.date())); break;
            case Kind::Hour: row = m_use24h ? v.time().hour() : v.time().hour() % 12; break;
            case Kind::Minute: row = v.time().minute() / m_minuteStep; break;
            case Kind::AmPm: row = v.time().hour() >= 12 ? 1 : 0; break;
            }
            if (wheel(i)->selected() != row)
                wheel(i)->animateTo(row);
        }
    }

    // Every wheel gets the same description: the whole value in the locale's short format. Only
    // the name differs by kind.
    void describeAll()
    {
        static const char *names[] = {"Day", "Month", "Year", "Hour", "Minute", "AM or PM", "Date"};
        const QString text = m_locale.toString(m_value, QLocale::ShortFormat);
        for (int i = 0; i < int(m_kinds.size()); ++i)
            describeWheel(i, QString::fromLatin1(names[int(m_kinds[i])]), text);
    }

    QString m_mode, m_order;
    std::optional<QDateTime> m_first, m_last;
    int m_minYear = 1;
    std::optional<qint64> m_maxYear;
    int m_minuteStep = 1;
    bool m_use24h = false, m_dayOfWeek = false, m_jump = false;
    qreal m_extent = 32;
    QLocale m_locale;
    QDateTime m_value, m_written;
    QDate m_dateStart;
    QList<Kind> m_kinds;
};

} // namespace

std::unique_ptr<ControlView> createCupertinoPickerControl(ControlWidget *widget)
{
    return std::make_unique<CupertinoPickerControl>(widget);
}

std::unique_ptr<ControlView> createCupertinoDatePickerControl(ControlWidget *widget)
{
    return std::make_unique<CupertinoDatePickerControl>(widget);
}

std::unique_ptr<ControlView> createCupertinoTimerPickerControl(ControlWidget *widget)
{
    return std::make_unique<CupertinoTimerPickerControl>(widget);
}
