// The services' own logic without a session: the shake rule, upload addresses, sensor readings
// from a fake industrial I/O device, the sensors' subscription rules, the preference store's
// failures, the battery's sysfs answer and the screen reader announcements.

#include "../ui/ui_harness.h"

#include "extensions/service_registry.h"
#include "models/errors.h"
#include "extensions/vorn_core_extension.h"
#include "services/file_picker/file_uploads.h"
#include "services/semantics_service/announcements.h"
#include "services/sensors/iio_sensor.h"
#include "services/shared_preferences/preference_store.h"

#include <QAccessible>
#include <QAccessibleEvent>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Creates any missing parent folders first. A failed open marks the test failed but, as QVERIFY
// inside a helper, returns only from this function.
void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// Outcome of one invokeMethod call; done stays false until the callback has run.
struct Call {
    bool done = false;
    Value result;
    std::optional<QString> error;
};

// Starts a method call and returns at once. The shared record outlives this function, so the
// callback can fill it later while tests poll done with the QTRY macros.
std::shared_ptr<Call> invoke(const ControlPtr &c, const QString &name, const Value &args = ValueMap{})
{
    auto call = std::make_shared<Call>();
    c->invokeMethod(name, args, [call](Value r, std::optional<QString> e) {
        call->done = true;
        call->result = std::move(r);
        call->error = std::move(e);
    });
    return call;
}

struct SeenEvent {
    QAccessible::Event type;
    QString name;
    QAccessible::Role role;
};
// Filled by the announcement sink installed in announcements(), which is the only test that reads
// it.
QList<SeenEvent> g_seen;

} // namespace

class TestServices : public QObject {
    Q_OBJECT

private:
    // Fake sysfs root for the whole run. Files written by one slot stay for later ones, which
    // sensorSubscriptions relies on.
    QTemporaryDir m_sys;
    RecordingHost m_host;
    ExtensionList m_extensions{std::make_shared<VornCoreExtension>()};

    // Builds a control of the given type whose events are recorded in m_host.
    ControlPtr control(const char *type, qint64 id, std::initializer_list<ValueMap::Entry> props = {})
    {
        return Control::fromMap(ctl(type, id, props), &m_host);
    }

private slots:
    void initTestCase()
    {
        // The sysfs root is redirected before any service looks at it. The system bus address
        // points to a socket that does not exist, so no UPower can answer.
        qputenv("VORN_SYSFS_ROOT", m_sys.path().toUtf8());
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/vorn-test-bus");
    }

    // Each time gets one strong reading. A shake counts only once enough time has passed since the
    // last one: 100 ms after the start is too soon, and 900 after 600 is inside the slop time.
    // With three needed, 1800 completes the count. After the 3800 ms gap from 1200 to 5000 the
    // count starts over, so 5600 is only the second shake.
    void shakeRule_data()
    {
        QTest::addColumn<int>("minimum");
        QTest::addColumn<QList<qint64>>("times");
        QTest::addColumn<QList<bool>>("shakes");
        // one strong reading per time (ms after start); the start counts as the last shake
        QTest::newRow("one shake") << 1 << QList<qint64>{600} << QList<bool>{true};
        QTest::newRow("second within the slop time") << 1 << QList<qint64>{600, 900} << QList<bool>{true, false};
        QTest::newRow("too soon after the start") << 1 << QList<qint64>{100} << QList<bool>{false};
        QTest::newRow("three needed") << 3 << QList<qint64>{600, 1200, 1800} << QList<bool>{false, false, true};
        QTest::newRow("count resets after a pause")
            << 3 << QList<qint64>{600, 1200, 5000, 5600} << QList<bool>{false, false, false, false};
    }

    void shakeRule()
    {
        QFETCH(int, minimum);
        QFETCH(QList<qint64>, times);
        QFETCH(QList<bool>, shakes);
        ShakeParameters p;
        p.minimumShakeCount = minimum;
        ShakeCounter counter(p, 0);
        // A magnitude 0.1 under 2.7 g is below the threshold and is not a shake.
        QVERIFY(!counter.onReading(0, 2.7 * 9.80665 - 0.1, 0, 1000)); // not above the threshold
        for (qsizetype i = 0; i < times.size(); ++i)
            QCOMPARE(counter.onReading(30, 0, 5, times[i]), shakes[i]);
    }

    void uploadAddress_data()
    {
        QTest::addColumn<QString>("upload");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("target");
        QTest::newRow("absolute") << "https://files.example/up?x=1" << "tcp://127.0.0.1:8550"
                                  << "https://files.example/up?x=1";
        QTest::newRow("relative to a socket page") << "/upload/a.txt?sig=2" << "tcp://127.0.0.1:8550"
                                                   << "http://127.0.0.1:8550/upload/a.txt?sig=2";
        QTest::newRow("relative to a secure page") << "up" << "https://app.example:9443/" << "https://app.example:9443/up";
    }

    void uploadAddress()
    {
        QFETCH(QString, upload);
        QFETCH(QString, page);
        QFETCH(QString, target);
        QCOMPARE(FileUploads::targetUrl(upload, page).toString(), target);
    }

    void iioReadings()
    {
        // Nothing has been written yet, so no gyroscope is found.
        QVERIFY(!IioSensor::find(SensorKind::Gyroscope));
        const QString dev = m_sys.path() + "/bus/iio/devices/iio:device0";
        writeFile(dev + "/in_accel_x_raw", "100\n");
        writeFile(dev + "/in_accel_y_raw", "-50\n");
        writeFile(dev + "/in_accel_z_raw", "1000\n");
        writeFile(dev + "/in_accel_scale", "0.009806650\n");
        writeFile(dev + "/in_magn_x_raw", "10\n");
        writeFile(dev + "/in_magn_y_raw", "20\n");
        writeFile(dev + "/in_magn_z_raw", "30\n");
        writeFile(dev + "/in_magn_x_offset", "2\n");
        writeFile(dev + "/in_magn_scale", "0.01\n");
        // Pressure lives in a second device folder, so find has to search beyond the first device.
        writeFile(m_sys.path() + "/bus/iio/devices/iio:device1/in_pressure_input", "101.325\n");

        const auto accel = IioSensor::find(SensorKind::Accelerometer);
        QVERIFY(accel);
        const QList<double> a = accel->read();
        QCOMPARE(a.size(), 3);
        // Acceleration is raw times scale: 100 * 0.00980665 = 0.980665, -50 gives -0.4903325 and
        // 1000 gives 9.80665.
        QVERIFY(qAbs(a[0] - 0.980665) < 1e-9 && qAbs(a[1] + 0.4903325) < 1e-9 && qAbs(a[2] - 9.80665) < 1e-9);
        const QList<double> m = IioSensor::find(SensorKind::Magnetometer)->read(); // gauss -> microtesla
        // The value is (raw + offset) * scale * 100, so x is (10 + 2) * 0.01 * 100 = 12, while y
        // and z have no offset file and give 20 and 30.
        QVERIFY(qAbs(m[0] - 12.0) < 1e-9 && qAbs(m[1] - 20.0) < 1e-9 && qAbs(m[2] - 30.0) < 1e-9);
        const QList<double> p = IioSensor::find(SensorKind::Barometer)->read(); // kPa -> hPa
        // The pressure input file has no scale applied: 101.325 kPa times 10 is 1013.25 hPa.
        QVERIFY(qAbs(p[0] - 1013.25) < 1e-9);
    }

    void sensorSubscriptions()
    {
        // iioReadings left an accelerometer and no gyroscope in the fake device folder.
        m_host.events.clear();
        ControlPtr idle = control("Accelerometer", 10, {{"interval", 20}});
        ServiceBinding idleBinding(m_extensions, idle);
        QTest::qWait(100);
        QVERIFY(m_host.events.isEmpty()); // neither on_reading nor on_error: no subscription

        // Turning on on_reading starts the subscription. The first reading's z is the 9.80665
        // derived from the fake files, and it carries an integer timestamp.
        idle->update(ValueMap{{"on_reading", true}}, true);
        QTRY_VERIFY(!m_host.events.isEmpty());
        const RecordedEvent reading = m_host.events.first();
        QCOMPARE(reading.name, QStringLiteral("reading"));
        QVERIFY(qAbs(reading.data["z"].toDouble() - 9.80665) < 1e-9);
        QVERIFY(reading.data["timestamp"].isInt());

        idle->update(ValueMap{{"enabled", false}}, true);
        // The 60 ms wait lets readings already under way arrive before the log is cleared. After
        // that, the disabled sensor sends nothing.
        QTest::qWait(60);
        m_host.events.clear();
        QTest::qWait(100);
        QVERIFY(m_host.events.isEmpty());

        // With no gyroscope files, a control listening for errors gets exactly one error event
        // with this message.
        ControlPtr gyro = control("Gyroscope", 11, {{"on_error", true}});
        ServiceBinding gyroBinding(m_extensions, gyro);
        QTRY_COMPARE(m_host.events.size(), 1);
        QCOMPARE(m_host.events.first().name, QStringLiteral("error"));
        QCOMPARE(m_host.events.first().data["message"].toString(), QStringLiteral("No gyroscope sensor found on this device"));
    }

    void preferenceStoreFailures()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("prefs/shared_preferences.json");
        PreferenceStore store(path);
        store.set("a", "1");
        QCOMPARE(store.get("a"), std::optional<QString>("1"));

        // A file that is not ours to read is kept aside, never overwritten.
        writeFile(path, "{ not json");
        // A store over an unreadable file starts empty. After its first write, exactly one file
        // with the unreadable- prefix is found beside it.
        PreferenceStore other(path);
        QCOMPARE(other.get("a"), std::nullopt);
        other.set("b", "2");
        const QStringList aside = QDir(dir.filePath("prefs")).entryList({"shared_preferences.json.unreadable-*"});
        QCOMPARE(aside.size(), 1);

        // A store whose folder cannot be made reports the failure and keeps what it had.
        writeFile(dir.filePath("blocker"), "a file where a folder should be");
        // The path runs through a regular file, so the folder cannot be created: set throws
        // VornError, and the value is not kept in memory either.
        PreferenceStore blocked(dir.filePath("blocker/sub/shared_preferences.json"));
        QVERIFY_THROWS_EXCEPTION(VornError, blocked.set("c", "3"));
        QCOMPARE(blocked.get("c"), std::nullopt);
    }

    void batteryFromSysfs()
    {
        // No UPower (the system bus is unreachable here): the power supply folder answers.
        const QString bat = m_sys.path() + "/class/power_supply/BAT0";
        // AC has type Mains and BAT0 has type Battery. The answers come from BAT0: capacity 42
        // becomes level 42, and status "Not charging" becomes "connectedNotCharging".
        writeFile(m_sys.path() + "/class/power_supply/AC/type", "Mains\n");
        writeFile(bat + "/type", "Battery\n");
        writeFile(bat + "/capacity", "42\n");
        writeFile(bat + "/status", "Not charging\n");
        ControlPtr battery = control("Battery", 20);
        ServiceBinding binding(m_extensions, battery);
        auto level = invoke(battery, "get_battery_level");
        auto state = invoke(battery, "get_battery_state");
        QTRY_VERIFY(level->done && state->done);
        QCOMPARE(level->result, Value(42));
        QCOMPARE(state->result, Value("connectedNotCharging"));
    }

    void announcements()
    {
        QQuickWindow window;
        window.resize(100, 100);
        window.show();
        // Records each event's type, name and role; an event without an accessible interface
        // records an empty name and NoRole.
        setAnnouncementSink([](QAccessibleEvent &event) {
            QAccessibleInterface *iface = event.accessibleInterface();
            g_seen.append({event.type(), iface ? iface->text(QAccessible::Name) : QString(),
                           iface ? iface->role() : QAccessible::NoRole});
        });
        ControlPtr semantics = control("SemanticsService", 30);
        ServiceBinding binding(m_extensions, semantics);
        // An assertive announcement arrives as an Alert event whose interface has the AlertMessage
        // role.
        auto assertive = invoke(semantics, "announce_message",
                                ValueMap{{"message", "Saved"}, {"rtl", false}, {"assertiveness", "assertive"}});
        // With no assertiveness, the announcement arrives as a NameChanged event, and the number
        // message becomes the text "42".
        auto polite = invoke(semantics, "announce_message", ValueMap{{"message", 42}, {"rtl", true}});
        // Without rtl, the call fails and raises no event, which is why only two events are seen.
        auto missing = invoke(semantics, "announce_message", ValueMap{{"message", "x"}});
        QTRY_VERIFY(assertive->done && polite->done && missing->done);
        // The sink is removed before the checks so nothing later appends to g_seen.
        setAnnouncementSink(nullptr);
        QVERIFY(!assertive->error && !polite->error);
        QCOMPARE(missing->error, std::optional<QString>("Missing required argument: rtl"));
        QCOMPARE(g_seen.size(), 2);
        QCOMPARE(g_seen[0].type, QAccessible::Alert);
        QCOMPARE(g_seen[0].name, QStringLiteral("Saved"));
        QCOMPARE(g_seen[0].role, QAccessible::AlertMessage);
        QCOMPARE(g_seen[1].type, QAccessible::NameChanged);
        // With rtl true, the text is wrapped in U+202B and U+202C, the Unicode right-to-left
        // embedding and pop directional formatting characters.
        QCOMPARE(g_seen[1].name, QString(QChar(0x202B)) + "42" + QChar(0x202C));
    }
};

// Creates a full application, which the QQuickWindow in announcements needs.
QTEST_MAIN(TestServices)
#include "test_services.moc"
