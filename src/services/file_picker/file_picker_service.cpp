// Native file dialogs (the desktop portal's when the session bus offers one, Qt's own dialog
// otherwise) and the uploads of picked files, streamed from disk with "upload" progress events.

#include "extensions/control_families.h"
#include "framework/control_widget.h"
#include "models/diagnostics.h"
#include "models/errors.h"
#include "services/desktop_portal/desktop_portal.h"
#include "services/file_picker/file_uploads.h"
#include "services/service_support.h"
#include "session/vorn_backend.h"

#include <QDir>
#include <QFileInfo>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSaveFile>
#include <QUrl>

using namespace Qt::Literals::StringLiterals;

namespace {

// FileType picks the filter that filterOf builds; Custom is also forced whenever any extension is
// given.
enum class FileType { Any, Media, Image, Video, Audio, Custom };

// The settings of one dialog. kind chooses between the portal's OpenFile and SaveFile and between
// Qt's file and folder dialog; multiple matters only for Open, and fileName only for Save.
struct DialogRequest {
    enum Kind { Open, Save, Folder } kind = Open;
    QString title;
    QString initialDirectory;
    FileType type = FileType::Any;
    QStringList extensions;
    bool multiple = false;
    QString fileName;
};

// The answer of a dialog: the chosen paths (empty when cancelled).
using DialogDone = std::function<void(const QStringList &paths)>;

DialogRequest readRequest(DialogRequest::Kind kind, const Value &args)
{
    DialogRequest r;
    r.kind = kind;
    r.title = args["dialog_title"].toString();
    r.initialDirectory = args["initial_directory"].toString();
    // The type name is matched case-insensitively, and an unknown or missing name falls back to
    // Any, i.e. no filter.
    const QString type = args["file_type"].toString().toLower();
    r.type = type == "media"_L1 ? FileType::Media : type == "image"_L1 ? FileType::Image
           : type == "video"_L1 ? FileType::Video : type == "audio"_L1 ? FileType::Audio
           : type == "custom"_L1 ? FileType::Custom : FileType::Any;
    // Each extension loses one leading dot and empty ones are dropped, so ".PNG" and "PNG" both
    // give "PNG"; entries that are not strings use their textual form.
    for (const Value &e : args["allowed_extensions"].list()) {
        QString ext = e.isString() ? e.toString() : e.toText();
        if (ext.startsWith(u'.'))
            ext.remove(0, 1);
        if (!ext.isEmpty())
            r.extensions.append(ext);
    }
    // A non-empty extension list overrides the named type, e.g. file_type "image" with ["pdf"]
    // offers only PDF files.
    if (!r.extensions.isEmpty())
        r.type = FileType::Custom;
    return r;
}

// The filter of a request: (name, MIME types, globs).
struct Filter {
    QString name;
    QStringList mimeTypes;
    QStringList globs;
};

// Named types give MIME types only, while custom extensions give globs only, in lower and upper
// case. E.g. "Jpg" gives "*.jpg" and "*.JPG", but "001" gives just "*.001" because its cases are
// equal. The filter's name is the extensions joined by ", ".
std::optional<Filter> filterOf(const DialogRequest &r)
{
    switch (r.type) {
    case FileType::Any:
        return std::nullopt;
    case FileType::Media:
        return Filter{u"Media"_s, {u"image/*"_s, u"video/*"_s}, {}};
    case FileType::Image:
        return Filter{u"Images"_s, {u"image/*"_s}, {}};
    case FileType::Video:
        return Filter{u"Videos"_s, {u"video/*"_s}, {}};
    case FileType::Audio:
        return Filter{u"Audio"_s, {u"audio/*"_s}, {}};
    case FileType::Custom: {
        Filter f{r.extensions.join(u", "_s), {}, {}};
        for (const QString &ext : r.extensions) {
            f.globs.append(u"*."_s + ext.toLower());
            if (ext.toUpper() != ext.toLower())
                f.globs.append(u"*."_s + ext.toUpper());
        }
        return f;
    }
    }
    // Reached only if the enum holds a value outside its listed members.
    return std::nullopt;
}

// ---- The desktop portal's dialogs ------------------------------------------------------------

void portalDialog(const DialogRequest &r, QObject *context, DialogDone done, std::function<void(QString)> failed)
{
    // current_folder is sent as the path in the file system's encoding, as a byte array ending in
    // a NUL byte.
    QVariantMap options;
    if (!r.initialDirectory.isEmpty())
        options.insert(u"current_folder"_s, QFile::encodeName(r.initialDirectory) + '\0');
    // Rules use kind 1 for MIME types and 0 for globs. The single filter is both the only filter
    // offered and the preselected one.
    if (const std::optional<Filter> f = filterOf(r)) {
        PortalFilter filter{f->name, {}};
        for (const QString &m : f->mimeTypes)
            filter.rules.append({1, m});
        for (const QString &g : f->globs)
            filter.rules.append({0, g});
        options.insert(u"filters"_s, QVariant::fromValue(PortalFilterList{filter}));
        options.insert(u"current_filter"_s, QVariant::fromValue(filter));
    }
    QString method = u"OpenFile"_s;
    if (r.kind == DialogRequest::Save) {
        method = u"SaveFile"_s;
        if (!r.fileName.isEmpty())
            options.insert(u"current_name"_s, r.fileName);
    } else {
        // Open and Folder both call OpenFile; Folder sets directory, and multiple selection is
        // asked only for Open.
        options.insert(u"multiple"_s, r.kind == DialogRequest::Open && r.multiple);
        options.insert(u"directory"_s, r.kind == DialogRequest::Folder);
    }
    const QString title = !r.title.isEmpty() ? r.title
                        : r.kind == DialogRequest::Save ? u"Save file"_s
                        : r.kind == DialogRequest::Folder ? u"Choose a folder"_s : u"Open file"_s;
    // The portal gets the parent window id and the title, then the options. Only response 0 yields
    // paths, and of its uris only local file URLs are kept, so a cancel or a remote pick reaches
    // done as an empty list.
    PortalRequest::start(u"org.freedesktop.portal.FileChooser"_s, method, {PortalRequest::parentWindow(), title},
                         options, context, [done](uint response, const QVariantMap &results) {
        QStringList paths;
        if (response == 0) {
            for (const QString &uri : portal::strings(results.value(u"uris"_s))) {
                const QUrl url(uri);
                if (url.isLocalFile())
                    paths.append(url.toLocalFile());
            }
        }
        done(paths);
    }, std::move(failed));
}

// ---- Qt's dialog ----------------------------------------------------------------------------

void qtDialog(const Control &control, const DialogRequest &r, QObject *context, DialogDone done)
{
    // Qt's dialog is created from QML in the page's engine; without a page or engine this throws
    // instead of calling done.
    ControlWidget *page = services::pageWidget(control);
    QQmlEngine *engine = page ? page->context()->engine() : nullptr;
    if (!engine)
        throw VornError(u"No window to show a file dialog over"_s);
    QQmlComponent component(engine);
    const bool folder = r.kind == DialogRequest::Folder;
    component.setData(folder ? "import QtQuick\nimport QtQuick.Dialogs\nFolderDialog {}\n"
                             : "import QtQuick\nimport QtQuick.Dialogs\nFileDialog {}\n", QUrl());
    QVariantMap props;
    if (!r.title.isEmpty())
        props.insert(u"title"_s, r.title);
    if (!r.initialDirectory.isEmpty())
        props.insert(u"currentFolder"_s, QUrl::fromLocalFile(r.initialDirectory));
    props.insert(u"parentWindow"_s, QVariant::fromValue<QWindow *>(page->window()));
    if (!folder) {
        // fileMode 2 saves, 1 opens several files and 0 opens one.
        props.insert(u"fileMode"_s, r.kind == DialogRequest::Save ? 2 : r.multiple ? 1 : 0);
        if (const std::optional<Filter> f = filterOf(r)) {
            QStringList globs = f->globs;
            // Qt's name filters need globs, so named types map their MIME types to fixed extension
            // lists, e.g. Media gives "Media (*.png … *.mov)" from the image and video entries.
            if (globs.isEmpty()) {
                static const QHash<QString, QString> byMime = {
                    {u"image/*"_s, u"*.png *.jpg *.jpeg *.gif *.bmp *.webp *.svg"_s},
                    {u"video/*"_s, u"*.mp4 *.mkv *.webm *.avi *.mov"_s},
                    {u"audio/*"_s, u"*.mp3 *.ogg *.wav *.flac *.m4a"_s}};
                for (const QString &m : f->mimeTypes)
                    globs.append(byMime.value(m));
            }
            props.insert(u"nameFilters"_s, QStringList{u"%1 (%2)"_s.arg(f->name, globs.join(u' '))});
        }
        // The proposed name is joined onto the initial directory, or onto the home directory when
        // none is given, e.g. "a.txt" with "/tmp" preselects /tmp/a.txt.
        if (r.kind == DialogRequest::Save && !r.fileName.isEmpty())
            props.insert(u"selectedFile"_s, QUrl::fromLocalFile(QDir(r.initialDirectory.isEmpty() ? QDir::homePath()
                                                                 : r.initialDirectory).filePath(r.fileName)));
    }
    QObject *dialog = component.createWithInitialProperties(props);
    if (!dialog)
        throw VornError(u"Cannot open a file dialog: "_s + component.errorString());
    // Parented to context, the dialog goes away with the service's guard object if it is never
    // answered.
    dialog->setParent(context);
    // Both accepted and rejected end here, so done runs once per shown dialog with only the local
    // URLs as paths.
    auto finish = [dialog, done, folder](bool accepted) {
        QStringList paths;
        if (accepted) {
            QList<QUrl> urls;
            if (folder)
                urls.append(dialog->property("selectedFolder").toUrl());
            else
                urls = dialog->property("selectedFiles").value<QList<QUrl>>();
            for (const QUrl &u : urls) {
                if (u.isLocalFile())
                    paths.append(u.toLocalFile());
            }
        }
        dialog->deleteLater();
        done(paths);
    };
    QObject::connect(dialog, SIGNAL(accepted()), new services::FunctionSlot(dialog, [finish] { finish(true); }), SLOT(run()));
    QObject::connect(dialog, SIGNAL(rejected()), new services::FunctionSlot(dialog, [finish] { finish(false); }), SLOT(run()));
    // open is invoked by name on the QML object; done runs later, from one of the two connections
    // above.
    QMetaObject::invokeMethod(dialog, "open");
}

// ---- The service ----------------------------------------------------------------------------

class FilePickerService : public MethodService {
public:
    explicit FilePickerService(ControlPtr c) : MethodService(std::move(c), u"FilePicker"_s, u"FilePickerService"_s) {}

protected:
    // pick_files remembers the chosen files and answers with their id, name, path and size. A
    // cancel remembers an empty list, which forgets the previous pick.
    bool handle(const QString &name, const Value &args, const MethodReply &reply) override
    {
        if (name == "pick_files"_L1) {
            DialogRequest r = readRequest(DialogRequest::Open, args);
            r.multiple = services::requiredBool(args, "allow_multiple");
            showDialog(r, reply, [this, reply](const QStringList &paths) {
                m_uploads->remember(paths);
                reply(m_uploads->pickedFiles(), std::nullopt);
            });
        } else if (name == "save_file"_L1) {
            // save_file writes only once a path is chosen. QSaveFile commits the whole content at
            // once, so a failed write leaves any earlier file at that path unchanged.
            DialogRequest r = readRequest(DialogRequest::Save, args);
            r.fileName = args["file_name"].toString();
            const Value bytes = args["src_bytes"];
            showDialog(r, reply, [reply, bytes](const QStringList &paths) {
                if (paths.isEmpty()) {
                    reply({}, std::nullopt);
                    return;
                }
                // src_bytes may be bytes or a list of integers, each truncated to its low byte
                // (300 gives 44). Any other value writes nothing, yet the chosen path is still
                // returned.
                if (bytes.isBytes() || bytes.isList()) {
                    QByteArray data = bytes.bytes();
                    if (bytes.isList()) {
                        for (const Value &b : bytes.list())
                            data.append(char(b.toInt()));
                    }
                    QSaveFile file(paths.first());
                    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
                        reply({}, u"Cannot write %1: %2"_s.arg(paths.first(), file.errorString()));
                        return;
                    }
                }
                reply(paths.first(), std::nullopt);
            });
        } else if (name == "get_directory_path"_L1) {
            // A cancelled folder choice answers with a null value.
            showDialog(readRequest(DialogRequest::Folder, args), reply, [reply](const QStringList &paths) {
                reply(paths.isEmpty() ? Value() : Value(paths.first()), std::nullopt);
            });
        } else if (name == "upload"_L1) {
            // Uploads run in the background and the method answers at once; progress and errors
            // arrive later as upload events. Without a backend, relative upload addresses have no
            // page to resolve against.
            VornBackend *backend = control()->backend();
            m_uploads->upload(args["files"], backend ? backend->pageUrl() : QString());
            reply({}, std::nullopt);
        } else {
            return false;
        }
        return true;
    }

    // The uploads helper is created on the first sync as a child of the guard object; release only
    // drops the pointer.
    void sync() override
    {
        if (!m_uploads)
            m_uploads = new FileUploads(control(), guard());
    }

    void release() override { m_uploads = nullptr; }

private:
    // One dialog at a time is the desktop's way too; the portal first, Qt's when it cannot be asked.
    void showDialog(const DialogRequest &r, const MethodReply &reply, DialogDone done)
    {
        // The fallback holds the control only weakly, so a control gone before the portal fails
        // gets no dialog and no reply. An error from Qt's dialog becomes the method's error reply.
        std::weak_ptr<Control> weak = control();
        QObject *context = guard();
        portalDialog(r, context, done, [weak, r, context, done, reply](const QString &why) {
            VORN_DEBUG(u"FilePicker: no desktop portal (%1); using Qt's dialog"_s.arg(why));
            ControlPtr c = weak.lock();
            if (!c)
                return;
            try {
                qtDialog(*c, r, context, done);
            } catch (const VornError &e) {
                reply({}, e.message());
            }
        });
    }

    FileUploads *m_uploads = nullptr;
};

} // namespace

// Registers the service for the FilePicker control type.
VORN_SERVICE(file_picker)
{
    table.add("FilePicker"_L1, [](const ControlPtr &c) { return std::make_unique<FilePickerService>(c); });
}
