// Images: every kind of source in pixels (files, bytes, Base64, SVG files and markup, web
// addresses from a local server), the drawing settings, the shared caches, animation, and what
// happens when a source cannot be loaded. Runs under a real X server (xvfb-run).

#include "ui_harness.h"

#include "controls/display/image_cache.h"
#include "controls/display/image_view.h"
#include "framework/error_control.h"
#include "painting/box_decoration_item.h"

#include <QAccessible>
#include <QBuffer>
#include <QDir>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

namespace {

// Renders image controls through UiHarness and checks each result by counting screenshot pixels
// close to an expected color, not by comparing whole images. The helpers in the anonymous
// namespace build every source in memory: solid PNGs, a one-rectangle SVG and an animated GIF.
// initTestCase writes the shared fixture files into a temporary directory before any test runs.
// render wraps each control list in a View with no spacing or padding inside a Page with
// screenshots enabled, and the tests then use each control's scene rectangle directly as
// screenshot coordinates. TinyServer answers GET requests on localhost, and its hold flag lets a
// test keep a request pending so it can look at the page before any answer arrives.
bool near(QColor a, QColor b, int tolerance = 10)
{
    // Red, green and blue must each be within tolerance on their own, and alpha is not compared.
    // At the default of 10, (250, 5, 0) counts as red but (239, 0, 0) does not.
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

// Counts the pixels inside rect whose color is near color. A rect partly off the image counts only
// its visible part, and one wholly off the image gives zero.
int countNear(const QImage &shot, QRectF rect, QColor color)
{
    int n = 0;
    // toAlignedRect rounds outward to whole pixels, so QRectF(0.5, 0.5, 2, 2) becomes QRect(0, 0,
    // 3, 3). The clip keeps pixelColor inside the image.
    const QRect r = rect.toAlignedRect().intersected(shot.rect());
    // QRect's right() and bottom() are the last pixels inside the rectangle, which is why both
    // loops use <=.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += near(shot.pixelColor(x, y), color);
    return n;
}

// Encodes an image of the given size, filled with one color, as PNG bytes held in memory.
QByteArray png(QSize size, QColor color)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Builds a 40 x 20 SVG document filled by one rectangle, the same size as the PNG fixtures, so
// every row in sources expects a 40 x 20 box. The color text is pasted into the fill attribute
// exactly as given.
QByteArray svg(const char *color)
{
    return QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"20\">"
                      "<rect width=\"40\" height=\"20\" fill=\"")
           + color + "\"/></svg>";
}

// Two frames of one pixel, red then blue, 100 ms each, looping.
QByteArray animatedGif()
{
    QByteArray gif("GIF89a\x01\x00\x01\x00\x80\x00\x00", 13);
    gif += QByteArray("\xff\x00\x00\x00\x00\xff", 6);
    gif += QByteArray("\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    // Each pass appends one frame, so the two entries give the two frames.
    for (const char *data : {"\x44\x01", "\x4c\x01"}) {
        gif += QByteArray("\x21\xf9\x04\x00\x0a\x00\x00\x00", 8);
        gif += QByteArray("\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00", 10);
        gif += QByteArray("\x02\x02", 2) + QByteArray(data, 2) + QByteArray("\x00", 1);
    }
    gif += ';';
    return gif;
}

// Returns true only if the file opens and every byte is written. WriteOnly truncates an existing
// file, and settings and svgDocumentCache rely on this when they rewrite small.png and pic.svg.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Answers every request with the body of its path, or holds it unanswered while hold is set.
class TinyServer : public QTcpServer {
public:
    // Keyed by the path exactly as it appears in the request line, for example "/red.png". A path
    // with no entry gets a 404 with an empty body.
    QHash<QString, QByteArray> bodies;
    // While set, each GET is counted and its socket is parked in held with no reply. Clearing hold
    // affects only later requests, so the test has to answer the parked sockets itself.
    bool hold = false;
    // Includes held requests. The tests compare it before and after to prove a cached address was
    // not fetched again.
    int requests = 0;
    QList<QTcpSocket *> held;

    TinyServer()
    {
        // Listens on a free port chosen by the system; url reads it back with serverPort().
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal can stand for several connections, so the loop takes every
            // pending one.
            while (QTcpSocket *s = nextPendingConnection()) {
                // The socket is the context object, so the handler is disconnected when the socket
                // is destroyed. Each request is expected in a single read, and any read that does
                // not start with "GET " is ignored.
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    const QByteArray request = s->readAll();
                    if (!request.startsWith("GET "))
                        return;
                    ++requests;
                    if (hold) {
                        held.append(s);
                        return;
                    }
                    // The path is the second space-separated token, so "GET /red.png HTTP/1.1"
                    // gives "/red.png".
                    const QString path = QString::fromLatin1(request.split(' ').value(1));
                    const bool found = bodies.contains(path);
                    const QByteArray body = bodies.value(path);
                    // Content-Length and Connection: close let the client see where the body ends.
                    // The socket is then closed, so no connection is reused.
                    s->write((found ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n")
                             + QByteArray("Content-Length: ") + QByteArray::number(body.size())
                             + "\r\nConnection: close\r\n\r\n" + body);
                    s->disconnectFromHost();
                });
            }
        });
    }
    QString url(const char *path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path); }
};

} // namespace

// m_dir holds the fixture files for the whole run. It is created along with the test object and
// removed when that object is destroyed.
class TestUiImages : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString file(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    // Renders the controls inside one View with zero spacing and padding, within a Page that has
    // screenshots enabled, and returns the screenshot. The numbers 1 and 2 given to Page and View
    // are different from the 10 and higher that the tests pass to find.
    QImage render(UiHarness &h, const ValueList &controls)
    {
        ValueMap view = ctl("View", 2, {{"spacing", 0}, {"padding", 0}});
        view.insert("controls", controls);
        h.render(ctl("Page", 1, {{"enable_screenshots", true}, {"views", ValueList{view}}}));
        return h.screenshot();
    }

private slots:
    void initTestCase()
    {
        // Test mode keeps any writes to standard locations out of the user's real directories.
        // Turning accessibility on is what lets semanticsLabel query accessible interfaces.
        QStandardPaths::setTestModeEnabled(true);
        QAccessible::setActive(true);
        QVERIFY(m_dir.isValid());
        QVERIFY(writeFile(file("red.png"), png({40, 20}, Qt::red)));
        QVERIFY(writeFile(file("blue.svg"), svg("#0000ff")));
        // JPEG at quality 95 keeps the lossy green within near's tolerance. RGB32 is used because
        // JPEG stores no alpha.
        QVERIFY(writeFile(file("green.jpg"), [] {
            QImage image(40, 20, QImage::Format_RGB32);
            image.fill(Qt::green);
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "JPEG", 95);
            return bytes;
        }()));
    }

    // Each source shows its picture at its own size.
    void sources_data()
    {
        QTest::addColumn<Value>("src");
        QTest::addColumn<QColor>("color");
        QTest::newRow("png file") << Value(file("red.png")) << QColor(Qt::red);
        QTest::newRow("jpeg file") << Value(file("green.jpg")) << QColor(Qt::green);
        QTest::newRow("png bytes") << Value::fromBytes(png({40, 20}, Qt::blue)) << QColor(Qt::blue);
        // Plain Base64 with no data: prefix must also be recognised as a picture.
        QTest::newRow("base64 text") << Value(QString::fromLatin1(png({40, 20}, Qt::red).toBase64())) << QColor(Qt::red);
        QTest::newRow("data address") << Value(QStringLiteral("data:image/png;base64,")
                                               + QString::fromLatin1(png({40, 20}, Qt::green).toBase64()))
                                      << QColor(Qt::green);
        QTest::newRow("svg file") << Value(file("blue.svg")) << QColor(Qt::blue);
        // The markup itself is passed as the source, not a path to a file.
        QTest::newRow("svg markup") << Value(QString::fromUtf8(svg("#ff0000"))) << QColor(Qt::red);
        QTest::newRow("svg base64") << Value(QString::fromLatin1(svg("#00ff00").toBase64())) << QColor(Qt::green);
    }
    void sources()
    {
        QFETCH(Value, src);
        QFETCH(QColor, color);
        UiHarness h(QSize(200, 100));
        const QImage shot = render(h, {ctl("Image", 10, {{"src", src}})});
        const QRectF box = h.sceneRect(h.find(10));
        // No width or height is given, so the box must take the picture's own size.
        QCOMPARE(box.size(), QSizeF(40, 20));
        // Insetting by one pixel leaves 38 x 18 = 684 pixels, and at least 95% (649.8, so 650)
        // must match. This leaves room for JPEG noise and edge blending.
        QVERIFY2(countNear(shot, box.adjusted(1, 1, -1, -1), color) >= 38 * 18 * 0.95, "the picture fills its box");
        // A 50-pixel strip below the box must hold none of the color, so nothing is drawn outside
        // the box.
        QCOMPARE(countNear(shot, QRectF(0, box.bottom() + 1, 200, 50), color), 0);
    }

    // Fit, alignment, repetition, color and rounded corners, on a 20 x 10 red picture in a
    // 100 x 50 box: where red must be and where it must not.
    void settings_data()
    {
        // red is relative to the box and must be entirely red. clear is also relative to the box
        // and must hold no red, and a null clear skips that check.
        QTest::addColumn<ValueMap>("props");
        QTest::addColumn<QRectF>("red");
        QTest::addColumn<QRectF>("clear");
        QTest::newRow("fill") << ValueMap{{"fit", "fill"}} << QRectF(1, 1, 98, 48) << QRectF();
        // A height of 30 gives a 100 x 30 box. The scale is min(100 / 20, 30 / 10) = 3, so the
        // picture becomes 60 x 30, centred at x 20..80, with empty bars of 20 pixels on each side.
        QTest::newRow("contain, wider box") << ValueMap{{"fit", "contain"}, {"height", 30}}
                                            << QRectF(21, 1, 58, 28) << QRectF(0, 0, 18, 30);
        // At its own size in the top-left corner, the picture covers 0..20 by 0..10, and
        // everything from (22, 12) onward must stay empty.
        QTest::newRow("none at top left") << ValueMap{{"fit", "none"}, {"alignment", ValueMap{{"x", -1}, {"y", -1}}}}
                                          << QRectF(1, 1, 18, 8) << QRectF(22, 12, 70, 35);
        // With no fit given, the picture stays at its own size, centred. The offsets are (100 -
        // 20) / 2 = 40 and (50 - 10) / 2 = 20, so red covers 40..60 by 20..30.
        QTest::newRow("scale down centred") << ValueMap{} << QRectF(41, 21, 18, 8) << QRectF(0, 0, 38, 50);
        QTest::newRow("repeated") << ValueMap{{"fit", "none"}, {"repeat", "repeat"}} << QRectF(1, 1, 98, 48)
                                  << QRectF();
        // A radius of 20 cuts away the box corners, so a 3 x 3 corner square must be empty while
        // the middle stays red.
        QTest::newRow("rounded corners") << ValueMap{{"fit", "fill"}, {"border_radius", 20}} << QRectF(20, 10, 60, 30)
                                         << QRectF(0, 0, 3, 3);
    }
    void settings()
    {
        QFETCH(ValueMap, props);
        QFETCH(QRectF, red);
        QFETCH(QRectF, clear);
        // The file is rewritten for every row, which is harmless because the contents are always
        // the same.
        QVERIFY(writeFile(file("small.png"), png({20, 10}, Qt::red)));
        ValueMap image = ctl("Image", 10, {{"src", file("small.png")}, {"width", 100}, {"height", 50}});
        // Keys given in the row replace the defaults above, including width and height.
        for (const auto &[key, value] : props)
            image.insert(key, value);
        UiHarness h(QSize(200, 100));
        const QImage shot = render(h, {image});
        const QRectF box = h.sceneRect(h.find(10));
        const QRect inside = red.translated(box.topLeft()).toAlignedRect();
        QCOMPARE(countNear(shot, inside, Qt::red), inside.width() * inside.height());
        // A default QRectF is null, and rows use it when no area has to stay empty.
        if (!clear.isNull())
            QCOMPARE(countNear(shot, clear.translated(box.topLeft()), Qt::red), 0);
    }

    void colorIsBlendedOnto()
    {
        UiHarness h(QSize(200, 100));
        // The first two images are expected to show their color instead of the picture's own
        // color. The third uses "dst" blending, which keeps the picture's own red.
        const QImage shot = render(h, {ctl("Image", 10, {{"src", file("red.png")}, {"color", "#00ff00"}}),
                                       ctl("Image", 11, {{"src", file("blue.svg")}, {"color", "#ff0000"}}),
                                       ctl("Image", 12, {{"src", file("red.png")}, {"color", "#0000ff"},
                                                         {"color_blend_mode", "dst"}})});
        // More than 700 of the 800 pixels in each 40 x 20 box.
        QVERIFY(countNear(shot, h.sceneRect(h.find(10)), Qt::green) > 700);
        QVERIFY(countNear(shot, h.sceneRect(h.find(11)), Qt::red) > 700);
        QVERIFY2(countNear(shot, h.sceneRect(h.find(12)), Qt::red) > 700, "the destination alone: the image as it is");
    }

    // Parsed documents are kept by their exact path: two files whose names differ in case are two
    // documents, a second view of a path parses nothing, no file stays open, a changed file is
    // read again, and the cache keeps within its size.
    void svgDocumentCache()
    {
        // The cache is a process-wide singleton, so it is cleared first to make the document
        // counts depend only on this test.
        ImageCache &cache = ImageCache::instance();
        cache.clear();
        QVERIFY(writeFile(file("pic.svg"), svg("#ff0000")));
        QVERIFY(writeFile(file("PIC.svg"), svg("#0000ff")));
        UiHarness h(QSize(200, 100));
        // The parse counter keeps adding up, so the test checks differences from this starting
        // value.
        const quint64 parses = cache.svgParses();
        QImage shot = render(h, {ctl("Image", 10, {{"src", file("pic.svg")}}), ctl("Image", 11, {{"src", file("PIC.svg")}}),
                                 ctl("Image", 12, {{"src", file("pic.svg")}})});
        QVERIFY(countNear(shot, h.sceneRect(h.find(10)), Qt::red) > 700);
        QVERIFY(countNear(shot, h.sceneRect(h.find(11)), Qt::blue) > 700);
        QVERIFY(countNear(shot, h.sceneRect(h.find(12)), Qt::red) > 700);
        // Three images but only two distinct paths, so the third one reuses the first path's
        // parsed document.
        QCOMPARE(cache.svgParses() - parses, 2u);
        QCOMPARE(cache.svgDocuments(), 2);
        QVERIFY(ImageCache::svgKey(file("pic.svg")) != ImageCache::svgKey(file("PIC.svg")));
        // Keys are normalised paths: "sub/../" resolves away even though no sub directory exists,
        // while letter case is kept, as the line above shows.
        QCOMPARE(ImageCache::svgKey(m_dir.path() + "/sub/../pic.svg"), ImageCache::svgKey(file("pic.svg")));

        // On Linux each entry in /proc/self/fd links to an open file, so no link may point at an
        // SVG after rendering.
        const QDir fds(QStringLiteral("/proc/self/fd"));
        for (const QFileInfo &fd : fds.entryInfoList(QDir::System | QDir::NoDotAndDotDot))
            QVERIFY2(!fd.symLinkTarget().endsWith(QLatin1String(".svg")), qPrintable(fd.symLinkTarget()));

        // A changed file (new size) is parsed again when next shown.
        QVERIFY(writeFile(file("pic.svg"), svg("#00ff00").replace("height=\"20\"", "height=\"20.0\"")));
        // Reading the changed file counts as the third parse since the starting value.
        QVERIFY(cache.svgFile(file("pic.svg")));
        QCOMPARE(cache.svgParses() - parses, 3u);

        // The limit is just above the size of one document. Loading PIC.svg as well would go over
        // it, so only one document remains.
        cache.setSvgLimit(svg("#000000").size() + 10);
        QVERIFY(cache.svgFile(file("PIC.svg")));
        QCOMPARE(cache.svgDocuments(), 1);
        // Sets a large limit again so the shared cache does not evict documents in later tests.
        cache.setSvgLimit(32 * 1024 * 1024);
    }

    // An address is fetched without holding up the page: the page is laid out and drawn while the
    // request waits, and the image (or "error_content") shows when the answer comes.
    void webAddresses()
    {
        TinyServer server;
        server.bodies.insert(QStringLiteral("/red.png"), png({40, 20}, Qt::red));
        server.bodies.insert(QStringLiteral("/pic.svg"), svg("#0000ff"));
        server.hold = true;
        // Held in a unique_ptr so each later step can swap in a fresh harness.
        auto h = std::make_unique<UiHarness>(QSize(200, 200));
        const ValueMap fallback = ctl("Container", 20, {{"width", 30}, {"height", 30}, {"bgcolor", "#00ff00"}});
        render(*h, {ctl("Image", 10, {{"src", server.url("/missing.png")}, {"error_content", fallback}}),
                   ctl("Container", 11, {{"width", 50}, {"height", 10}, {"bgcolor", "#000000"}})});
        // QTRY waits until the request reaches the server. The next checks then run while the
        // image is still waiting for its answer.
        QTRY_COMPARE(server.requests, 1);
        // The sibling already has its own size, so layout did not wait for the network.
        QCOMPARE(h->sceneRect(h->find(11)).size(), QSizeF(50, 10));
        auto *image = qobject_cast<ImageLayout *>(h->find(10)->contentItem());
        QVERIFY(image);
        QVERIFY(!image->showsErrorContent());
        // The answer: not found.
        server.hold = false;
        // The parked request is answered by hand, because clearing hold does not reply to it.
        for (QTcpSocket *s : std::as_const(server.held)) {
            s->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            s->disconnectFromHost();
        }
        QTRY_VERIFY(image->showsErrorContent());
        const QImage shot = h->screenshot();
        QCOMPARE(h->sceneRect(h->find(20)).size(), QSizeF(30, 30));
        // More than 800 of the fallback's 900 pixels.
        QVERIFY(countNear(shot, h->sceneRect(h->find(20)), Qt::green) > 800);

        // A raster and an SVG address; the same address again is one request, then from memory.
        h = std::make_unique<UiHarness>(QSize(200, 200));
        render(*h, {ctl("Image", 30, {{"src", server.url("/red.png")}}), ctl("Image", 31, {{"src", server.url("/pic.svg")}}),
                   ctl("Image", 32, {{"src", server.url("/red.png")}})});
        // The second raster and the SVG reach their natural 40-pixel width only once they have
        // loaded.
        QTRY_VERIFY(h->sceneRect(h->find(31)).width() == 40 && h->sceneRect(h->find(32)).width() == 40);
        const QImage loaded = h->screenshot();
        QVERIFY(countNear(loaded, h->sceneRect(h->find(30)), Qt::red) > 700);
        QVERIFY(countNear(loaded, h->sceneRect(h->find(31)), Qt::blue) > 700);
        QVERIFY(countNear(loaded, h->sceneRect(h->find(32)), Qt::red) > 700);
        // One request for the missing file plus one each for red.png and pic.svg. The two images
        // showing red.png caused only one fetch.
        QCOMPARE(server.requests, 3);
        h = std::make_unique<UiHarness>(QSize(200, 200));
        render(*h, {ctl("Image", 40, {{"src", server.url("/red.png")}})});
        auto *again = qobject_cast<ImageLayout *>(h->find(40)->contentItem());
        // The address is already in memory, so the picture is present as soon as the control is
        // built and the request count does not change.
        QVERIFY(again->loader()->loadedAtOnce());
        QCOMPARE(server.requests, 3);
    }

    void unreachableAddressShowsErrorContent()
    {
        // Takes a free port and then closes it, so connecting to it is refused.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close(); // nothing listens there now
        UiHarness h(QSize(200, 100));
        render(h, {ctl("Image", 10, {{"src", QStringLiteral("http://127.0.0.1:%1/a.png").arg(port)},
                                     {"error_content", ctl("Text", 20, {{"value", "offline"}})}})});
        auto *image = qobject_cast<ImageLayout *>(h.find(10)->contentItem());
        QTRY_VERIFY(image->showsErrorContent());
        // The Text control given as error_content is shown in place of the picture.
        QVERIFY(h.find(20)->isVisible());
    }

    void animatedGifPlays()
    {
        UiHarness h(QSize(200, 100));
        // The one-pixel frames are stretched to 20 x 20, so the centre pixel shows whichever frame
        // is current.
        render(h, {ctl("Image", 10, {{"src", Value::fromBytes(animatedGif())}, {"width", 20}, {"height", 20}, {"fit", "fill"}})});
        auto *image = qobject_cast<ImageLayout *>(h.find(10)->contentItem());
        QVERIFY(image);
        const QRectF box = h.sceneRect(h.find(10));
        QSet<QRgb> seen;
        // QTRY_VERIFY evaluates the lambda again on every retry, so seen collects the centre color
        // from each new screenshot until both frame colors have appeared or the timeout ends.
        QTRY_VERIFY([&] {
            const QImage shot = h.screenshot();
            seen.insert(shot.pixel(box.center().toPoint()));
            return seen.contains(qRgb(255, 0, 0)) && seen.contains(qRgb(0, 0, 255));
        }());
    }

    void fadeInFromAnInvisibleCopy()
    {
        TinyServer server;
        server.bodies.insert(QStringLiteral("/fade.png"), png({40, 20}, Qt::red));
        UiHarness h(QSize(200, 100));
        render(h, {ctl("Image", 10, {{"src", server.url("/fade.png")}, {"fade_in_animation", 200}})});
        auto *image = qobject_cast<ImageLayout *>(h.find(10)->contentItem());
        // The picture starts out invisible while its request is still pending.
        QVERIFY(image->picture()->opacity() < 1);
        // The fade must finish at exactly full opacity.
        QTRY_COMPARE(image->picture()->opacity(), 1.0);
        // Shown again from memory: no fade.
        UiHarness again(QSize(200, 100));
        // A separate harness with the same address, which is now held in memory.
        render(again, {ctl("Image", 11, {{"src", server.url("/fade.png")}, {"fade_in_animation", 200}})});
        QCOMPARE(qobject_cast<ImageLayout *>(again.find(11)->contentItem())->picture()->opacity(), 1.0);
    }

    void semanticsLabel()
    {
        // The harness is created with its default size.
        UiHarness h;
        render(h, {ctl("Image", 10, {{"src", file("red.png")}, {"semantics_label", "A red box"}})});
        auto *image = qobject_cast<ImageLayout *>(h.find(10)->contentItem());
        QAccessibleInterface *iface = nullptr;
        // Keeps the last child that has an accessible role, skipping helper items that have none.
        for (QQuickItem *kid : image->childItems())
            if (auto *i = QAccessible::queryAccessibleInterface(kid); i && i->role() != QAccessible::NoRole)
                iface = i;
        QVERIFY(iface);
        // The control must be exposed as a graphic whose name is the semantics_label.
        QCOMPARE(iface->role(), QAccessible::Graphic);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("A red box"));
    }

    void errorViews_data()
    {
        QTest::addColumn<ValueMap>("control");
        // text is the required start of the error title.
        QTest::addColumn<QString>("text");
        QTest::newRow("no src") << ctl("Image", 10, {}) << "Image must have \"src\" specified.";
        QTest::newRow("empty src") << ctl("Image", 10, {{"src", ""}}) << "A valid src value must be specified.";
        // The title continues past this prefix with details from the decoder, which is why
        // errorViews compares only the start.
        QTest::newRow("bytes that are no image") << ctl("Image", 10, {{"src", Value::fromBytes("not a picture")}})
                                                 << "Error decoding base64: ";
        // A number is neither a string nor bytes, so it cannot be read as a source.
        QTest::newRow("src of another type") << ctl("Image", 10, {{"src", 3.5}}) << "Error decoding src";
    }
    void errorViews()
    {
        QFETCH(ValueMap, control);
        QFETCH(QString, text);
        UiHarness h;
        render(h, {control});
        // For a bad source, the control's content item is an ErrorControl instead of an image.
        auto *error = qobject_cast<ErrorControl *>(h.find(10)->contentItem());
        QVERIFY(error);
        QVERIFY2(error->title().startsWith(text), qPrintable(error->title()));
    }
};

// Creates the application and runs the private slots, with initTestCase first and each _data
// function feeding the test of the same name.
QTEST_MAIN(TestUiImages)
#include "test_ui_images.moc"
