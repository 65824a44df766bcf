/*
 * Keeps one decoded image per source key, shared by every caller. Bytes and files are decoded
 * synchronously on first request. A web address starts a single GET, and its callbacks wait in
 * m_waiting until the reply is decoded into m_images. Failed decodes are stored as null images, so
 * they are never retried.
 */
#include "painting/image_store.h"

#include "models/diagnostics.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

ImageStore &ImageStore::instance()
{
    static ImageStore *store = new ImageStore; // lives as long as the process
    return *store;
}

QString ImageStore::keyOf(const ImageSource &source) const
{
    // Memory sources have no location, so their key is the hash of the bytes plus their length.
    // File and web keys get different prefixes, so the same location never collides across the two
    // kinds.
    if (source.kind == ImageSource::Kind::Memory)
        return QStringLiteral("mem:%1:%2").arg(qHash(source.bytes)).arg(source.bytes.size());
    return (source.kind == ImageSource::Kind::File ? QStringLiteral("file:") : QStringLiteral("web:")) + source.location;
}

QImage ImageStore::image(const ImageSource &source, std::function<void()> arrived)
{
    const QString key = keyOf(source);
    // This also returns cached null images from failed decodes or fetches, which is why each
    // failure is reported only once.
    if (auto it = m_images.constFind(key); it != m_images.cend())
        return *it;
    if (source.kind != ImageSource::Kind::Web) {
        QImage decoded = source.kind == ImageSource::Kind::Memory ? QImage::fromData(source.bytes) : QImage(source.location);
        if (decoded.isNull())
            VORN_DEBUG(QStringLiteral("Decoration image could not be decoded: %1").arg(key.left(200)));
        m_images.insert(key, decoded);
        return decoded;
    }
    // The first request for an address creates the waiting list and sends the request. Later
    // requests only append their callback and get a null image.
    auto waiting = m_waiting.find(key);
    const bool started = waiting != m_waiting.end();
    if (!started)
        waiting = m_waiting.insert(key, {});
    if (arrived)
        waiting->append(std::move(arrived));
    if (started)
        return {};
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    QNetworkReply *reply = m_network->get(QNetworkRequest(QUrl(source.location)));
    connect(reply, &QNetworkReply::finished, this, [this, reply, key] {
        reply->deleteLater();
        QImage decoded;
        if (reply->error() == QNetworkReply::NoError)
            decoded = QImage::fromData(reply->readAll());
        else
            VORN_DEBUG(QStringLiteral("Decoration image failed to load: %1: %2").arg(key, reply->errorString()));
        // The image is stored before the waiting callbacks are taken and run, so a callback that
        // calls image() again gets the cached result instead of starting a new fetch.
        m_images.insert(key, decoded);
        const auto callbacks = m_waiting.take(key);
        for (const auto &cb : callbacks)
            cb();
    });
    return {};
}
