// Screen reader announcements: an accessible object of the application window's tree whose
// name is the message, raised as an alert (assertive) or a name change of a status line
// (polite), which is what screen readers on the desktop speak without moving the focus.

#include "extensions/control_families.h"
#include "services/semantics_service/announcements.h"
#include "services/service_support.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QGuiApplication>
#include <QPointer>
#include <QQuickWindow>

using namespace Qt::Literals::StringLiterals;

namespace {

// A function-local static, so the default sink exists on first use. setAnnouncementSink assigns
// through this same reference, so every later announcement goes to the replacement.
AnnouncementSink &sink()
{
    static AnnouncementSink current = [](QAccessibleEvent &event) { QAccessible::updateAccessibility(&event); };
    return current;
}

// A childless accessible interface whose parent is the window's interface, so it sits as a leaf of
// that window's tree. Its role follows the last set call: AlertMessage when assertive, StatusBar
// otherwise.
class Announcement : public QAccessibleObject {
public:
    Announcement(QObject *anchor, QWindow *window) : QAccessibleObject(anchor), m_window(window) {}
    QAccessible::Role role() const override { return m_assertive ? QAccessible::AlertMessage : QAccessible::StatusBar; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.invisible = false;
        return s;
    }
    QString text(QAccessible::Text t) const override
    {
        // The name carries the message and the description carries the kind ("assertive", "polite"
        // or "tooltip"); every other text is empty.
        return t == QAccessible::Name ? m_message : t == QAccessible::Description ? m_kind : QString();
    }
    QAccessibleInterface *parent() const override
    {
        // m_window is a QPointer, so once the window is destroyed this returns null instead of
        // querying a deleted window.
        return m_window ? QAccessible::queryAccessibleInterface(m_window.data()) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QWindow *window() const override { return m_window; }

    void set(const QString &message, const QString &kind, bool assertive)
    {
        m_message = message;
        m_kind = kind;
        m_assertive = assertive;
    }

private:
    QPointer<QWindow> m_window;
    QString m_message;
    QString m_kind;
    bool m_assertive = false;
};

class SemanticsServiceControl : public MethodService {
public:
    explicit SemanticsServiceControl(ControlPtr c)
        : MethodService(std::move(c), u"SemanticsService"_s, u"SemanticsServiceControl"_s) {}

protected:
    bool handle(const QString &name, const Value &args, const MethodReply &reply) override
    {
        if (name == "announce_message"_L1) {
            const bool rtl = services::requiredBool(args, "rtl");
            // Any assertiveness other than exactly "assertive", including a missing one, counts as
            // polite. rtl is required: a missing or non-boolean value throws before anything is
            // announced, and MethodService turns that into the call's error.
            const bool assertive = args["assertiveness"].toString() == "assertive"_L1;
            announce(text(args["message"]), rtl, assertive ? u"assertive"_s : u"polite"_s, assertive);
            reply({}, std::nullopt);
        } else if (name == "announce_tooltip"_L1) {
            announce(text(args["message"]), false, u"tooltip"_s, false);
            reply({}, std::nullopt);
        } else if (name == "get_accessibility_features"_L1) {
            ValueMap features;
            features.append("accessible_navigation", QAccessible::isActive());
            // Only accessible_navigation reflects the system, meaning whether an assistive tool is
            // active; these six are always reported as false.
            for (const char *key : {"bold_text", "disable_animations", "high_contrast", "invert_colors",
                                    "reduce_motion", "on_off_switch_labels"})
                features.append(key, false);
            features.append("supports_announcements", true);
            reply(features, std::nullopt);
        } else {
            return false;
        }
        return true;
    }

    // Qt's registry owns a registered interface, so it is deleted through its unique id. This runs
    // on dispose and before a replacement for a new window is made.
    void release() override
    {
        if (m_announcement)
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(m_announcement));
        m_announcement = nullptr;
    }

private:
    // Strings pass through unchanged, nil becomes an empty string, and any other value is taken
    // through its text form.
    static QString text(const Value &v) { return v.isString() ? v.toString() : v.isNil() ? QString() : v.toText(); }

    void announce(QString message, bool rtl, const QString &kind, bool assertive)
    {
        QQuickWindow *window = services::window(*control());
        if (!window)
            return; // no main view: nobody to announce to
        // Created on first use and recreated when the control's window changes, because the
        // interface's window is fixed at construction.
        if (!m_announcement || m_announcement->window() != window) {
            release();
            m_announcement = new Announcement(guard(), window);
            QAccessible::registerAccessibleInterface(m_announcement);
        }
        if (rtl)
            message = QChar(0x202B) + message + QChar(0x202C); // right-to-left embedding
        m_announcement->set(message, kind, assertive);
        // Assertive messages raise an Alert; polite messages and tooltips raise a NameChanged.
        QAccessibleEvent event(m_announcement, assertive ? QAccessible::Alert : QAccessible::NameChanged);
        sink()(event);
    }

    Announcement *m_announcement = nullptr;
};

} // namespace

// An empty function restores the default sink, which passes events to Qt's updateAccessibility.
void setAnnouncementSink(AnnouncementSink newSink)
{
    sink() = newSink ? std::move(newSink)
                     : [](QAccessibleEvent &event) { QAccessible::updateAccessibility(&event); };
}

VORN_SERVICE(semantics_service)
{
    table.add("SemanticsService"_L1, [](const ControlPtr &c) { return std::make_unique<SemanticsServiceControl>(c); });
}
