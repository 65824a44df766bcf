#pragma once

// Decoded images of decoration sources, shared by every painted box: bytes and files are
// decoded when first asked for; a web address is fetched once and everyone who asked while it
// was on its way is called back when it arrives (GUI thread only).

#include "props/decoration.h"

#include <QHash>
#include <QImage>
#include <QObject>

#include <functional>

class QNetworkAccessManager;

class ImageStore : public QObject {
    Q_OBJECT
public:
    static ImageStore &instance();
    // The decoded image, or a null image while it loads (then arrived is called once) or when
    // it cannot be decoded (diagnostic printed once).
    QImage image(const ImageSource &source, std::function<void()> arrived = {});

private:
    ImageStore() = default;
    QString keyOf(const ImageSource &source) const;

    QHash<QString, QImage> m_images;
    QHash<QString, QList<std::function<void()>>> m_waiting;
    QNetworkAccessManager *m_network = nullptr;
};
