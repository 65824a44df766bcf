#pragma once

// What the modal dialog-like views share: the empty element they render where they stand, the
// open protocol over a DialogLayer, and small layout pieces of their surfaces.

#include "controls/dialogs/dialog_layer.h"
#include "framework/control_view.h"
#include "layout/box_layouts.h"
#include "props/icons.h"
#include "props/text_style.h"

#include <memory>

class BoxDecorationItem;
struct BoxPaint;

namespace dialogs {

// A box that narrows the constraints its one child gets to a range (kept within the offered ones).
class ConstrainedBox : public LayoutItem {
    Q_OBJECT
public:
    explicit ConstrainedBox(QQuickItem *parent = nullptr) : LayoutItem(parent) {}
    void setRange(const LayoutConstraints &range);
    // The child's height at most this share of the offered height (a sheet's 9/16).
    void setMaxHeightFactor(qreal factor);
    // The child fills all the room offered (a full-screen sheet).
    void setFills(bool fills);
    void setChild(LayoutItem *child) { setLayoutChildren({child}); }

protected:
    QSizeF performLayout(const LayoutConstraints &constraints) override;

private:
    LayoutConstraints m_range;
    qreal m_heightFactor = 1;
    bool m_fills = false;
};

// A padded box over a painted surface (BoxDecorationItem) that takes the pointer.
struct Surface {
    BoxLayout *box = nullptr;
    BoxDecorationItem *paint = nullptr;
};
Surface makeSurface(QQuickItem *parent);

// A text style of the theme in a color.
TextStyle themeStyle(const ControlView &view, TextTheme::Style style, const QColor &color);

// A text leaf owned by owner: made on first use (leaf null), updated after.
VisualLeaf *textLeaf(const ControlView &view, VisualLeaf *leaf, QQuickItem *owner, const QString &text,
                     const TextStyle &style, bool wraps = true);

// A glyph of the Material icon font by name ("close"), at a size in a color, as textLeaf() does.
VisualLeaf *glyphLeaf(const ControlView &view, VisualLeaf *leaf, QQuickItem *owner, const char *name, qreal size,
                      const QColor &color);

// A glyph of the Material icon font by name, none when the font has no such icon.
std::optional<IconGlyph> materialGlyph(const char *name);

// A rounded pill or a hairline: a box (made on first use, box null) of a minimum size over a
// plain colored background.
BoxLayout *plainBox(const ControlView &view, BoxLayout *box, QSizeF minSize, const QColor &color, qreal radius = 0);

// The hairline between the parts of iOS-style alerts and action sheets.
QColor cupertinoHairline(bool dark);

// Centres the text leaf made for a text property (a control keeps its own alignment).
void centreText(const Control &control, QByteArrayView name, LayoutItem *item);

// The control was shown by a view that goes away: "_open" is cleared here and, after this frame,
// the control is told to rebuild, so that the next view of it (in another view of the page)
// shows it again.
void showAgainLater(const ControlPtr &control, QObject *context);

// Lets an item made here (a surface) carry semantics of its own (accessibility::describe): it
// takes the QML context of a small look made under it.
void canDescribe(const ControlView &view, QQuickItem *item);

// True when the property holds a text or a visible control.
bool hasContent(const Control &control, QByteArrayView name);

// The Material 3 shadows of an elevation in a color (none for 0 or a transparent color).
QList<struct BoxShadow> elevationShadows(qreal elevation, const QColor &color);

// A modal dialog-like control: renders an empty element and, while its "open" is true, shows
// its dialog in a DialogLayer. Subclasses build the dialog's content and choose its options.
//   open && !_open          → "_open" true (local), the layer opens after this frame
//   !open && _open          → the layer closes (when closeFromBackend allows), "_open" false
//   the layer closed        → "_open" false (local), closingUpdate() and "open" false to the
//                             backend ("open" only when it is still true here), then
//                             dialogClosed() (default: "dismiss")
// A view that goes away while its dialog is shown takes the layer down and clears "_open", so
// the view built next for the control (in another view of the page) shows it again.
class ModalDialogView : public ItemControlView<BoxLayout> {
public:
    explicit ModalDialogView(ControlWidget *widget);
    ~ModalDialogView() override;
    Decorations decorations() const override { return Decorations::None; }
    void build() final;

protected:
    // Throws VornError (shown as the error view, nothing opens) when the control lacks content.
    virtual void checkContent() {}
    // The dialog's item laid out in the layer's window-filling root; runs on every build while
    // the dialog is open.
    virtual LayoutItem *buildDialog() = 0;
    virtual DialogLayer::Options layerOptions() const;
    // Whether a close asked by the backend may take the dialog down now.
    virtual bool closeFromBackend() const { return true; }
    // The layer closed: properties sent to the backend together with "open" false (a picker's
    // result), then what follows it (default: "dismiss").
    virtual ValueMap closingUpdate() const { return {}; }
    virtual void dialogClosed();
    // Return or Enter that nothing inside took.
    virtual void enterPressed() {}
    // The content of the property slots used by buildDialog() is dropped when the dialog closes.
    virtual QList<QByteArray> contentSlots() const = 0;

    DialogLayer *layer() const { return m_layer.get(); }
    // Options common to the modal dialogs: barrier color (from "barrier_color", else the
    // theme's), closable by the barrier and Escape unless "modal".
    DialogLayer::Options modalOptions() const;

private:
    void onLayerClosed();
    void dropContent();

    std::unique_ptr<DialogLayer> m_layer;
    bool m_showing = false;
};

} // namespace dialogs
