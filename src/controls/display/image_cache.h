#pragma once

// The images every image view shares (GUI thread only):
// - decoded raster images in memory, bounded by their size in bytes (least recently used go
//   first); an animated image keeps its encoded bytes, which each view plays itself;
// - parsed SVG documents of local files, bounded by the size of their files, keyed by the
//   absolute, cleaned path exactly as written (on a case-sensitive file system two paths that
//   differ in case are two documents). A document is read whole when parsed: no file stays open.
//   A file changed on disk since it was parsed is parsed again;
// - web addresses, fetched without blocking (one request per address, however many views ask)
//   through an on-disk cache in the user's cache folder.

#include <QByteArray>
#include <QCache>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QSvgRenderer;

struct DecodedImage {
    QImage image;        // the still image, or the first frame of an animation
    QByteArray animated; // encoded bytes of an animated image (empty for a still one)
    QString error;       // why it could not be decoded (then image is null)
    bool ok() const { return !image.isNull(); }
};

class ImageCache : public QObject {
    Q_OBJECT
public:
    static ImageCache &instance();

    // Raster bytes decoded at their own size, or scaled to decodeSize (one side 0: that side
    // follows the aspect ratio). key names the bytes for the memory cache (empty: not cached).
    DecodedImage decode(const QString &key, const QByteArray &bytes, QSize decodeSize = {});
    // The raster image of a local file (cached by path, size and modification time).
    DecodedImage decodeFile(const QString &path, QSize decodeSize = {});
    // A decoded image already in memory, if any.
    std::optional<DecodedImage> cached(const QString &key, QSize decodeSize = {});

    // The parsed SVG document of a local file, or null with the reason in error.
    std::shared_ptr<QSvgRenderer> svgFile(const QString &path, QString *error = nullptr);
    static std::shared_ptr<QSvgRenderer> svgData(const QByteArray &bytes, QString *error = nullptr);
    // The key under which svgFile() keeps a path's document.
    static QString svgKey(const QString &path);
    int svgDocuments() const { return m_svg.count(); }
    // Parses done by svgFile() since start (tests see hits and misses with it).
    quint64 svgParses() const { return m_svgParses; }

    // Fetches an address; done(bytes, error) runs once, later, on the GUI thread, unless the
    // receiver is gone by then. A failure gives a non-empty error.
    void fetch(const QUrl &url, QObject *receiver, std::function<void(const QByteArray &, const QString &)> done);

    // Limits in bytes (defaults: 128 MiB of decoded images, 32 MiB of SVG files).
    void setMemoryLimit(qint64 bytes) { m_decoded.setMaxCost(bytes); }
    void setSvgLimit(qint64 bytes) { m_svg.setMaxCost(bytes); }
    void clear();

private:
    ImageCache();
    struct SvgEntry {
        std::shared_ptr<QSvgRenderer> renderer;
        QDateTime modified;
        qint64 size = 0;
    };
    struct Waiter {
        QPointer<QObject> receiver;
        std::function<void(const QByteArray &, const QString &)> done;
    };
    QCache<QString, DecodedImage> m_decoded;
    QCache<QString, SvgEntry> m_svg;
    QHash<QUrl, QList<Waiter>> m_waiting;
    QNetworkAccessManager *m_network = nullptr;
    quint64 m_svgParses = 0;
};
