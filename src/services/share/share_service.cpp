// Sharing: the desktop portal's e-mail composer (org.freedesktop.portal.Email, with files as
// attachments) when the session bus offers it; otherwise the desktop's handler: a mailto:
// address for text and links, the file manager on the shared files' folder for files. The
// result map tells which: the portal's answer (success, dismissed), or "unavailable" when the
// desktop cannot tell what the user did.

#include "extensions/control_families.h"
#include "models/diagnostics.h"
#include "models/errors.h"
#include "props/launch_url.h"
#include "services/desktop_portal/desktop_portal.h"
#include "services/service_support.h"

#include <QDBusMetaType>
#include <QDBusUnixFileDescriptor>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrlQuery>
#include <QUuid>

using namespace Qt::Literals::StringLiterals;

namespace {

// What one share call hands to the portal or to the desktop's handler; files holds local paths,
// already written to disk for data-only items.
struct ShareRequest {
    QString subject;
    QString body;
    QStringList files; // paths
};

QString textArg(const Value &args, const char *key)
{
    // A string as it is, nil as an empty text, any other value in its text form.
    const Value v = args[key];
    return v.isString() ? v.toString() : v.isNil() ? QString() : v.toText();
}

// The reply of every share: status is success, dismissed or unavailable, and raw names the source
// (the portal with its response code, or the desktop handler used).
Value result(const QString &status, const QString &raw) { return ValueMap{{"status", status}, {"raw", raw}}; }

// The path of one share file map: its own path, or its bytes written to a temporary file.
QString filePath(const Value &item, const QString &tempDir)
{
    const QString path = item["path"].toString();
    QString name = item["name"].toString().trimmed();
    if (name.isEmpty())
        name = QFileInfo(path).fileName();
    if (name.isEmpty())
        name = u"shared_file"_s;
    // A given path wins: the name and any data are then ignored, and the file is shared from where
    // it is.
    if (!path.isEmpty())
        return path;
    const Value data = item["data"];
    if (data.isNil())
        throw VornError(u"A shared file needs a \"path\" or \"data\""_s);
    QByteArray bytes;
    if (data.isBytes()) {
        bytes = data.bytes();
    } else if (data.isList()) {
        for (const Value &b : data.list()) {
            if (!b.isInt())
                throw TypeError(u"data must be Uint8List or List<int>"_s);
            // The char cast keeps only the low byte, so 300 is stored as 44.
            bytes.append(char(b.toInt()));
        }
    } else {
        throw TypeError(u"data must be Uint8List or List<int>"_s);
    }
    QDir().mkpath(tempDir);
    // QFileInfo::fileName drops any folders in the name, so "a/b.txt" is written as b.txt directly
    // inside tempDir; QSaveFile only puts the file in place on commit.
    QSaveFile file(QDir(tempDir).filePath(QFileInfo(name).fileName()));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw VornError(u"Cannot write the shared file %1: %2"_s.arg(file.fileName(), file.errorString()));
    return file.fileName();
}

class ShareService : public MethodService {
public:
    explicit ShareService(ControlPtr c) : MethodService(std::move(c), u"Share"_s, u"ShareService"_s) {}

protected:
    bool handle(const QString &name, const Value &args, const MethodReply &reply) override
    {
        ShareRequest r;
        if (name == "share_text"_L1) {
            r.subject = textArg(args, "subject");
            if (r.subject.isEmpty())
                r.subject = textArg(args, "title");
            r.body = textArg(args, "text");
        } else if (name == "share_uri"_L1) {
            r.body = textArg(args, "uri");
        } else if (name == "share_files"_L1) {
            r.subject = textArg(args, "subject");
            if (r.subject.isEmpty())
                r.subject = textArg(args, "title");
            r.body = textArg(args, "text");
            // A new folder per call (the UUID as 32 hex digits without braces), so two calls with
            // the same file names do not write over each other.
            const QString tempDir = QDir(QDir::tempPath()).filePath(u"vorn-share-"_s
                                                                   + QUuid::createUuid().toString(QUuid::Id128));
            for (const Value &item : args["files"].list())
                r.files.append(filePath(item, tempDir));
            // Checked after the loop, so an empty or missing files list fails here, after any data
            // items were already written.
            if (r.files.isEmpty())
                throw VornError(u"share_files needs at least one file"_s);
        } else {
            return false;
        }
        share(r, reply);
        return true;
    }

private:
    void share(const ShareRequest &r, const MethodReply &reply)
    {
        // Registers the D-Bus type for the list of file descriptors once per process, before the
        // first attachment is marshalled.
        static const bool registered = [] {
            qDBusRegisterMetaType<QList<QDBusUnixFileDescriptor>>();
            return true;
        }();
        (void)registered;
        QVariantMap options;
        if (!r.subject.isEmpty())
            options.insert(u"subject"_s, r.subject);
        if (!r.body.isEmpty())
            options.insert(u"body"_s, r.body);
        QList<QDBusUnixFileDescriptor> fds;
        // Shared so the answer callback can hold the opened files: their descriptors stay open
        // until the portal has answered.
        auto open = std::make_shared<QList<std::shared_ptr<QFile>>>();
        for (const QString &path : r.files) {
            auto file = std::make_shared<QFile>(path);
            if (!file->open(QIODevice::ReadOnly))
                throw VornError(u"Cannot open the shared file %1: %2"_s.arg(path, file->errorString()));
            fds.append(QDBusUnixFileDescriptor(file->handle()));
            open->append(file);
        }
        if (!fds.isEmpty())
            options.insert(u"attachment_fds"_s, QVariant::fromValue(fds));
        PortalRequest::start(u"org.freedesktop.portal.Email"_s, u"ComposeEmail"_s, {PortalRequest::parentWindow()},
                             options, guard(), [reply, open](uint response, const QVariantMap &) {
            // The portal's response codes: 0 sent, 1 cancelled by the user; anything else (the
            // portal uses 2 for other endings) is reported as unavailable.
            const QString status = response == 0 ? u"success"_s : response == 1 ? u"dismissed"_s : u"unavailable"_s;
            reply(result(status, u"org.freedesktop.portal.Email:"_s + QString::number(response)), std::nullopt);
        }, [r, reply](const QString &why) {
            VORN_DEBUG(u"ShareService: no desktop portal ("_s + why + u"); using the desktop's handler"_s);
            reply(desktopShare(r), std::nullopt);
        });
    }

    static Value desktopShare(const ShareRequest &r)
    {
        // Only the first file's folder is opened, in the file manager; the desktop cannot tell
        // whether the user then shared anything.
        if (!r.files.isEmpty()) {
            const bool opened = QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(r.files.first()).absolutePath()));
            return result(u"unavailable"_s, opened ? u"file manager"_s : u"no handler"_s);
        }
        QUrl mail(u"mailto:"_s);
        QUrlQuery query;
        if (!r.subject.isEmpty())
            query.addQueryItem(u"subject"_s, QString::fromUtf8(QUrl::toPercentEncoding(r.subject)));
        query.addQueryItem(u"body"_s, QString::fromUtf8(QUrl::toPercentEncoding(r.body)));
        mail.setQuery(query);
        openWebBrowser(Url{mail.toString(QUrl::FullyEncoded), std::nullopt}, LaunchMode::ExternalApplication);
        return result(u"unavailable"_s, u"mailto"_s);
    }
};

} // namespace

VORN_SERVICE(share)
{
    table.add("Share"_L1, [](const ControlPtr &c) { return std::make_unique<ShareService>(c); });
}
