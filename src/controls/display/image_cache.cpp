/*
 * Keeps one process-wide store of decoded raster images, parsed SVG documents and pending web
 * fetches for the GUI thread. Raster bytes go through decodeBytes, which scales and premultiplies
 * them, and land in m_decoded under a key that also carries the requested decode size, so one
 * source decoded at two sizes takes two entries. decodeFile builds its key from the file's
 * absolute path, size and modification time, so an edited file misses the cache instead of reusing
 * old pixels. svgFile keeps renderers in m_svg and parses again when the file's size or time
 * changes. fetch gathers every waiter for an address in m_waiting and sends one network request,
 * whose reply goes to all of them.
 */
#include "controls/display/image_cache.h"

#include "models/diagnostics.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QStandardPaths>
#include <QSvgRenderer>

namespace {

// The decode size joins the key only when at least one side is positive. For example, key "a" with
// 200x0 gives "a@200x0", while an unset or 0x0 size keeps plain "a", so it shares the entry of the
// unscaled decode.
QString sizedKey(const QString &key, QSize decodeSize)
{
    return decodeSize.width() <= 0 && decodeSize.height() <= 0
               ? key
               : QStringLiteral("%1@%2x%3").arg(key).arg(decodeSize.width()).arg(decodeSize.height());
}

DecodedImage decodeBytes(const QByteArray &bytes, QSize decodeSize)
{
    DecodedImage out;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    // With one side zero, the missing side follows the image's own ratio. A 400x200 image asked
    // for 100x0 gets width 100 and height round(200*100/400)=50, never below 1. If the reader
    // cannot report its own size, no scaling is set and the image decodes at full size.
    if (decodeSize.width() > 0 || decodeSize.height() > 0) {
        const QSize own = reader.size();
        QSize scaled = decodeSize;
        if (own.isValid() && !own.isEmpty()) {
            if (scaled.width() <= 0)
                scaled.setWidth(qMax(1, qRound(own.width() * qreal(scaled.height()) / own.height())));
            if (scaled.height() <= 0)
                scaled.setHeight(qMax(1, qRound(own.height() * qreal(scaled.width()) / own.width())));
            reader.setScaledSize(scaled);
        }
    }
    // A format that supports animation counts as animated unless it reports exactly one frame, so
    // any other count, including zero, keeps the encoded bytes for playback.
    const bool animated = reader.supportsAnimation() && reader.imageCount() != 1;
    QImage image = reader.read();
    if (image.isNull()) {
        // Empty input gets a fixed message; otherwise the reader's own error text is passed on.
        out.error = bytes.isEmpty() ? QStringLiteral("no image data") : reader.errorString();
        return out;
    }
    // The painter's own format: frames are then shared as they are, never converted per view.
    out.image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Only animated images keep their encoded bytes, and costOf counts them, so an animation
    // weighs its first frame plus its encoded size.
    if (animated)
        out.animated = bytes;
    return out;
}

qint64 costOf(const DecodedImage &d)
{
    // The cost is at least 1, so every entry counts against the limit. QCache drops the least
    // recently used entries once the total passes maxCost, and does not keep an entry that alone
    // costs more than the limit.
    return std::max<qint64>(1, d.image.sizeInBytes() + d.animated.size());
}

} // namespace

ImageCache &ImageCache::instance()
{
    // Allocated and never deleted, so the caches and the network manager stay valid for the whole
    // process.
    static ImageCache *cache = new ImageCache; // lives as long as the process
    return *cache;
}

ImageCache::ImageCache()
{
    m_decoded.setMaxCost(128LL * 1024 * 1024);
    m_svg.setMaxCost(32LL * 1024 * 1024);
}

void ImageCache::clear()
{
    m_decoded.clear();
    m_svg.clear();
}

std::optional<DecodedImage> ImageCache::cached(const QString &key, QSize decodeSize)
{
    // Returns a copy; QImage and QByteArray share their data implicitly, so the copy does not
    // duplicate pixels.
    if (const DecodedImage *hit = m_decoded.object(sizedKey(key, decodeSize)))
        return *hit;
    return std::nullopt;
}

DecodedImage ImageCache::decode(const QString &key, const QByteArray &bytes, QSize decodeSize)
{
    // An empty key bypasses the cache both ways: no lookup and no insert.
    if (!key.isEmpty())
        if (auto hit = cached(key, decodeSize))
            return *hit;
    DecodedImage decoded = decodeBytes(bytes, decodeSize);
    // Failures are not stored, so a later call with the same key tries to decode again. QCache
    // owns the heap copy it is given.
    if (decoded.ok() && !key.isEmpty())
        m_decoded.insert(sizedKey(key, decodeSize), new DecodedImage(decoded), costOf(decoded));
    return decoded;
}

DecodedImage ImageCache::decodeFile(const QString &path, QSize decodeSize)
{
    const QFileInfo info(path);
    // Missing paths and directories return an error without touching either cache.
    if (!info.isFile())
        return {{}, {}, QStringLiteral("No such file: %1").arg(path)};
    // A rewrite that changes the size or the time yields a new key; the old entry is not removed
    // and simply ages out of the cache.
    const QString key = QStringLiteral("file:%1:%2:%3")
                            .arg(info.absoluteFilePath())
                            .arg(info.size())
                            .arg(info.lastModified().toMSecsSinceEpoch());
    // Checked before the file is opened, so a hit costs only the file information already read,
    // not a read of the file.
    if (auto hit = cached(key, decodeSize))
        return *hit;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, {}, file.errorString()};
    return decode(key, file.readAll(), decodeSize);
}

QString ImageCache::svgKey(const QString &path)
{
    // Relative paths resolve against the current directory; the path is only cleaned, with no case
    // folding or link resolution.
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

std::shared_ptr<QSvgRenderer> ImageCache::svgFile(const QString &path, QString *error)
{
    const QString key = svgKey(path);
    const QFileInfo info(key);
    if (!info.isFile()) {
        if (error)
            *error = QStringLiteral("No such file: %1").arg(path);
        return nullptr;
    }
    // A stale entry is not removed here; the insert below replaces it under the same key.
    if (const SvgEntry *hit = m_svg.object(key)) {
        if (hit->modified == info.lastModified() && hit->size == info.size())
            return hit->renderer;
    }
    // Counted before the file is opened, so an unreadable or invalid file also counts as a parse.
    ++m_svgParses;
    QFile file(key);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return nullptr;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    auto renderer = svgData(bytes, error);
    if (!renderer)
        return nullptr;
    // The cost is the file's byte count (at least 1), not the renderer's memory. The stored time
    // and size come from the file information read before the file was.
    m_svg.insert(key, new SvgEntry{renderer, info.lastModified(), info.size()}, std::max<qint64>(1, bytes.size()));
    return renderer;
}

std::shared_ptr<QSvgRenderer> ImageCache::svgData(const QByteArray &bytes, QString *error)
{
    auto renderer = std::make_shared<QSvgRenderer>();
    // A document that fails to load and one that loads but is invalid both give the same fixed
    // message.
    if (!renderer->load(bytes) || !renderer->isValid()) {
        if (error)
            *error = QStringLiteral("Not a valid SVG document");
        return nullptr;
    }
    return renderer;
}

void ImageCache::fetch(const QUrl &url, QObject *receiver,
                       std::function<void(const QByteArray &, const QString &)> done)
{
    // The first caller for an address creates its waiter list and starts the request. Later
    // callers only append and return, so overlapping requests for one address share one reply.
    auto waiting = m_waiting.find(url);
    const bool started = waiting != m_waiting.end();
    if (!started)
        waiting = m_waiting.insert(url, {});
    waiting->append({receiver, std::move(done)});
    if (started)
        return;
    // The network manager and its disk cache are created on the first fetch. Without a writable
    // cache folder, requests go out with no disk cache.
    if (!m_network) {
        m_network = new QNetworkAccessManager(this);
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        if (!folder.isEmpty()) {
            auto *disk = new QNetworkDiskCache(m_network);
            disk->setCacheDirectory(folder + QStringLiteral("/images"));
            disk->setMaximumCacheSize(256LL * 1024 * 1024);
            m_network->setCache(disk);
        }
    }
    QNetworkRequest request(url);
    // PreferCache serves a stored response when there is one, even a stale one, and uses the
    // network otherwise. The transfer is aborted after 30 seconds without data.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    request.setTransferTimeout(30000);
    QNetworkReply *reply = m_network->get(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply, url] {
        // deleteLater keeps the reply alive until this handler has returned.
        reply->deleteLater();
        QByteArray bytes;
        QString error;
        // With no HTTP status the attribute converts to 0, so only a network error or a status of
        // 400 or above counts as a failure.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() != QNetworkReply::NoError)
            error = reply->errorString();
        else if (status >= 400)
            error = QStringLiteral("HTTP status %1").arg(status);
        else
            bytes = reply->readAll();
        if (!error.isEmpty())
            VORN_DEBUG(QStringLiteral("Image failed to load: %1: %2").arg(url.toString(), error));
        // The list is taken out before any callback runs, so a callback that fetches the same
        // address again starts a new request instead of joining this finished one.
        const QList<Waiter> waiters = m_waiting.take(url);
        for (const Waiter &w : waiters) {
            // The QPointer is null once its receiver was destroyed; that waiter's callback is
            // skipped because it may refer to the destroyed object.
            if (!w.receiver)
                continue;
            try {
                // Each callback runs in its own try, so one that throws does not stop the
                // remaining waiters from being called.
                w.done(bytes, error);
            } catch (const std::exception &e) {
                VORN_DEBUG(QStringLiteral("Image arrival failed: ") + QString::fromUtf8(e.what()));
            }
        }
    });
}
