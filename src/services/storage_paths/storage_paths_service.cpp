// The platform's folders: the XDG base and user directories through QStandardPaths (the same
// application folders that start-up prepares for the Python program).

#include "extensions/control_families.h"
#include "services/service_support.h"

#include <QDir>
#include <QStandardPaths>

using namespace Qt::Literals::StringLiterals;

namespace {

// A writable standard location, or nil when Qt finds none on this platform.
Value location(QStandardPaths::StandardLocation where)
{
    const QString path = QStandardPaths::writableLocation(where);
    return path.isEmpty() ? Value() : Value(path);
}

// Answers each folder query at once from QStandardPaths; no folder is created and the arguments
// are not read.
class StoragePaths : public MethodService {
public:
    explicit StoragePaths(ControlPtr c) : MethodService(std::move(c), u"StoragePaths"_s, u"StoragePaths"_s) {}

protected:
    bool handle(const QString &name, const Value &, const MethodReply &reply) override
    {
        Value result;
        // Cache and application support folders are per application; documents and downloads are
        // the user's. The console log is only a path under the cache folder, not checked to exist,
        // and the temporary folder is always a text.
        if (name == "get_application_cache_directory"_L1)
            result = location(QStandardPaths::CacheLocation);
        else if (name == "get_application_documents_directory"_L1)
            result = location(QStandardPaths::DocumentsLocation);
        else if (name == "get_application_support_directory"_L1)
            result = location(QStandardPaths::AppDataLocation);
        else if (name == "get_downloads_directory"_L1)
            result = location(QStandardPaths::DownloadLocation);
        else if (name == "get_temporary_directory"_L1)
            result = QDir::tempPath();
        else if (name == "get_console_log_filename"_L1)
            result = QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath(u"console.log"_s);
        else if (name != "get_external_cache_directories"_L1 && name != "get_external_storage_directories"_L1
                 && name != "get_external_storage_directory"_L1 && name != "get_library_directory"_L1)
            return false;
        // The external storage, external cache and library queries reach here with result still
        // nil, as the desktop has none of them.
        reply(result, std::nullopt);
        return true;
    }
};

} // namespace

VORN_SERVICE(storage_paths)
{
    table.add("StoragePaths"_L1, [](const ControlPtr &c) { return std::make_unique<StoragePaths>(c); });
}
