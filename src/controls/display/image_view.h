#pragma once

// Images on screen: where an image source value points (resolveImageSource), one loading image
// (ImageLoader: decodes through the shared caches, plays animations, fetches addresses without
// blocking) and the layout item that shows it with its fit, alignment, repetition, color,
// rounded corners, placeholder and fade (ImageLayout). The Image control is built on these; any
// view that shows an image from a source value (avatars, Markdown) uses them the same way.
//
//   auto src = resolveImageSource(control->get("src"), *control);   // throws nothing
//   if (src.error) ... show the error
//   m_layout->setSettings(settings);
//   m_layout->setSource(*src.source);       // loads; a failure calls onFailed later or at once

#include "layout/layout_item.h"
#include "models/value.h"
#include "props/decoration.h"
#include "framework/ui_props.h"

#include <QImage>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class BoxDecorationItem;
class Control;
class QMovie;
class QBuffer;
class QSvgRenderer;
class QPropertyAnimation;

// A resolved image source.
struct ImageRef {
    enum class Kind { Bytes, SvgBytes, File, SvgFile, Web, SvgWeb };
    Kind kind = Kind::Bytes;
    QByteArray bytes;
    QString location; // file path or address
    bool isSvg() const { return kind == Kind::SvgBytes || kind == Kind::SvgFile || kind == Kind::SvgWeb; }
    bool operator==(const ImageRef &) const = default;
};

struct ResolvedImage {
    std::optional<ImageRef> source;
    QString error; // the source value could not be read ("Error decoding src")
    bool empty = false; // an empty text
};

// Bytes (a list of integers, Base64 text) and texts: SVG when they hold the SVG namespace
// declaration, else raster bytes; other texts go through the session's asset resolution (without
// a session: http(s) addresses are fetched, anything else is a file path). A path or address
// ending in ".svg" (exactly that case) is SVG.
ResolvedImage resolveImageSource(const Value &src, const Control &control);

// The drawing settings of an image.
struct ImageSettings {
    std::optional<BoxFit> fit;
    Alignment alignment = Alignment::center();
    ImageRepeat repeat = ImageRepeat::NoRepeat;
    std::optional<ColorFilter> color;
    FilterQuality filterQuality = FilterQuality::Medium;
    bool antiAlias = false;
    std::optional<BorderRadius> borderRadius;
    QSize decodeSize; // "cache_width", "cache_height"
    bool operator==(const ImageSettings &) const = default;
};

// One image being loaded: a still image, the frames of an animation, or an SVG document.
class ImageLoader : public QObject {
    Q_OBJECT
public:
    explicit ImageLoader(QObject *parent = nullptr);
    ~ImageLoader() override;

    // Starts loading; false (and nothing changes) for the source already loaded. keepShown
    // leaves the last frame showing until the new source has one (gapless playback).
    bool load(const ImageRef &ref, QSize decodeSize, bool keepShown = false);
    // Forgets the source and what was shown.
    void reset();
    bool hasFrame() const { return !m_frame.isNull() || m_svg != nullptr; }
    bool isSvg() const { return m_svg != nullptr; }
    bool failed() const { return !m_error.isEmpty(); }
    QString error() const { return m_error; }
    // True when the first frame was there as soon as load() returned.
    bool loadedAtOnce() const { return m_atOnce; }
    // The image's own size in logical pixels (an SVG document's default size).
    QSizeF naturalSize() const;
    // The frame to draw into a destination of the given pixel size (an SVG is rendered at it).
    QImage frame(QSize pixels);

signals:
    void frameChanged();
    void loadFailed(const QString &error);

private:
    void clear();
    void fail(const QString &error);
    void showDecoded(const struct DecodedImage &decoded);
    void showSvg(std::shared_ptr<QSvgRenderer> renderer);
    void arrived(const QByteArray &bytes, const QString &error);

    std::optional<ImageRef> m_ref;
    QSize m_decodeSize;
    QImage m_frame;
    std::shared_ptr<QSvgRenderer> m_svg;
    QImage m_svgFrame; // the document rendered at m_svgPixels
    QSize m_svgPixels;
    QMovie *m_movie = nullptr;
    QBuffer *m_movieData = nullptr;
    QString m_error;
    bool m_atOnce = false;
    quint64 m_generation = 0; // requests of an earlier source are ignored when they arrive
};

// Shows an image in its box: at its own size within the constraints (keeping its aspect ratio
// where it can), fitted, aligned, repeated, color filtered and clipped by the box painter. A
// placeholder image shows until the first frame, cross-faded when a fade is set. After a failure
// the error content (a child widget) takes the image's place when there is one.
class ImageLayout : public LayoutItem {
    Q_OBJECT
public:
    struct Fade {
        ui::Animation in{250, QEasingCurve::InOutQuad};
        ui::Animation out{150, QEasingCurve::OutQuad};
    };

    explicit ImageLayout(QQuickItem *parent = nullptr);
    ~ImageLayout() override;

    void setSettings(const ImageSettings &settings);
    void setSource(const ImageRef &ref, bool gapless = false);
    void setPlaceholder(std::optional<ImageRef> ref, std::optional<BoxFit> fit);
    void setFade(std::optional<Fade> fade);
    void setErrorContent(LayoutItem *content);
    // Shows the error content (or nothing) without loading anything.
    void showFailure();
    // Called once per failed source with its error.
    std::function<void(const QString &)> onFailed;

    ImageLoader *loader() const { return m_loader; }
    // The item that draws the picture (what assistive tools see).
    BoxDecorationItem *picture() const { return m_picture; }
    bool showsErrorContent() const { return m_failed && m_errorContent; }

protected:
    QSizeF performLayout(const LayoutConstraints &constraints) override;

private:
    void refresh(); // paints both layers for the laid out size
    QSizeF naturalSize() const;
    void paintLayer(BoxDecorationItem *item, ImageLoader *loader, const ImageSettings &settings, QSizeF box);
    void paintLayers(QSizeF box);
    void firstFrame();
    void updateErrorContent();

    ImageSettings m_settings;
    std::optional<BoxFit> m_placeholderFit;
    std::optional<Fade> m_fade;
    BoxDecorationItem *m_picture = nullptr;
    BoxDecorationItem *m_placeholderItem = nullptr;
    ImageLoader *m_loader = nullptr;
    ImageLoader *m_placeholder = nullptr;
    QPointer<LayoutItem> m_errorContent;
    QPropertyAnimation *m_fadeIn = nullptr;
    QPropertyAnimation *m_fadeOut = nullptr;
    QSizeF m_laidOutNatural;
    bool m_failed = false;
    bool m_waitingFirstFrame = false;
};
