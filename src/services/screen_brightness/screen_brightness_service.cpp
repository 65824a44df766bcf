// Screen brightness. The system's: the kernel's backlight (<sysfs>/class/backlight), set by
// writing it where the user may, else through the login manager (org.freedesktop.login1,
// Session.SetBrightness); a machine without a backlight answers with a clear error. The
// application's: a dimming layer over this window's content (1 = undimmed), which follows the
// system again after a reset.

#include "extensions/control_families.h"
#include "framework/control_widget.h"
#include "models/diagnostics.h"
#include "models/errors.h"
#include "services/service_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// A backlight directory with its max_brightness. value scales the current raw level to 0..1, e.g.
// 120 of 480 gives 0.25, and throws when the file cannot be read.
struct Backlight {
    QString dir;
    double max = 0;
    double value() const
    {
        const auto raw = services::readSysfs(dir + u"/brightness"_s);
        if (!raw)
            throw VornError(u"Cannot read the backlight of "_s + dir);
        return std::clamp(raw->toDouble() / max, 0.0, 1.0);
    }
};

// Takes the first directory in name order whose max_brightness reads as positive; an unreadable or
// zero maximum skips the entry.
std::optional<Backlight> findBacklight()
{
    const QDir dir(services::sysfsRoot() + u"/class/backlight"_s);
    for (const QString &name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const double max = services::readSysfs(dir.filePath(name) + u"/max_brightness"_s).value_or(u"0"_s).toDouble();
        if (max > 0)
            return Backlight{dir.filePath(name), max};
    }
    return std::nullopt;
}

const QString kNoBacklight = u"This device has no backlight whose brightness can be read"_s;

// A missing or non-numeric value is an error; numbers outside 0..1 are clamped, e.g. 1.7 becomes
// 1.
double requiredBrightness(const Value &args)
{
    const Value v = args["value"];
    if (!v.isNumber())
        throw VornError(u"Invalid argument (value): Must not be null"_s);
    return std::clamp(v.toDouble(), 0.0, 1.0);
}

class ScreenBrightnessService : public MethodService {
public:
    explicit ScreenBrightnessService(ControlPtr c)
        : MethodService(std::move(c), u"ScreenBrightness"_s, u"ScreenBrightnessService"_s) {}

protected:
    bool handle(const QString &name, const Value &args, const MethodReply &reply) override
    {
        if (name == "get_system_screen_brightness"_L1) {
            reply(system(), std::nullopt);
        } else if (name == "can_change_system_screen_brightness"_L1) {
            // The answer is true if this process may write the brightness file. Otherwise it
            // depends on whether login1 has an owner on the system bus, the route setSystem falls
            // back to.
            const auto backlight = findBacklight();
            if (!backlight) {
                reply(false, std::nullopt);
            } else if (::access(QFile::encodeName(backlight->dir + u"/brightness"_s).constData(), W_OK) == 0) {
                reply(true, std::nullopt);
            } else {
                QDBusMessage call = QDBusMessage::createMethodCall(u"org.freedesktop.DBus"_s, u"/org/freedesktop/DBus"_s,
                                                                   u"org.freedesktop.DBus"_s, u"NameHasOwner"_s);
                call << u"org.freedesktop.login1"_s;
                services::dbusCall(QDBusConnection::systemBus(), call, guard(), [reply](const QDBusMessage &r) {
                    reply(r.type() == QDBusMessage::ReplyMessage && r.arguments().value(0).toBool(), std::nullopt);
                });
            }
        } else if (name == "set_system_screen_brightness"_L1) {
            setSystem(requiredBrightness(args), reply);
        } else if (name == "get_application_screen_brightness"_L1) {
            // Without an override, the application brightness reports the system's, or 1 when
            // there is no backlight.
            reply(m_application ? *m_application : systemOr(1.0), std::nullopt);
        } else if (name == "set_application_screen_brightness"_L1) {
            setApplication(requiredBrightness(args));
            reply({}, std::nullopt);
        } else if (name == "reset_application_screen_brightness"_L1) {
            // A reset drops the override, takes the dimming layer back to clear, and reports the
            // system brightness as the application's.
            setApplication(std::nullopt);
            reply({}, std::nullopt);
        } else if (name == "is_animate"_L1) {
            reply(m_animate, std::nullopt);
        } else if (name == "set_animate"_L1) {
            m_animate = services::requiredBool(args, "value");
            reply({}, std::nullopt);
        } else if (name == "is_auto_reset"_L1) {
            reply(m_autoReset, std::nullopt);
        } else if (name == "set_auto_reset"_L1) {
            m_autoReset = services::requiredBool(args, "value");
            reply({}, std::nullopt);
        } else {
            return false;
        }
        return true;
    }

    void sync() override
    {
        // The state watch is connected once. With auto reset on, leaving the active state drops an
        // application override.
        if (!m_stateWatch) {
            m_stateWatch = QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, guard(),
                                            [this](Qt::ApplicationState state) {
                if (m_autoReset && m_application && state != Qt::ApplicationActive)
                    setApplication(std::nullopt);
            });
        }
        // System changes are found by reading the backlight once a second while the flag is set.
        // An event fires when a readable value differs from the last one.
        const bool wanted = flag("on_system_screen_brightness_change");
        if (wanted && !m_poll) {
            const auto backlight = findBacklight();
            if (!backlight) {
                VORN_DEBUG(u"ScreenBrightnessService: error listening for system changes: "_s + kNoBacklight);
                return;
            }
            m_poll = new QTimer(guard());
            // -1 marks an unreadable reading, so a failed read never fires an event, and the first
            // readable value after one does.
            m_lastSystem = systemOr(-1);
            QObject::connect(m_poll, &QTimer::timeout, guard(), [this] {
                const double now = systemOr(-1);
                if (now >= 0 && now != m_lastSystem) {
                    m_lastSystem = now;
                    control()->triggerEvent(u"system_screen_brightness_change"_s, ValueMap{{"brightness", now}});
                }
            });
            m_poll->start(1000);
        } else if (!wanted && m_poll) {
            // QPointer clears m_poll when the timer is deleted, so setting the flag again starts a
            // new poll.
            delete m_poll;
        }
    }

    void release() override
    {
        // The timer is a child of the guard object, so only the pointer is dropped here, while the
        // dimming layer is deleted.
        delete m_dimmer;
        m_dimmer = nullptr;
        m_poll = nullptr;
    }

private:
    static double system()
    {
        const auto backlight = findBacklight();
        if (!backlight)
            throw VornError(kNoBacklight);
        return backlight->value();
    }

    // Turns a missing or unreadable backlight into the given default.
    static double systemOr(double def)
    {
        try {
            return system();
        } catch (const VornError &) {
            return def;
        }
    }

    void setSystem(double value, const MethodReply &reply)
    {
        const auto backlight = findBacklight();
        if (!backlight)
            throw VornError(kNoBacklight);
        // The 0..1 value is scaled to the device's range, e.g. 0.5 with a maximum of 937 gives 469
        // (468.5 rounded).
        const uint raw = uint(qRound(value * backlight->max));
        QFile file(backlight->dir + u"/brightness"_s);
        // A direct write works only where the user may write the sysfs file. Otherwise login1's
        // SetBrightness is asked, for the current session, with the subsystem, the device name and
        // the raw value.
        if (file.open(QIODevice::WriteOnly) && file.write(QByteArray::number(raw)) > 0) {
            file.close();
            reply({}, std::nullopt);
            return;
        }
        QDBusMessage call = QDBusMessage::createMethodCall(u"org.freedesktop.login1"_s,
                                                           u"/org/freedesktop/login1/session/auto"_s,
                                                           u"org.freedesktop.login1.Session"_s, u"SetBrightness"_s);
        call << u"backlight"_s << QFileInfo(backlight->dir).fileName() << raw;
        services::dbusCall(QDBusConnection::systemBus(), call, guard(), [reply](const QDBusMessage &r) {
            if (r.type() == QDBusMessage::ReplyMessage)
                reply({}, std::nullopt);
            else
                reply({}, u"The system brightness may not be changed by this user ("_s + services::dbusErrorText(r)
                              + u")"_s);
        });
    }

    // The override is stored before dimming, so a getter already sees it; an empty value dims to
    // brightness 1, i.e. not at all.
    void setApplication(std::optional<double> value)
    {
        m_application = value;
        dim(value.value_or(1.0));
        control()->triggerEvent(u"application_screen_brightness_change"_s,
                                ValueMap{{"brightness", value ? *value : systemOr(1.0)}});
    }

    // A black layer above the page whose opacity grows as the brightness falls.
    void dim(double brightness)
    {
        // The layer is created on first use over the window's content item, with a very high z so
        // it covers the page, and is resized with that item.
        if (!m_dimmer) {
            ControlWidget *page = services::pageWidget(*control());
            if (!page || !page->window())
                return;
            QQmlComponent component(page->context()->engine());
            component.setData("import QtQuick\nRectangle { property bool animate: true; color: \"black\";"
                              " enabled: false; Behavior on opacity { enabled: animate; NumberAnimation { duration: 250 } } }\n",
                              QUrl());
            auto *item = qobject_cast<QQuickItem *>(component.create());
            if (!item) {
                VORN_DEBUG(u"ScreenBrightnessService: "_s + component.errorString());
                return;
            }
            QQuickItem *root = page->window()->contentItem();
            item->setParentItem(root);
            item->setZ(1e6);
            item->setOpacity(0);
            const auto fit = [item, root] { item->setSize(root->size()); };
            fit();
            QObject::connect(root, &QQuickItem::widthChanged, item, fit);
            QObject::connect(root, &QQuickItem::heightChanged, item, fit);
            m_dimmer = item;
        }
        m_dimmer->setProperty("animate", m_animate);
        // Opacity stops at 0.85, so even brightness 0 leaves the page visible; brightness 0.4
        // gives opacity 0.51.
        m_dimmer->setOpacity((1.0 - brightness) * 0.85);
    }

    // The application's override, empty while the application follows the system.
    std::optional<double> m_application;
    bool m_animate = true;
    bool m_autoReset = true;
    double m_lastSystem = -1;
    QPointer<QTimer> m_poll;
    QPointer<QQuickItem> m_dimmer;
    QMetaObject::Connection m_stateWatch;
};

} // namespace

// Registers the service for the ScreenBrightness control type.
VORN_SERVICE(screen_brightness)
{
    table.add("ScreenBrightness"_L1, [](const ControlPtr &c) { return std::make_unique<ScreenBrightnessService>(c); });
}
