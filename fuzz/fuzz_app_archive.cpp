// Unpacks arbitrary bytes as the packaged app's archive. Whatever the archive holds, nothing is
// written outside the target folder, and what is written stays within the unpacking bounds; a
// refused archive fails with VornError only.

#include "app/startup.h"
#include "models/errors.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir root;
    check(root.isValid());
    const QString zipPath = root.filePath(QStringLiteral("app.zip"));
    const QString target = root.filePath(QStringLiteral("out/app"));
    {
        QFile file(zipPath);
        check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    QDir().mkpath(target);
    try {
        vorn::app::unzipArchive(zipPath, target);
    } catch (const VornError &) {
    }
    // Only the target folder may have grown.
    const QStringList outside = QDir(root.filePath(QStringLiteral("out"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    check(outside == QStringList{QStringLiteral("app")});
    const QStringList top = QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    check(top.size() == 2);
    qint64 total = 0;
    const QString canonicalTarget = QFileInfo(target).canonicalFilePath();
    QDirIterator it(target, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        check(!info.isSymLink());
        check(info.absoluteFilePath().startsWith(canonicalTarget + u'/'));
        total += info.size();
    }
    check(total <= vorn::app::kMaxUnpackedBytes);
    QDir(root.filePath(QStringLiteral("out"))).removeRecursively();
    return 0;
}
