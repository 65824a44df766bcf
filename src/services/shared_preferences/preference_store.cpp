/*
 * Keeps an in-memory copy of the preferences JSON object in step with its file. Each public call
 * first runs refresh(), which re-reads the file only when its modification time or size differs
 * from the last read or write. Each change builds the next object from that fresh copy and hands
 * it to write(), which replaces the file and records the new stamp and size, so the store's own
 * writes are not read back.
 */
#include "services/shared_preferences/preference_store.h"

#include "models/diagnostics.h"
#include "models/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStandardPaths>

QString PreferenceStore::defaultPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
        .filePath(QStringLiteral("shared_preferences.json"));
}

PreferenceStore::PreferenceStore(QString path) : m_path(std::move(path)) {}

void PreferenceStore::refresh()
{
    const QFileInfo info(m_path);
    // A missing file is an empty store; size -1 makes the next file that appears, of any size, be
    // read.
    if (!info.exists()) {
        m_values = {};
        m_readStamp = {};
        m_readSize = -1;
        return;
    }
    // Time stamp and size must both match to skip the read; either one changing triggers a full
    // re-read.
    if (info.lastModified() == m_readStamp && info.size() == m_readSize)
        return;
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        throw VornError(QStringLiteral("Cannot read preferences %1: %2").arg(m_path, file.errorString()));
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    file.close();
    if (!doc.isObject()) {
        // Not ours to repair: keep it aside for the user, start empty.
        const QString aside = m_path + QStringLiteral(".unreadable-")
                              + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddhhmmss"));
        // The suffix is the current UTC time as yyyyMMddhhmmss, so the next write starts a new
        // file under the usual name.
        QFile::rename(m_path, aside);
        VORN_DEBUG(QStringLiteral("Preferences %1 are not a JSON object (%2); moved to %3")
                       .arg(m_path, error.errorString(), aside));
        m_values = {};
        m_readStamp = {};
        m_readSize = -1;
        return;
    }
    m_values = doc.object();
    m_readStamp = info.lastModified();
    m_readSize = info.size();
}

void PreferenceStore::write(const QJsonObject &values)
{
    const QString dir = QFileInfo(m_path).absolutePath();
    if (!QDir().mkpath(dir))
        throw VornError(QStringLiteral("Cannot create the preferences folder %1").arg(dir));
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        throw VornError(QStringLiteral("Cannot write preferences %1: %2").arg(m_path, file.errorString()));
    const QByteArray bytes = QJsonDocument(values).toJson(QJsonDocument::Indented);
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw VornError(QStringLiteral("Cannot write preferences %1: %2").arg(m_path, file.errorString()));
    // The cache and stamp change only after the commit succeeded; a throw above leaves them as
    // they were at the last read.
    m_values = values;
    const QFileInfo info(m_path);
    m_readStamp = info.lastModified();
    m_readSize = info.size();
}

std::optional<QString> PreferenceStore::get(const QString &key)
{
    refresh();
    const auto it = m_values.constFind(key);
    // Keys holding a non-text JSON value (written by hand, say) read as absent here, though
    // contains() still reports them.
    if (it == m_values.constEnd() || !it->isString())
        return std::nullopt;
    return it->toString();
}

bool PreferenceStore::contains(const QString &key)
{
    refresh();
    return m_values.contains(key);
}

QStringList PreferenceStore::keys(const QString &prefix)
{
    refresh();
    QStringList out;
    // An empty prefix matches every key.
    for (const QString &key : m_values.keys()) {
        if (key.startsWith(prefix))
            out.append(key);
    }
    return out;
}

void PreferenceStore::set(const QString &key, const QString &value)
{
    refresh();
    QJsonObject next = m_values;
    next.insert(key, value);
    write(next);
}

bool PreferenceStore::remove(const QString &key)
{
    refresh();
    // Removing an absent key writes nothing and still answers true.
    if (!m_values.contains(key))
        return true;
    QJsonObject next = m_values;
    next.remove(key);
    write(next);
    return true;
}

void PreferenceStore::clear()
{
    refresh();
    // Writes an empty object even when the store is already empty.
    write({});
}
