/*
 * Turns an image source value into an ImageRef, loads it with ImageLoader, and lays out and paints
 * it with ImageLayout. resolveImageSource looks for the SVG namespace in inline bytes and texts,
 * and otherwise classifies a file or web location by its ".svg" ending. ImageLoader::load switches
 * on the kind: bytes and files decode at once through ImageCache, SVG is parsed, and web addresses
 * are fetched, with a generation counter that discards replies meant for an older source. The
 * loader emits frameChanged or loadFailed. ImageLayout reacts by running the first-frame fade,
 * swapping in the error content, and either laying out again when the natural size changed or
 * repainting the picture and placeholder layers.
 */
#include "controls/display/image_view.h"

#include "controls/display/image_cache.h"
#include "models/control.h"
#include "models/diagnostics.h"
#include "painting/box_decoration_item.h"
#include "session/vorn_backend.h"

#include <QBuffer>
#include <QMovie>
#include <QPainter>
#include <QPropertyAnimation>
#include <QQuickWindow>
#include <QSvgRenderer>

namespace {

const QByteArray kSvgNamespace = QByteArrayLiteral(" xmlns=\"http://www.w3.org/2000/svg\"");

// Only http and https, in any letter case, count as web addresses when no backend resolves the
// text.
bool isWebAddress(const QString &text)
{
    return text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
           || text.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

// The size within the constraints closest to the natural size with its aspect ratio kept.
QSizeF keepAspect(const LayoutConstraints &c, QSizeF size)
{
    // Tight constraints win outright. Otherwise each bound is applied in turn and the other side
    // is recomputed from the ratio. A 400x200 image under a maximum of 100x100 becomes 100x50.
    // With a minimum height of 80 it then grows to 160x80, which the final constrain clamps to
    // 100x80, so the ratio gives way to the bounds.
    if (c.isTight())
        return c.smallest();
    // An empty natural size, as before anything has loaded, takes the smallest size the
    // constraints allow.
    if (size.isEmpty())
        return c.constrain(QSizeF(0, 0));
    qreal w = size.width(), h = size.height();
    const qreal aspect = w / h;
    if (w > c.maxWidth) {
        w = c.maxWidth;
        h = w / aspect;
    }
    if (h > c.maxHeight) {
        h = c.maxHeight;
        w = h * aspect;
    }
    if (w < c.minWidth) {
        w = c.minWidth;
        h = w / aspect;
    }
    if (h < c.minHeight) {
        h = c.minHeight;
        w = h * aspect;
    }
    return c.constrain(QSizeF(w, h));
}

} // namespace

ResolvedImage resolveImageSource(const Value &src, const Control &control)
{
    ResolvedImage out;
    const ResolvedAssetSource resolved = ResolvedAssetSource::from(src);
    if (resolved.error) {
        out.error = *resolved.error;
        return out;
    }
    if (resolved.bytes) {
        // Inline bytes are SVG only when they contain the namespace declaration with its leading
        // space; all other bytes are raster. Empty bytes still give a source but are marked empty.
        const bool svg = resolved.bytes->contains(kSvgNamespace);
        out.source = ImageRef{svg ? ImageRef::Kind::SvgBytes : ImageRef::Kind::Bytes, *resolved.bytes, {}};
        out.empty = resolved.bytes->isEmpty();
        return out;
    }
    // With no bytes and no address, the result is marked empty with no error and no source.
    if (!resolved.hasUri()) {
        out.empty = true;
        return out;
    }
    const QString text = *resolved.uri;
    const QByteArray utf8 = text.toUtf8();
    // A text holding SVG markup is taken as the document itself rather than as a location.
    if (utf8.contains(kSvgNamespace)) {
        out.source = ImageRef{ImageRef::Kind::SvgBytes, utf8, {}};
        return out;
    }
    // Without a backend, http(s) texts are web addresses and anything else is a file path; with a
    // backend, its resolution replaces this guess.
    AssetSource asset{text, !isWebAddress(text)};
    if (VornBackend *backend = control.backend())
        asset = backend->getAssetSource(text);
    if (asset.isFile) {
        // The ending is compared case-sensitively. For web addresses only the URL path is checked,
        // so a query string after ".svg" does not hide it.
        const bool svg = asset.path.endsWith(QLatin1String(".svg"));
        out.source = ImageRef{svg ? ImageRef::Kind::SvgFile : ImageRef::Kind::File, {}, asset.path};
    } else {
        const bool svg = QUrl(asset.path).path().endsWith(QLatin1String(".svg"));
        out.source = ImageRef{svg ? ImageRef::Kind::SvgWeb : ImageRef::Kind::Web, {}, asset.path};
    }
    return out;
}

// ---- ImageLoader ----------------------------------------------------------------------------

ImageLoader::ImageLoader(QObject *parent) : QObject(parent) {}

ImageLoader::~ImageLoader()
{
    delete m_movie;
    delete m_movieData;
}

void ImageLoader::clear()
{
    // The movie is deleted before the buffer it reads from. The source, the error and the
    // generation are kept; reset() forgets those as well.
    delete m_movie;
    m_movie = nullptr;
    delete m_movieData;
    m_movieData = nullptr;
    m_frame = {};
    m_svg.reset();
    m_svgFrame = {};
    m_svgPixels = {};
}

void ImageLoader::reset()
{
    clear();
    m_ref.reset();
    m_error.clear();
    // Bumping the generation makes a fetch still in flight for the old source ignore its reply.
    ++m_generation;
}

void ImageLoader::fail(const QString &error)
{
    clear();
    // An empty error becomes a generic message, so failed(), which tests for a non-empty error, is
    // true after every failure.
    m_error = error.isEmpty() ? QStringLiteral("The image could not be loaded") : error;
    emit loadFailed(m_error);
}

void ImageLoader::showDecoded(const DecodedImage &decoded)
{
    if (!decoded.ok()) {
        fail(decoded.error);
        return;
    }
    clear();
    m_frame = decoded.image;
    if (!decoded.animated.isEmpty()) {
        // Each view plays its own copy: frames of one animation advance together per view.
        m_movieData = new QBuffer;
        m_movieData->setData(decoded.animated);
        m_movieData->open(QIODevice::ReadOnly);
        m_movie = new QMovie(m_movieData);
        m_movie->setCacheMode(QMovie::CacheAll);
        // Applies only when both sides of the decode size are positive; the movie then plays at
        // the size the cache decoded the first frame at.
        if (m_decodeSize.isValid() && !m_decodeSize.isEmpty())
            m_movie->setScaledSize(decoded.image.size());
        connect(m_movie, &QMovie::frameChanged, this, [this] {
            const QImage next = m_movie->currentImage();
            if (next.isNull())
                return;
            // Each frame is converted to the same premultiplied format as the first frame from the
            // cache.
            m_frame = next.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            emit frameChanged();
        });
        m_movie->start();
    }
    // Emitted for still images too; for an animation the first frame from the cache shows before
    // the movie's own frames arrive.
    emit frameChanged();
}

void ImageLoader::showSvg(std::shared_ptr<QSvgRenderer> renderer)
{
    clear();
    m_svg = std::move(renderer);
    emit frameChanged();
}

bool ImageLoader::load(const ImageRef &ref, QSize decodeSize, bool keepShown)
{
    // The same source at the same decode size does not reload, so a rebuild with unchanged
    // properties keeps the current frame and any running animation.
    if (m_ref == ref && m_decodeSize == decodeSize)
        return false;
    m_ref = ref;
    m_decodeSize = decodeSize;
    m_error.clear();
    m_atOnce = false;
    // The callback compares this generation with the current one to tell whether a newer load() or
    // reset() happened since.
    const quint64 generation = ++m_generation;
    // With keepShown the old frame stays until showDecoded or showSvg replaces it, or until a
    // failure clears it.
    if (!keepShown)
        clear();
    ImageCache &cache = ImageCache::instance();
    QString error;
    switch (ref.kind) {
    case ImageRef::Kind::Bytes:
        // Inline bytes are keyed by their hash and length, so equal bytes given to different views
        // share one decoded image.
        showDecoded(cache.decode(QStringLiteral("mem:%1:%2").arg(qHash(ref.bytes)).arg(ref.bytes.size()), ref.bytes,
                                 decodeSize));
        break;
    case ImageRef::Kind::File:
        showDecoded(cache.decodeFile(ref.location, decodeSize));
        break;
    case ImageRef::Kind::SvgBytes:
    case ImageRef::Kind::SvgFile: {
        // SVG skips the decoded-image cache: file documents are cached by svgFile, and inline
        // documents are parsed on every load.
        auto renderer = ref.kind == ImageRef::Kind::SvgFile ? cache.svgFile(ref.location, &error)
                                                              : ImageCache::svgData(ref.bytes, &error);
        if (renderer)
            showSvg(std::move(renderer));
        else
            fail(error);
        break;
    }
    case ImageRef::Kind::Web:
    case ImageRef::Kind::SvgWeb: {
        const QString key = QStringLiteral("web:") + ref.location;
        if (ref.kind == ImageRef::Kind::Web) {
            // Only raster addresses are looked up in memory first; an SVG address always goes
            // through fetch.
            if (auto hit = cache.cached(key, decodeSize)) {
                showDecoded(*hit);
                break;
            }
        }
        const QUrl url(ref.location);
        if (!url.isValid()) {
            fail(QStringLiteral("Invalid address: %1").arg(ref.location));
            break;
        }
        // The loader is passed as the receiver, so the cache skips this callback once the loader
        // is destroyed.
        cache.fetch(url, this, [this, generation, key](const QByteArray &bytes, const QString &fetchError) {
            if (generation != m_generation)
                return;
            if (!fetchError.isEmpty()) {
                fail(fetchError);
                return;
            }
            // The kind is read from m_ref when the reply arrives; the generation check above
            // ensures it is still the source this fetch was for.
            if (m_ref && m_ref->kind == ImageRef::Kind::SvgWeb) {
                QString svgError;
                if (auto renderer = ImageCache::svgData(bytes, &svgError))
                    showSvg(std::move(renderer));
                else
                    fail(svgError);
                return;
            }
            // The result is stored under the web key, so the next load of this address at this
            // decode size is served from memory at once.
            showDecoded(ImageCache::instance().decode(key, bytes, m_decodeSize));
        });
        // Returns before m_atOnce is set, so it stays false and the layout waits for the first
        // frame.
        return true; // not there yet
    }
    }
    // Reached only for bytes, files and SVG, which finish during load(): true when they produced a
    // frame, false after a failure.
    m_atOnce = hasFrame();
    return true;
}

QSizeF ImageLoader::naturalSize() const
{
    if (m_svg) {
        const QSizeF size = m_svg->defaultSize();
        // A document with no default size falls back to its viewBox size. If both are empty, the
        // layout draws nothing.
        return size.isEmpty() ? m_svg->viewBoxF().size() : size;
    }
    return m_frame.size();
}

QImage ImageLoader::frame(QSize pixels)
{
    if (!m_svg)
        return m_frame;
    // Renders only when the requested pixel size changes; repaints at the same size reuse the last
    // rendering.
    if (pixels.isEmpty())
        return {};
    if (pixels != m_svgPixels) {
        QImage out(pixels, QImage::Format_ARGB32_Premultiplied);
        // A newly constructed QImage holds uninitialized memory, so it is cleared to transparent
        // before the document is drawn on it.
        out.fill(Qt::transparent);
        QPainter painter(&out);
        m_svg->render(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
        painter.end();
        m_svgFrame = out;
        m_svgPixels = pixels;
    }
    return m_svgFrame;
}

// ---- ImageLayout ----------------------------------------------------------------------------

ImageLayout::ImageLayout(QQuickItem *parent) : LayoutItem(parent)
{
    m_picture = new BoxDecorationItem(this);
    m_loader = new ImageLoader(this);
    // frameChanged fires for every animation frame, so firstFrame runs only while the first frame
    // is still awaited.
    connect(m_loader, &ImageLoader::frameChanged, this, [this] {
        if (m_waitingFirstFrame)
            firstFrame();
        refresh();
    });
    connect(m_loader, &ImageLoader::loadFailed, this, [this](const QString &error) {
        // A failure ends any wait for a first frame and swaps in the error content if there is
        // one, then calls onFailed.
        m_failed = true;
        m_waitingFirstFrame = false;
        updateErrorContent();
        refresh();
        if (onFailed)
            onFailed(error);
    });
}

ImageLayout::~ImageLayout() = default;

void ImageLayout::setSettings(const ImageSettings &settings)
{
    if (settings == m_settings)
        return;
    m_settings = settings;
    refresh();
}

void ImageLayout::setSource(const ImageRef &ref, bool gapless)
{
    // Gapless keeps the old frame only if one is showing.
    const bool keep = gapless && m_loader->hasFrame();
    m_waitingFirstFrame = false;
    if (!m_loader->load(ref, m_settings.decodeSize, keep))
        return; // the same source: nothing changes
    m_failed = m_loader->failed();
    // Waiting only when the load neither failed nor produced a frame right away, as for a pending
    // web fetch.
    m_waitingFirstFrame = !m_failed && !m_loader->loadedAtOnce();
    // Fades of the previous source are stopped so they cannot override the opacities set below.
    if (m_fadeIn)
        m_fadeIn->stop();
    if (m_fadeOut)
        m_fadeOut->stop();
    // An image there at once shows at once; one on its way shows the placeholder (or nothing,
    // or with a fade its own invisible self) until its first frame.
    m_picture->setOpacity(m_waitingFirstFrame && m_fade && !keep ? 0 : 1);
    if (m_placeholderItem) {
        m_placeholderItem->setVisible(m_waitingFirstFrame && !keep);
        m_placeholderItem->setOpacity(1);
    }
    updateErrorContent();
    refresh();
}

void ImageLayout::setPlaceholder(std::optional<ImageRef> ref, std::optional<BoxFit> fit)
{
    m_placeholderFit = fit;
    if (!ref) {
        delete m_fadeOut;
        m_fadeOut = nullptr;
        delete m_placeholderItem;
        m_placeholderItem = nullptr;
        delete m_placeholder;
        m_placeholder = nullptr;
        return;
    }
    if (!m_placeholder) {
        m_placeholderItem = new BoxDecorationItem(this);
        // Stacked beneath the picture, so the picture covers it as it fades in.
        m_placeholderItem->stackBefore(m_picture);
        m_placeholderItem->setVisible(m_waitingFirstFrame);
        m_placeholder = new ImageLoader(this);
        connect(m_placeholder, &ImageLoader::frameChanged, this, [this] { refresh(); });
    }
    // The placeholder loads at the main image's decode size and never keeps a previous frame;
    // loading the same placeholder again changes nothing.
    m_placeholder->load(*ref, m_settings.decodeSize);
    refresh();
}

void ImageLayout::setFade(std::optional<Fade> fade)
{
    m_fade = fade;
    if (!fade && !m_waitingFirstFrame)
        m_picture->setOpacity(1);
}

void ImageLayout::setErrorContent(LayoutItem *content)
{
    if (content == m_errorContent)
        return;
    m_errorContent = content;
    updateErrorContent();
}

void ImageLayout::showFailure()
{
    // reset() bumps the generation, so a fetch started by an earlier setSource cannot later
    // replace the failure.
    m_loader->reset();
    m_failed = true;
    m_waitingFirstFrame = false;
    updateErrorContent();
    refresh();
}

void ImageLayout::updateErrorContent()
{
    const bool show = showsErrorContent();
    // While the error content shows, it is the only layout child and the picture is hidden;
    // otherwise there are no layout children.
    setLayoutChildren(show ? QList<LayoutItem *>{m_errorContent.data()} : QList<LayoutItem *>{});
    m_picture->setVisible(!show);
    markNeedsLayout();
}

void ImageLayout::firstFrame()
{
    m_waitingFirstFrame = false;
    if (!m_fade) {
        if (m_placeholderItem)
            m_placeholderItem->setVisible(false);
        return;
    }
    // The image comes in over the fade-in; the placeholder goes out over the same time with the
    // fade-out curve.
    if (!m_fadeIn) {
        // Both animations are created on first use and reused, restarting from their start values,
        // so every later first frame replays the same fade.
        m_fadeIn = new QPropertyAnimation(m_picture, "opacity", this);
        m_fadeIn->setStartValue(0.0);
        m_fadeIn->setEndValue(1.0);
    }
    m_fadeIn->stop();
    m_fadeIn->setDuration(m_fade->in.durationMs);
    m_fadeIn->setEasingCurve(m_fade->in.curve);
    m_fadeIn->start();
    if (m_placeholderItem && m_placeholderItem->isVisible()) {
        if (!m_fadeOut) {
            m_fadeOut = new QPropertyAnimation(m_placeholderItem, "opacity", this);
            m_fadeOut->setStartValue(1.0);
            m_fadeOut->setEndValue(0.0);
        }
        m_fadeOut->stop();
        m_fadeOut->setDuration(m_fade->in.durationMs);
        m_fadeOut->setEasingCurve(m_fade->out.curve);
        m_fadeOut->start();
    }
}

void ImageLayout::paintLayer(BoxDecorationItem *item, ImageLoader *loader, const ImageSettings &settings,
                             QSizeF box)
{
    item->setSize(box);
    const QSizeF natural = loader->naturalSize();
    // Nothing is drawn without a frame, a non-empty natural size and a non-empty box; the item
    // still takes the box size.
    if (!loader->hasFrame() || natural.isEmpty() || box.isEmpty()) {
        item->setPaint(BoxPaint{});
        return;
    }
    DecorationImage image;
    // The picture is handed over directly; the source only names it for the texture cache.
    image.source = ImageSource{ImageSource::Kind::Memory, {}, QStringLiteral("image"), 1.0};
    image.fit = settings.fit;
    image.alignment = settings.alignment;
    image.repeat = settings.repeat;
    image.colorFilter = settings.color;
    image.filterQuality = settings.filterQuality;
    image.antiAlias = settings.antiAlias;
    QImage frame;
    if (loader->isSvg()) {
        // Rendered at the size it lands at, so that it stays sharp; its scale keeps the
        // document's own size for fitting. An SVG fits inside its box unless told otherwise.
        image.fit = settings.fit.value_or(BoxFit::Contain);
        // For example, a 100x50 document fitted with Contain into a 300x300 box lands at 300x150.
        // At a device pixel ratio of 2 the zoom is 3*2=6, so it renders at 600x300, and a scale of
        // 6 tells the painter how many pixels stand for one unit of the document.
        const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
        const QRectF dst = boxpainter::fitImage(natural, QRectF(QPointF(0, 0), box), image.fit, settings.alignment)
                               .destination;
        // The larger of the two ratios is used, so a fit that stretches unevenly, such as Fill,
        // stays sharp along the axis stretched more.
        const qreal zoom = std::max(dst.width() / natural.width(), dst.height() / natural.height()) * dpr;
        // At least 1x1, so frame() is never asked for an empty size when the box is tiny.
        frame = loader->frame((natural * zoom).toSize().expandedTo(QSize(1, 1)));
        image.scale = frame.width() / natural.width();
    } else {
        // Raster frames are handed over at their decoded size, and the painter scales them into
        // the box.
        frame = loader->frame({});
    }
    BoxPaint paint;
    paint.decoration.image = image;
    paint.decoration.borderRadius = settings.borderRadius;
    item->setImage(frame);
    item->setPaint(paint);
}

void ImageLayout::paintLayers(QSizeF box)
{
    paintLayer(m_picture, m_loader, m_settings, box);
    if (m_placeholderItem) {
        ImageSettings s = m_settings;
        // The placeholder uses its own fit when one is given; every other setting is the main
        // image's.
        s.fit = m_placeholderFit ? m_placeholderFit : m_settings.fit;
        paintLayer(m_placeholderItem, m_placeholder, s, box);
    }
}

void ImageLayout::refresh()
{
    // Before the first layout there is no size to paint at; performLayout paints then.
    if (!hasLayout())
        return; // painted when laid out
    // A changed natural size, such as a first frame arriving after a fetch, needs a new layout;
    // otherwise repainting at the current size is enough.
    if (naturalSize() != m_laidOutNatural)
        markNeedsLayout();
    else
        paintLayers(layoutSize());
}

QSizeF ImageLayout::naturalSize() const
{
    QSizeF natural = m_loader->naturalSize();
    // While the image has no size yet, the placeholder's size decides the box, so the box keeps a
    // size while the image loads.
    if (natural.isEmpty() && m_placeholder)
        natural = m_placeholder->naturalSize();
    return natural;
}

QSizeF ImageLayout::performLayout(const LayoutConstraints &constraints)
{
    // Recorded so that refresh() can tell whether a new frame changes the layout.
    m_laidOutNatural = naturalSize();
    QSizeF size;
    if (showsErrorContent()) {
        size = m_errorContent->layout(constraints);
        m_errorContent->setPosition({0, 0});
    } else {
        size = keepAspect(constraints, m_laidOutNatural);
    }
    // Constrained again in both branches, so the result lies within the constraints whatever the
    // error content returned.
    size = constraints.constrain(size);
    paintLayers(size);
    return size;
}
