/*
 * Keeps the files of the last pick open and uploads them on request, one streamed HTTP request per
 * file. remember replaces the list and opens each file read-only, and pickedFiles numbers the
 * files by their position. upload finds each requested file by that id, or else by name, and hands
 * it to send. send reopens the held file, streams it with the chosen verb, and reports the start,
 * progress, success or error as upload events on the control.
 */
#include "services/file_picker/file_uploads.h"

#include "models/diagnostics.h"

#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

FileUploads::FileUploads(const ControlPtr &control, QObject *parent)
    : QObject(parent), m_control(control), m_network(new QNetworkAccessManager(this))
{
}

FileUploads::~FileUploads() = default;

// A file that cannot be opened is still listed; send then opens it by its path instead.
void FileUploads::remember(const QStringList &paths)
{
    m_files.clear();
    for (const QString &path : paths) {
        auto picked = std::make_shared<Picked>();
        const QFileInfo info(path);
        picked->name = info.fileName();
        picked->path = info.absoluteFilePath();
        picked->size = info.size();
        picked->file = std::make_shared<QFile>(picked->path);
        if (!picked->file->open(QIODevice::ReadOnly))
            VORN_DEBUG(QStringLiteral("FilePicker: cannot open %1: %2").arg(path, picked->file->errorString()));
        m_files.append(picked);
    }
}

ValueList FileUploads::pickedFiles() const
{
    ValueList out;
    // Ids are positions in m_files, so they hold only until the list changes through a new pick or
    // a finished upload.
    for (qsizetype i = 0; i < m_files.size(); ++i) {
        const Picked &p = *m_files.at(i);
        out.append(ValueMap{{"id", i}, {"name", p.name}, {"path", p.path}, {"size", p.size}});
    }
    return out;
}

QUrl FileUploads::targetUrl(const QString &uploadUrl, const QString &pageUrl)
{
    QUrl url(uploadUrl);
    if (!url.authority().isEmpty())
        return url;
    const QUrl page(pageUrl);
    QUrl target;
    const QString scheme = page.scheme().toLower();
    target.setScheme(scheme == QLatin1String("https") || scheme == QLatin1String("wss") ? QStringLiteral("https")
                                                                                         : QStringLiteral("http"));
    target.setHost(page.host());
    if (page.port() >= 0)
        target.setPort(page.port());
    target.setPath(url.path().startsWith(QLatin1Char('/')) ? url.path() : QLatin1Char('/') + url.path());
    target.setQuery(url.query());
    return target;
}

void FileUploads::upload(const Value &files, const QString &pageUrl)
{
    if (!files.isList() || m_files.isEmpty())
        return;
    for (const Value &item : files.list()) {
        const Value id = item["id"];
        const QString name = item["name"].toString();
        std::shared_ptr<Picked> picked;
        // A valid integer id wins; otherwise the first file with the given name is taken.
        if (id.isInt() && id.toInt() >= 0 && id.toInt() < m_files.size()) {
            picked = m_files.at(id.toInt());
        } else {
            for (const auto &p : std::as_const(m_files)) {
                if (p->name == name) {
                    picked = p;
                    break;
                }
            }
        }
        if (!picked) {
            VORN_DEBUG(QStringLiteral("FilePicker Error: File '%1' (id: %2) not found.").arg(name, id.toText()));
            continue;
        }
        send(picked, targetUrl(item["upload_url"].toString(), pageUrl), item["method"].toString().toUtf8());
    }
}

// Events are dropped once the control is gone.
void FileUploads::report(const QString &fileName, const Value &progress, const Value &error)
{
    if (ControlPtr c = m_control.lock())
        c->triggerEvent(QStringLiteral("upload"), ValueMap{{"file_name", fileName}, {"progress", progress},
                                                           {"error", error}});
}

void FileUploads::send(const std::shared_ptr<Picked> &picked, const QUrl &url, const QByteArray &method)
{
    VORN_DEBUG(QStringLiteral("Uploading ") + picked->name);
    // Each upload reads the file from its start through its own open file description (of the
    // held handle, so a file renamed or removed since the pick still uploads), so a retry or two
    // uploads of one file never share a position.
    const bool held = picked->file->isOpen();
    // A held file is reopened as /proc/self/fd/<n>, which starts a new description at offset 0; a
    // file that failed to open at pick time is opened by path. The body is owned by this object
    // until the reply takes it.
    auto body = new QFile(held ? QStringLiteral("/proc/self/fd/%1").arg(picked->file->handle()) : picked->path, this);
    if (!body->open(QIODevice::ReadOnly)) {
        report(picked->name, {}, body->errorString());
        delete body;
        return;
    }
    QNetworkRequest request(url);
    // The length sent is the size at pick time.
    request.setHeader(QNetworkRequest::ContentLengthHeader, picked->size);
    // Every write counts for the tenths below (by default progress is reported at most every 100 ms).
    request.setAttribute(QNetworkRequest::EmitAllUploadProgressSignalsAttribute, true);
    report(picked->name, 0.0, {});
    // An empty method means POST, and verbs other than PUT and POST go out as custom requests.
    const QByteArray verb = method.isEmpty() ? QByteArray("POST") : method.toUpper();
    QNetworkReply *reply = verb == "PUT"    ? m_network->put(request, body)
                         : verb == "POST" ? m_network->post(request, body)
                                          : m_network->sendCustomRequest(request, verb, body);
    body->setParent(reply);
    auto progress = std::make_shared<double>(0.0);
    auto threshold = std::make_shared<double>(0.0);
    const qint64 size = picked->size;
    const QString name = picked->name;
    // A report goes out when the fraction reaches the threshold, which then rises by 0.1. E.g.
    // writes reaching 50, 80 and 120 of 1000 bytes report 0.05 and 0.12. A fraction of exactly 1.0
    // is left to the finished handler.
    connect(reply, &QNetworkReply::uploadProgress, this, [this, progress, threshold, size, name](qint64 sent, qint64) {
        if (size <= 0 || sent <= 0)
            return; // (0, 0) only says the upload part is over
        *progress = double(sent) / double(size);
        if (*progress >= *threshold) {
            *threshold += 0.1;
            if (*progress != 1.0)
                report(name, *progress, {});
        }
    });
    std::weak_ptr<Picked> weak = picked;
    connect(reply, &QNetworkReply::finished, this, [this, reply, progress, weak, name, size] {
        reply->deleteLater();
        // No HTTP status means no response came, so the network error is reported. Codes 200 to
        // 204 count as success; any other status reports the response body.
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid()) {
            report(name, {}, reply->errorString());
            return;
        }
        const int code = status.toInt();
        if (code < 200 || code > 204) {
            report(name, {}, QStringLiteral("Upload endpoint returned code %1: %2")
                                 .arg(code).arg(QString::fromUtf8(reply->readAll())));
            return;
        }
        // Success reports 1.0 for an empty file, else the last fraction measured. It also removes
        // the file from the list, which shifts the ids of the files after it.
        report(name, size <= 0 ? 1.0 : *progress, {});
        if (auto p = weak.lock())
            m_files.removeOne(p);
    });
}
