#pragma once

// The files of the last pick, each held open (its content is not read until it is uploaded),
// and their uploads: a streamed HTTP request per file whose progress goes out as "upload"
// events of the file picker control.

#include "models/control.h"

#include <QFile>
#include <QObject>

#include <memory>

class QNetworkAccessManager;

class FileUploads : public QObject {
    Q_OBJECT
public:
    FileUploads(const ControlPtr &control, QObject *parent);
    ~FileUploads() override;

    // Replaces the remembered files (an empty list forgets them all).
    void remember(const QStringList &paths);
    // The remembered files as the pick result: id, name, path, size.
    ValueList pickedFiles() const;
    // Starts the uploads of the requested files; relative addresses go to the page's host.
    void upload(const Value &files, const QString &pageUrl);

    // The address of an upload: the given one when it has an authority, else the page's scheme
    // (http for a socket address), host and port with the given path and query.
    static QUrl targetUrl(const QString &uploadUrl, const QString &pageUrl);

private:
    struct Picked {
        QString name;
        QString path;
        qint64 size = 0;
        std::shared_ptr<QFile> file;
    };
    void send(const std::shared_ptr<Picked> &picked, const QUrl &url, const QByteArray &method);
    void report(const QString &fileName, const Value &progress, const Value &error);

    std::weak_ptr<Control> m_control;
    QList<std::shared_ptr<Picked>> m_files;
    QNetworkAccessManager *m_network = nullptr;
};
