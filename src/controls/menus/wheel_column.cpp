/*
 * Shows a column of rows on a virtual wheel. m_offset is the fractional row at the centre, and
 * place() turns each row's distance from it into an angle on a cylinder, shrinking and fading rows
 * as they turn away. Rows are either caller-given layout items or, in text mode, pooled text
 * leaves that are refilled per visible slot. Dragging, flinging, stepping, tapping and jumps move
 * m_offset directly or through the m_glide animation. settled() reports a newly centred row once
 * through onSettled, and place() refreshes accessibility descriptions of visible rows.
 */
#include "controls/menus/wheel_column.h"

#include "framework/accessibility.h"
#include "framework/render_context.h"

#include <QEasingCurve>
#include <QPointer>
#include <QVariantAnimation>

#include <cmath>

namespace {
constexpr qreal kDefaultHeight = 216; // a picker's height where the room is unbounded
}

WheelColumn::WheelColumn(QQuickItem *parent) : LayoutItem(parent), m_glide(new QVariantAnimation(this))
{
    // Clips rows positioned past the column's edges.
    setClip(true);
    m_glide->setEasingCurve(QEasingCurve::OutCubic);
    // Each animation frame goes through setOffset, so glides get the same clamping and re-placing
    // as drags.
    connect(m_glide, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { setOffset(v.toReal()); });
    // Reports the row only when a glide ends, not on every frame.
    connect(m_glide, &QVariantAnimation::finished, this, [this] { settled(); });
}

WheelColumn::~WheelColumn()
{
    // Stopping first keeps the animation from driving setOffset while the object is torn down.
    m_glide->stop();
    setLayoutChildren({});
}

void WheelColumn::setParams(const Params &params)
{
    if (params == m_params)
        return;
    m_params = params;
    markNeedsLayout();
}

void WheelColumn::setItems(const QList<LayoutItem *> &items)
{
    // Switching to item mode deletes the whole text pool; count() now follows the item list.
    m_textMode = false;
    qDeleteAll(m_pool);
    m_pool.clear();
    m_items = items;
    setLayoutChildren(items);
    markNeedsLayout();
}

void WheelColumn::setTexts(RenderContext *context, const Texts &texts)
{
    m_context = context;
    m_texts = texts;
    m_textMode = true;
    m_items.clear();
    // No real row is -1, so this forces place() to refill each leaf's text and colour.
    for (VisualLeaf *leaf : std::as_const(m_pool)) {
        leaf->visual()->setProperty("font", texts.font);
        leaf->setProperty("row", -1); // refilled by place()
    }
    markNeedsLayout();
    place();
}

void WheelColumn::refreshTexts()
{
    // Invalidating every leaf makes place() re-read text, colour and alignment from the callbacks.
    for (VisualLeaf *leaf : std::as_const(m_pool))
        leaf->setProperty("row", -1);
    place();
}

int WheelColumn::count() const { return m_textMode ? m_texts.count : int(m_items.size()); }

int WheelColumn::wrap(int row) const
{
    const int n = count();
    if (n <= 0)
        return 0;
    // Looping wraps both ways: with n 5, row -1 gives ((-1 % 5) + 5) % 5 = 4. Otherwise rows are
    // clamped to 0..n-1, and an empty column maps every row to 0.
    return m_params.looping ? ((row % n) + n) % n : std::clamp(row, 0, n - 1);
}

// The row nearest the centre: offset 2.6 gives 3, and with looping, 7.2 in a 5-row wheel gives 2.
int WheelColumn::selected() const { return wrap(int(std::lround(m_offset))); }

void WheelColumn::jumpTo(int row)
{
    m_glide->stop();
    const int n = count();
    // Moves without animation and records the row as reported, so no onSettled follows.
    row = n > 0 ? std::clamp(row, 0, n - 1) : 0;
    m_offset = row;
    m_reported = row;
    place();
}

void WheelColumn::animateTo(int row)
{
    const int n = count();
    if (n <= 0)
        return;
    row = std::clamp(row, 0, n - 1);
    // For example, n 10, offset 18.7 and row 1 give base 10 and candidates 11, 1 and 21. 21 is
    // nearest, so the wheel turns forward 2.3 rows.
    qreal target = row;
    if (m_params.looping) {
        // The nearest turn of the wheel that shows the row.
        const qreal base = std::floor(m_offset / n) * n;
        target = base + row;
        for (const qreal t : {base + row - n, base + row + n})
            if (std::abs(t - m_offset) < std::abs(target - m_offset))
                target = t;
    }
    glideTo(target, 250);
}

void WheelColumn::setOffset(qreal offset)
{
    const int n = count();
    // Non-looping offsets may overshoot by half a row at either end, which still rounds to the
    // first or last row.
    if (!m_params.looping && n > 0)
        offset = std::clamp(offset, -0.5, n - 0.5);
    m_offset = offset;
    place();
}

void WheelColumn::glideTo(qreal target, int ms)
{
    m_glide->stop();
    // A target already reached skips the animation but still calls settled, so a pending change is
    // reported.
    if (std::abs(target - m_offset) < 1e-6) {
        m_offset = target;
        place();
        settled();
        return;
    }
    m_glide->setStartValue(m_offset);
    m_glide->setEndValue(target);
    m_glide->setDuration(ms);
    m_glide->start();
}

void WheelColumn::settled()
{
    const int row = selected();
    // m_reported makes each newly centred row reported once; further glides to the same row stay
    // silent.
    if (row == m_reported)
        return;
    m_reported = row;
    if (onSettled)
        onSettled(row);
}

void WheelColumn::hold() { m_glide->stop(); }

void WheelColumn::dragBy(qreal dy)
{
    m_glide->stop();
    // extent is pixels per row; a positive dy lowers the offset and brings earlier rows to the
    // centre.
    setOffset(m_offset - dy / m_params.extent);
}

void WheelColumn::release(qreal speed)
{
    const int n = count();
    if (n <= 0)
        return;
    // Glides on for a quarter second's worth of the speed, then rests on a row.
    qreal target = std::round(m_offset - speed * 0.25 / m_params.extent);
    if (!m_params.looping)
        target = std::clamp<qreal>(target, 0, n - 1);
    // 200 ms plus 40 per row travelled, kept within 200–800; 5 rows gives 400 ms.
    glideTo(target, int(std::clamp(200 + std::abs(target - m_offset) * 40, 200.0, 800.0)));
}

void WheelColumn::step(int rows)
{
    const int n = count();
    if (n <= 0)
        return;
    // From where the wheel is heading, so quick steps add up.
    const qreal from = m_glide->state() == QAbstractAnimation::Running ? m_glide->endValue().toReal()
                                                                        : std::round(m_offset);
    qreal target = from + rows;
    if (!m_params.looping)
        target = std::clamp<qreal>(target, 0, n - 1);
    glideTo(target, 200);
}

void WheelColumn::tapAt(qreal y)
{
    // Rows between the tap and the centre, rounded: height 216, extent 36 and a tap at y 190 give
    // round(82 / 36) = 2.
    const int rows = int(std::lround((y - height() / 2) / m_params.extent));
    if (rows != 0)
        step(rows);
}

void WheelColumn::setSemantics(QQuickItem *look, std::function<QString(int)> rowName)
{
    m_semanticsLook = look;
    m_rowName = std::move(rowName);
}

void WheelColumn::describeRow(QQuickItem *item, int row, const QString &name)
{
    // Joins row, centre state and name into one key; if none changed, the accessibility update is
    // skipped on repeated place() calls.
    const bool middle = row == selected();
    const QString key = QStringLiteral("%1 %2 %3").arg(row).arg(middle).arg(name);
    if (item->property("vornSpoken").toString() == key)
        return;
    item->setProperty("vornSpoken", key);
    accessibility::adoptContext(item, m_semanticsLook);
    accessibility::describe(item, {.role = QAccessible::ListItem,
                                   .name = name,
                                   .description = QStringLiteral("%1 of %2").arg(row + 1).arg(count()),
                                   .selected = middle,
                                   .focusable = false});
    // The QPointer makes a press that arrives after the column is destroyed do nothing.
    accessibility::setActions(item, {.press = [self = QPointer<WheelColumn>(this), row] {
                                         if (self)
                                             self->animateTo(row);
                                     }});
}

VisualLeaf *WheelColumn::textLeaf(int slot)
{
    // Grows the pool up to slot as needed and needs m_context, which setTexts sets. New leaves
    // start at row -1 so their first use fills them.
    while (m_pool.size() <= slot) {
        auto *leaf = new VisualLeaf(this);
        leaf->setVisual(m_context->createVisual(QStringLiteral("TextView"), leaf,
                                                {{"font", m_texts.font}, {"wrapMode", 0}}));
        leaf->setProperty("row", -1);
        m_pool.append(leaf);
    }
    return m_pool[slot];
}

QSizeF WheelColumn::performLayout(const LayoutConstraints &c)
{
    qreal natural = m_texts.naturalWidth;
    for (LayoutItem *item : std::as_const(m_items))
        natural = std::max(natural, item->layout({0, c.maxWidth, 0, m_params.extent}).width());
    const qreal width = c.constrainWidth(natural);
    // Bounded constraints decide the height; kDefaultHeight only survives where they allow it.
    const qreal height = c.constrainHeight(kDefaultHeight);
    for (LayoutItem *item : std::as_const(m_items))
        item->layout({0, width, 0, m_params.extent});
    setSize({width, height}); // place() reads it
    place();
    return {width, height};
}

void WheelColumn::place()
{
    const qreal h = height(), w = width();
    const int n = count();
    // With no height or no rows, every row is hidden and nothing is positioned.
    if (h <= 0 || n <= 0) {
        for (VisualLeaf *leaf : std::as_const(m_pool))
            leaf->setVisible(false);
        for (LayoutItem *item : std::as_const(m_items))
            item->setVisible(false);
        return;
    }
    // At least 1 to avoid dividing by zero; diameterRatio 1.07 and h 216 give a radius of about
    // 115.6.
    const qreal radius = std::max<qreal>(1, m_params.diameterRatio * h / 2);
    // The default squeeze gives the plain cylinder; more squeezes the rows closer in angle.
    const qreal perRow = m_params.extent / radius * (m_params.squeeze / 1.45);
    const qreal centre = h / 2;
    auto placeRow = [&](QQuickItem *item, QSizeF size, qreal distance) {
        const qreal angle = distance * perRow;
        // Rows a quarter turn or more from the centre face away and are hidden.
        if (std::abs(angle) >= M_PI / 2) {
            item->setVisible(false);
            return;
        }
        const qreal y = centre + radius * std::sin(angle);
        const qreal turn = std::cos(angle);
        const bool middle = std::abs(distance) < 0.5;
        // Scale follows the cosine of the angle, and only the row within half a row of the centre
        // is magnified.
        const qreal scale = turn * (middle ? m_params.magnification : 1.0);
        item->setVisible(true);
        item->setTransformOrigin(QQuickItem::Center);
        item->setScale(scale);
        // Opacity falls as the square of the cosine: a row 60° from the centre gets 0.25.
        item->setOpacity(std::max<qreal>(0, turn * turn));
        // Rows drift sideways by offAxisFraction of the width, scaled by 1 − cos, so the centre
        // row stays put.
        const qreal shift = m_params.offAxisFraction * w * (1 - turn);
        item->setPosition({(w - size.width()) / 2 + shift, y - size.height() / 2});
    };
    if (!m_textMode) {
        for (int i = 0; i < n; ++i) {
            LayoutItem *item = m_items[i];
            // remainder picks the shortest signed distance around the loop: with n 10 and offset
            // 9.5, row 0 goes from -9.5 to 0.5.
            qreal d = i - m_offset;
            if (m_params.looping)
                d = std::remainder(d, n);
            placeRow(item, item->layoutSize(), d);
            if (item->isVisible())
                describeRow(item, i, m_rowName ? m_rowName(i) : QString());
        }
        return;
    }
    // Covers a quarter turn each way plus one. perRow 0.3 gives ceil(5.24) + 1 = 7, so 16 slots
    // starting at floor(offset) - 7.
    const int half = int(std::ceil(M_PI / 2 / perRow)) + 1;
    const int first = int(std::floor(m_offset)) - half;
    const int rowSlots = 2 * half + 2;
    for (int k = 0; k < rowSlots; ++k) {
        const int row = first + k;
        // Slot k holds row first + k, so a leaf's row changes as the offset moves, and place()
        // then refills it.
        VisualLeaf *leaf = textLeaf(k);
        if (!m_params.looping && (row < 0 || row >= n)) {
            leaf->setVisible(false);
            continue;
        }
        const int r = wrap(row);
        // Text and alignment are rewritten only when the leaf's row changes; colour is refreshed
        // every pass, since the enabled state can change without a row change.
        if (leaf->property("row").toInt() != r) {
            leaf->setProperty("row", r);
            QQuickItem *text = leaf->visual();
            text->setProperty("text", m_texts.text ? m_texts.text(r) : QString());
            const bool enabled = !m_texts.enabled || m_texts.enabled(r);
            text->setProperty("color", enabled ? m_texts.color : m_texts.disabledColor);
            text->setProperty("horizontalAlignment", m_texts.alignment);
        } else {
            leaf->visual()->setProperty("color", (!m_texts.enabled || m_texts.enabled(r)) ? m_texts.color
                                                                                          : m_texts.disabledColor);
        }
        // Text leaves take the full column width and one row's height.
        const QSizeF size = leaf->layout({w, w, 0, m_params.extent});
        placeRow(leaf, size, row - m_offset);
        if (leaf->isVisible())
            describeRow(leaf->visual(), r, leaf->visual()->property("text").toString());
    }
    // Leftover slots from wider passes stay in the pool but are hidden.
    for (int k = rowSlots; k < int(m_pool.size()); ++k)
        m_pool[k]->setVisible(false);
}
