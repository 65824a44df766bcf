#pragma once

// A per-user, per-application store of text values: one JSON file in the user's config folder
// (readable and editable by hand), replaced atomically on every change (written to a temporary
// file, flushed to disk, then renamed over the old one), so a crash, a kill or a full disk
// leaves either the old or the new content, never a torn file.

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

class PreferenceStore {
public:
    // The default file: <config>/<application>/shared_preferences.json.
    static QString defaultPath();
    explicit PreferenceStore(QString path = defaultPath());

    const QString &path() const { return m_path; }

    std::optional<QString> get(const QString &key);
    bool contains(const QString &key);
    QStringList keys(const QString &prefix);
    // Changes throw VornError with the reason when the file cannot be written; the store then
    // still holds what the file holds.
    void set(const QString &key, const QString &value);
    bool remove(const QString &key);
    void clear();

private:
    // Re-reads the file when it changed since the last read (another store or process wrote).
    void refresh();
    void write(const QJsonObject &values);

    QString m_path;
    QJsonObject m_values;
    QDateTime m_readStamp;
    qint64 m_readSize = -1;
};
