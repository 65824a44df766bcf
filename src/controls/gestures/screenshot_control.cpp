// Screenshot: its content rendered to PNG bytes on request ("capture").

#include "controls/gestures/gestures_controls.h"
#include "controls/gestures/view_methods.h"
#include "framework/control_widget.h"
#include "layout/box_layouts.h"
#include "models/diagnostics.h"
#include "props/time.h"

#include <QBuffer>
#include <QPointer>
#include <QQuickItemGrabResult>
#include <QQuickWindow>
#include <QTimer>

namespace {

using namespace Qt::Literals::StringLiterals;

// Hosts the content in a box and answers the "capture" method with PNG bytes after a delay, or
// with a nil value when there is nothing visible to grab.
class ScreenshotControl : public ItemControlView<BoxLayout> {
public:
    explicit ScreenshotControl(ControlWidget *widget) : ItemControlView(widget)
    {
        m_methods = std::make_unique<ViewMethods>(
            control(), [this](const QString &name, const Value &args, MethodReply reply) { call(name, args, std::move(reply)); });
    }
    Decorations decorations() const override { return Decorations::Base; }

    void build() override
    {
        VORN_DEBUG(u"Screenshot build: %1"_s.arg(control()->id()));
        m_content = buildWidget("content");
        m_item->setChild(m_content);
    }

private:
    void call(const QString &name, const Value &args, MethodReply reply)
    {
        VORN_DEBUG(u"Screenshot method: %1"_s.arg(name));
        if (name != "capture"_L1) {
            reply({}, u"Unknown Screenshot method: "_s + name);
            return;
        }
        // pixel_ratio may be left out; any value that is neither nil nor a double gets an error
        // reply.
        const Value ratioArg = args["pixel_ratio"];
        if (!ratioArg.isNil() && !ratioArg.isDouble()) {
            reply({}, u"pixel_ratio must be a floating-point number, not "_s + ratioArg.typeName());
            return;
        }
        // The delay defaults to 20 ms, and a negative one runs at once through the max below.
        const int delay = int(parseDuration(args["delay"], Duration::fromMilliseconds(20)).milliseconds());
        // The timer is tied to m_item, and the QPointer is checked again when it fires.
        QPointer<QQuickItem> item = m_item;
        QTimer::singleShot(std::max(0, delay), m_item, [this, item, ratioArg, reply] {
            QPointer<ControlWidget> content = m_content;
            QQuickWindow *window = item ? item->window() : nullptr;
            // A missing or hidden window or content, or a zero width or height, replies with a nil
            // value and no error.
            if (!content || !window || !window->isVisible() || !content->isVisible() || content->width() <= 0
                || content->height() <= 0) {
                reply({}, std::nullopt);
                return;
            }
            const qreal ratio = ratioArg.isDouble() ? ratioArg.toDouble() : window->effectiveDevicePixelRatio();
            // The size is in device pixels: 200×100 content at ratio 2 gives a 400×200 image.
            const QSize pixels = (content->size() * ratio).toSize();
            QSharedPointer<QQuickItemGrabResult> grab = content->grabToImage(pixels);
            // A null grab also replies nil rather than an error.
            if (!grab) {
                reply({}, std::nullopt);
                return;
            }
            // The reply comes later, when the grab is ready; the lambda holds its own copy of the
            // shared pointer to the result.
            QObject::connect(grab.data(), &QQuickItemGrabResult::ready, [grab, reply] {
                QByteArray png;
                QBuffer buffer(&png);
                buffer.open(QIODevice::WriteOnly);
                grab->image().save(&buffer, "PNG");
                reply(Value::fromBytes(png), std::nullopt);
            });
        });
    }

    QPointer<ControlWidget> m_content;
    std::unique_ptr<ViewMethods> m_methods;
};

} // namespace

std::unique_ptr<ControlView> createScreenshotControl(ControlWidget *widget)
{
    return std::make_unique<ScreenshotControl>(widget);
}
