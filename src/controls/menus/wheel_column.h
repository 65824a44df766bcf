#pragma once

// WheelColumn: one wheel of the iOS-style pickers. Its rows sit on a cylinder seen from the side:
// the row at the offset is in the middle, the others turn away (smaller, fainter) and vanish
// beyond the quarter turn. The rows are the caller's items (each centred in its row), or texts
// that the wheel makes for the rows in view only (so a wheel of years costs a dozen texts).
//
// Input comes from a WheelInput look over it (PickerInput forwards it): drags move the rows, a
// release glides on and settles on the nearest row, the mouse wheel, a tap and the arrow keys
// step; onSettled runs when the wheel rests on a row other than the last one reported.

#include "layout/layout_item.h"

#include <QColor>
#include <QFont>

#include <functional>

class QVariantAnimation;
class RenderContext;
class VisualLeaf;

class WheelColumn : public LayoutItem {
    Q_OBJECT
public:
    struct Params {
        qreal extent = 32;
        qreal diameterRatio = 1.07;
        qreal magnification = 1;
        qreal squeeze = 1.45;
        qreal offAxisFraction = 0;
        bool looping = false;
        bool operator==(const Params &) const = default;
    };
    explicit WheelColumn(QQuickItem *parent = nullptr);
    ~WheelColumn() override;

    void setParams(const Params &params);
    const Params &params() const { return m_params; }
    // Rows made by the caller (kept by it).
    void setItems(const QList<LayoutItem *> &items);
    // Rows as texts: count rows, the text of each, and whether a row can be chosen (the others
    // show in the faint color and the wheel moves off them when it rests there).
    struct Texts {
        int count = 0;
        std::function<QString(int)> text;
        std::function<bool(int)> enabled;
        QFont font;
        QColor color;
        QColor disabledColor;
        int alignment = Qt::AlignHCenter;
        qreal naturalWidth = 0;
    };
    void setTexts(RenderContext *context, const Texts &texts);
    // Asks the texts of the rows in view again (they depend on other wheels).
    void refreshTexts();

    int count() const;
    // The row in the middle (within 0 .. count-1 when looping).
    int selected() const;
    // Rests on the row at once, without reporting it.
    void jumpTo(int row);
    // Moves to the row (the nearest way round when looping), then reports it when settled.
    void animateTo(int row);

    // Input.
    void dragBy(qreal dy);
    void release(qreal speed);
    void step(int rows);
    void tapAt(qreal y);
    void hold();

    std::function<void(int row)> onSettled;

    // Assistive tools see each row in view as an item of the wheel (named by its text, or by
    // rowName for rows made by the caller), selected when in the middle, chosen by its press
    // action. look: a QML look whose context the caller's rows borrow.
    void setSemantics(QQuickItem *look, std::function<QString(int row)> rowName);

protected:
    QSizeF performLayout(const LayoutConstraints &constraints) override;

private:
    void setOffset(qreal offset);
    void place();
    void glideTo(qreal target, int ms);
    void settled();
    int wrap(int row) const;
    VisualLeaf *textLeaf(int slot);
    void describeRow(QQuickItem *item, int row, const QString &name);

    Params m_params;
    QList<LayoutItem *> m_items;
    RenderContext *m_context = nullptr;
    Texts m_texts;
    bool m_textMode = false;
    QList<VisualLeaf *> m_pool;
    qreal m_offset = 0;
    int m_reported = -1;
    QVariantAnimation *m_glide;
    QQuickItem *m_semanticsLook = nullptr;
    std::function<QString(int)> m_rowName;
};
