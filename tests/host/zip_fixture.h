#pragma once

// Writes small ZIP archives with exactly the entry names given (hostile ones included), deflated
// or, with `stored`, uncompressed.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QPair>
#include <QString>

#include <zip.h>

inline bool writeZip(const QString &path, const QList<QPair<QByteArray, QByteArray>> &entries, bool stored = false)
{
    QFile::remove(path);
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return false;
    for (const auto &[name, content] : entries) {
        // libzip copies the buffer when the archive is written; keep a heap copy until then.
        void *data = ::malloc(size_t(content.size()) + 1);
        ::memcpy(data, content.constData(), size_t(content.size()));
        zip_source_t *source = zip_source_buffer(archive, data, zip_uint64_t(content.size()), 1);
        const zip_int64_t index = source ? zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            zip_source_free(source);
            zip_discard(archive);
            return false;
        }
        if (stored && zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0) < 0) {
            zip_discard(archive);
            return false;
        }
    }
    return zip_close(archive) == 0;
}
