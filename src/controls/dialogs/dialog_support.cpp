/*
 * Implements the shared dialog pieces: a layout box that narrows its child's constraints,
 * factories for surfaces, text and glyph leaves and plain boxes, and ModalDialogView.
 * ModalDialogView drives a DialogLayer from the control's "open" property and a local "_open"
 * flag. Each build() first handles the open and close transitions, then rebuilds the dialog
 * content while it is showing. onLayerClosed() resets that state, sends the closing properties to
 * the backend and runs dialogClosed().
 */
#include "controls/dialogs/dialog_support.h"

#include "framework/accessibility.h"
#include "framework/control_widget.h"
#include "framework/render_context.h"
#include "painting/box_decoration_item.h"
#include "props/decoration.h"
#include "props/icons.h"

#include <QTimer>

namespace dialogs {

// All four bounds are compared, so an equal range causes no relayout.
void ConstrainedBox::setRange(const LayoutConstraints &range)
{
    if (range.minWidth == m_range.minWidth && range.maxWidth == m_range.maxWidth && range.minHeight == m_range.minHeight
        && range.maxHeight == m_range.maxHeight)
        return;
    m_range = range;
    markNeedsLayout();
}

void ConstrainedBox::setMaxHeightFactor(qreal factor)
{
    if (factor == m_heightFactor)
        return;
    m_heightFactor = factor;
    markNeedsLayout();
}

void ConstrainedBox::setFills(bool fills)
{
    if (fills == m_fills)
        return;
    m_fills = fills;
    markNeedsLayout();
}

// With fills the range is ignored and the child gets tight maximum constraints. The factor then
// caps the height: offered max 800 with 9/16 gives 450, never below inner.minHeight.
QSizeF ConstrainedBox::performLayout(const LayoutConstraints &constraints)
{
    LayoutConstraints inner = m_fills ? LayoutConstraints{constraints.maxWidth, constraints.maxWidth,
                                                          constraints.maxHeight, constraints.maxHeight}
                                      : m_range.enforce(constraints);
    if (m_heightFactor < 1 && constraints.hasBoundedHeight())
        inner.maxHeight = std::max(inner.minHeight, std::min(inner.maxHeight, constraints.maxHeight * m_heightFactor));
    LayoutItem *child = layoutChildren().value(0);
    // Without a child the box takes the smallest size inner allows, for example 280×0 when
    // minWidth is 280.
    if (!child)
        return {inner.constrainWidth(0), inner.constrainHeight(0)};
    const QSizeF size = child->layout(inner);
    child->setPosition({0, 0});
    return size;
}

// The box is a QObject child of parent, and the decoration item becomes its background.
Surface makeSurface(QQuickItem *parent)
{
    Surface s;
    s.box = new BoxLayout;
    s.box->setParent(parent);
    s.paint = new BoxDecorationItem;
    s.box->setBackground(s.paint);
    return s;
}

TextStyle themeStyle(const ControlView &view, TextTheme::Style style, const QColor &color)
{
    // A copy of the theme's style with only its colour replaced.
    TextStyle s = view.theme().material.textTheme.style(style);
    s.color = color;
    return s;
}

VisualLeaf *textLeaf(const ControlView &view, VisualLeaf *leaf, QQuickItem *owner, const QString &text,
                     const TextStyle &style, bool wraps)
{
    // The base font is 14 px, with the theme's family when one is set; style.font() builds on it.
    QFont base;
    base.setPixelSize(14);
    if (!view.theme().fontFamily.isEmpty())
        base.setFamily(view.theme().fontFamily);
    // Without a colour in the style, the scheme's onSurface is used.
    const QVariantMap props{{"text", text},
                            {"font", style.font(base)},
                            {"color", style.color.value_or(view.theme().scheme.onSurface)},
                            {"wrapMode", wraps ? 3 : 0}};
    // The first call makes the leaf and its TextView; later calls only push the properties, so
    // wrapsWidth is set once, at creation.
    if (!leaf) {
        leaf = new VisualLeaf;
        leaf->setParent(owner);
        leaf->setWrapsWidth(wraps);
        leaf->setVisual(view.context()->createVisual(QStringLiteral("TextView"), leaf, props));
    } else {
        for (auto it = props.cbegin(); it != props.cend(); ++it)
            leaf->visual()->setProperty(it.key().toLatin1().constData(), it.value());
    }
    return leaf;
}

VisualLeaf *glyphLeaf(const ControlView &view, VisualLeaf *leaf, QQuickItem *owner, const char *name, qreal size,
                      const QColor &color)
{
    const std::optional<IconGlyph> g = materialGlyph(name);
    // For an unknown name, the leaf comes back unchanged (null on first use) and nothing is made.
    if (!g)
        return leaf;
    TextStyle style;
    style.fontSize = size;
    style.color = color;
    leaf = textLeaf(view, leaf, owner, g->text(), style, false);
    // The icon font replaces the text font at a rounded pixel size, for example 24.6 → 25.
    QFont font(g->fontFamily());
    font.setPixelSize(qRound(size));
    leaf->visual()->setProperty("font", font);
    return leaf;
}

std::optional<IconGlyph> materialGlyph(const char *name)
{
    // Linear search; the first icon with a matching name wins.
    for (const IconGlyph &g : materialIcons())
        if (qstrcmp(g.name, name) == 0)
            return g;
    return std::nullopt;
}

BoxLayout *plainBox(const ControlView &view, BoxLayout *box, QSizeF minSize, const QColor &color, qreal radius)
{
    // The first call makes the box with its BoxBackground look under the view's widget; later
    // calls only update size, colour and radius.
    if (!box) {
        box = new BoxLayout;
        box->setParent(view.widget());
        box->setBackground(view.context()->createVisual(QStringLiteral("BoxBackground"), box, {}));
    }
    box->setMinSize(minSize);
    box->background()->setProperty("color", color);
    box->background()->setProperty("cornerRadius", radius);
    return box;
}

QColor cupertinoHairline(bool dark) { return dark ? QColor(0x54, 0x54, 0x58, 0x99) : QColor(0x3C, 0x3C, 0x43, 0x4A); }

void centreText(const Control &c, QByteArrayView name, LayoutItem *item)
{
    // Applies only to text content, and also lets the leaf wrap to its width.
    if (auto *leaf = qobject_cast<VisualLeaf *>(item); leaf && c.get(name).isString() && leaf->visual()) {
        leaf->visual()->setProperty("horizontalAlignment", int(Qt::AlignHCenter));
        leaf->setWrapsWidth(true);
    }
}

void showAgainLater(const ControlPtr &control, QObject *context)
{
    // Written straight into the properties, not through updateProperties().
    control->properties().insert("_open", false);
    // The weak pointer lets a control destroyed within this frame be skipped; it rebuilds only
    // while "open" is still true.
    QTimer::singleShot(0, context, [weak = std::weak_ptr<Control>(control)] {
        if (ControlPtr c = weak.lock(); c && c->getBool("open"))
            c->notify();
    });
}

void canDescribe(const ControlView &view, QQuickItem *item)
{
    // A hidden look whose QML context the item adopts.
    QQuickItem *look = view.context()->createVisual(QStringLiteral("BoxBackground"), item, {});
    look->setVisible(false);
    accessibility::adoptContext(item, look);
}

bool hasContent(const Control &c, QByteArrayView name) { return c.get(name).isString() || c.child(name); }

QList<BoxShadow> elevationShadows(qreal elevation, const QColor &color)
{
    // None for zero or negative elevation, or a fully transparent colour.
    if (elevation <= 0 || color.alpha() == 0)
        return {};
    // A key shadow below and an ambient one around, growing with the elevation.
    QColor key = color, ambient = color;
    // For elevation 6, the key shadow is offset down 2 at 30% of the alpha and the ambient one
    // down 3 at 15%; the other two values grow with it, 6 and 0 versus 12 and 1.
    key.setAlphaF(color.alphaF() * 0.3);
    ambient.setAlphaF(color.alphaF() * 0.15);
    return {BoxShadow{key, QPointF(0, elevation / 3), elevation, 0, {}},
            BoxShadow{ambient, QPointF(0, elevation / 2), elevation * 2, elevation / 6, {}}};
}

ModalDialogView::ModalDialogView(ControlWidget *widget) : ItemControlView(widget) {}

ModalDialogView::~ModalDialogView()
{
    // Nothing is done unless this view's dialog is showing.
    if (!m_showing)
        return;
    // Gone while shown: the layer goes with this view; the next view of the control shows it.
    m_layer.reset();
    // The layer is gone first, so the popup is down before the rebuild is queued.
    showAgainLater(control(), context());
}

DialogLayer::Options ModalDialogView::layerOptions() const { return modalOptions(); }

DialogLayer::Options ModalDialogView::modalOptions() const
{
    const Control &c = *control();
    const ColorScheme &s = theme().scheme;
    DialogLayer::Options o;
    const std::optional<QColor> themed = theme().material.component("dialog_theme").get<QColor>("barrier_color");
    // Precedence: the control's barrier_color, then the theme's dialog_theme barrier_color, then
    // the fallback.
    o.barrierColor = ui::color(c.get("barrier_color"), &s).value_or(themed.value_or(QColor(0, 0, 0, 0x8A)));
    // "modal" turns off both barrier and Escape closing.
    o.barrierCloses = !c.getBool("modal");
    o.escapeCloses = o.barrierCloses;
    return o;
}

void ModalDialogView::build()
{
    const ControlPtr &c = control();
    const bool open = c->getBool("open");
    // "_open" marks a dialog already opened, so later builds while open do not open it again.
    const bool shown = c->getBool("_open");
    if (open && !shown) {
        // A throw here leaves "_open" and the layer untouched.
        checkContent();
        c->updateProperties({{"_open", true}}, false, false);
        // Made once per view; the callbacks capture this, and the view owns the layer.
        if (!m_layer) {
            m_layer = std::make_unique<DialogLayer>(context(), m_item);
            m_layer->onClosed = [this] { onLayerClosed(); };
            m_layer->onEnter = [this] { enterPressed(); };
        }
        m_showing = true;
        m_layer->open();
    } else if (!open && shown && m_showing) {
        // When refused, the layer and "_open" stay, so a later build tries again.
        if (closeFromBackend()) {
            m_layer->close();
            c->updateProperties({{"_open", false}}, false, false);
        }
    }
    // Content is rebuilt on every build while showing, including the build that opens it.
    if (m_showing && m_layer) {
        m_layer->setOptions(layerOptions());
        m_layer->content()->setChild(buildDialog());
    }
}

void ModalDialogView::onLayerClosed()
{
    m_showing = false;
    // Content is detached from the layer's root before its slots are emptied.
    m_layer->content()->setChild(nullptr);
    dropContent();
    const ControlPtr c = control();
    // It may already be false after a close asked by the backend.
    if (c->getBool("_open"))
        c->updateProperties({{"_open", false}}, false, false);
    ValueMap update = closingUpdate();
    // The backend closed it itself: "open" is false here already and is not sent back.
    if (c->getBool("open"))
        update.insert("open", false);
    // Sent to the backend, unlike the local "_open" updates.
    if (!update.isEmpty())
        c->updateProperties(update, true, false);
    dialogClosed();
}

void ModalDialogView::dialogClosed() { control()->triggerEvent(QStringLiteral("dismiss")); }

void ModalDialogView::dropContent()
{
    // Each slot is reconciled to empty, which drops its built content.
    for (const QByteArray &slot : contentSlots())
        reconcile(slot, {});
}

} // namespace dialogs
