// DataTable: a Material 3 data table. Columns, rows and cells are child controls that only
// configure the table (each change rebuilds it); the table reports what the user does on them:
// "sort" on a column (the table writes the sort column and direction back, the backend sorts),
// "select_change" and "long_press" on a row, the gestures of a cell, "select_all" on the table.
// Rows are made only while in view (DataTableLayout).

#include "controls/navigation/nav_support.h"
#include "controls/tables/data_table_layout.h"
#include "controls/tables/tables_controls.h"
#include "framework/accessibility.h"
#include "framework/control_widget.h"
#include "framework/event_relay.h"
#include "framework/tooltip_look.h"
#include "framework/ui_props.h"
#include "layout/flex_layout.h"
#include "models/diagnostics.h"
#include "models/errors.h"
#include "painting/box_decoration_item.h"
#include "props/borders.h"
#include "props/decoration.h"
#include "props/event_payloads.h"
#include "props/gradients.h"
#include "props/text_style.h"
#include "props/theme.h"
#include "props/widget_state.h"

#include <QFontMetricsF>

namespace {

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(color.alphaF() * alpha);
    return color;
}

// Non-string values, including controls, give an empty text; it is used for width measures and
// accessible names.
QString textOf(const Value &v) { return v.isString() ? v.toString() : QString(); }

class DataTableControl : public ItemControlView<DataTableLayout> {
public:
    // Makes the parts that last as long as the view: the background, the grid lines, and the
    // heading row with its surface and event relay. build only refills them.
    explicit DataTableControl(ControlWidget *widget) : ItemControlView(widget)
    {
        m_background = new BoxDecorationItem;
        m_item->setBackground(m_background);
        m_item->setLines(context()->createVisual(QStringLiteral("DataTableGrid"), m_item, {}));
        // The heading relay passes the heading's area events (a sort on a column, the select-all
        // tap) to onHeading.
        m_headingRelay = new EventRelay([this](const QString &name, const QVariant &data) { onHeading(name, data); }, m_item);
        m_heading = new DataRowItem;
        m_heading->setParent(m_item);
        m_headingSurface = context()->createVisual(QStringLiteral("DataRowSurface"), m_heading, {});
        m_heading->setSurface(m_headingSurface);
        m_item->setHeading(m_heading);
    }
    ~DataTableControl() override
    {
        // setRows with an empty count first releases every row that was made, through the current
        // release callback (dropRow), so each cell's slot is reconciled away before the view goes.
        m_item->setRows(0, {}, {});
    }

    void build() override
    {
        const Control &c = *control();
        VORN_DEBUG(QStringLiteral("DataTable build: %1").arg(c.id()));
        const UiTheme &ui = theme();
        const ColorScheme &s = ui.scheme;
        const ComponentTheme t = ui.material.component("data_table_theme");
        // A value set on the table wins over the data_table_theme value, which in turn wins over
        // the given default.
        auto number = [&](QByteArrayView key, qreal def) {
            return ui::number(c.get(key)).value_or(t.get<double>(key).value_or(def));
        };
        // Text styles stack as default, then theme, then the table's own; each merge lets the
        // later style override what it sets.
        auto style = [&](QByteArrayView key, TextStyle def) {
            if (auto themed = t.get<TextStyle>(key))
                def = def.merge(*themed);
            if (auto own = getTextStyle(c, key, &s))
                def = def.merge(*own);
            return def;
        };
        m_headingStyle = style("heading_text_style", ui.material.textTheme.style(TextTheme::TitleSmall));
        m_dataStyle = style("data_text_style", ui.material.textTheme.style(TextTheme::BodyMedium));
        if (!m_headingStyle.color)
            m_headingStyle.color = s.onSurface;
        if (!m_dataStyle.color)
            m_dataStyle.color = s.onSurface;
        m_scheme = s;

        // Columns and rows: child controls that only configure the table.
        m_columns.clear();
        for (const ControlPtr &col : c.children("columns")) {
            // Every column, row and cell is marked to notify this control, hidden ones included.
            // So a change in any of them, even one that makes it visible, still reaches the table.
            col->setNotifyParent(true);
            if (!col->visible())
                continue;
            const Value label = col->get("label");
            // A label must be either text or a visible control; anything else stops the build with
            // an error.
            if (!label.isString() && !(label.isControl() && label.control()->visible()))
                throw VornError(QStringLiteral("DataColumn.label must be provided and visible"));
            m_columns.append(col);
        }
        m_rows.clear();
        for (const ControlPtr &row : c.children("rows")) {
            row->setNotifyParent(true);
            for (const ControlPtr &cell : row->children("cells"))
                cell->setNotifyParent(true);
            if (row->visible())
                m_rows.append(row);
        }
        // The checkbox column appears only when it is asked for and at least one visible row
        // handles select changes.
        m_checkboxes = c.getBool("show_checkbox_column")
                       && std::any_of(m_rows.cbegin(), m_rows.cend(), [](const ControlPtr &r) { return r->getBool("on_select_change"); });

        // Metrics.
        DataTableLayout::Metrics m;
        m.headingHeight = number("heading_row_height", 56);
        m.rowMinHeight = number("data_row_min_height", 48);
        // The maximum row height is never allowed below the minimum.
        m.rowMaxHeight = std::max(m.rowMinHeight, number("data_row_max_height", 48));
        m.horizontalMargin = number("horizontal_margin", 24);
        m.columnSpacing = number("column_spacing", 56);
        const qreal checkboxMargin = number("checkbox_horizontal_margin", m.horizontalMargin / 2);
        // Example: with margin 24 and no own checkbox margin, the margin is 12, so the width is
        // 12·2 + 24 + 12 = 60.
        m.checkboxWidth = m_checkboxes ? checkboxMargin * 2 + 24 + m.horizontalMargin / 2 : 0;
        const qreal thickness = number("divider_thickness", 1);
        const Value hLines = c.has("horizontal_lLines") ? c.get("horizontal_lLines") : c.get("horizontal_lines");
        // When the value gives no border side, the row line is outlineVariant at the divider
        // thickness.
        m.rowLine = parseBorderSide(hLines, &s, s.outlineVariant).value_or(BorderSide{s.outlineVariant, thickness});
        m.columnLine = parseBorderSide(c.get("vertical_lines"), &s, s.outlineVariant);
        m.bottomLine = c.getBool("show_bottom_border");
        m_rowLine = m.rowLine;
        const QFontMetricsF data(m_dataStyle.font(baseFont()));
        const QFontMetricsF heading(m_headingStyle.font(baseFont()));
        // -1 means there is no sort column, so no column gets the extra room for the sort arrow.
        const int sortColumn = int(c.getInt("sort_column_index", -1));
        for (int i = 0; i < m_columns.size(); ++i) {
            const Control &col = *m_columns[i];
            m.numeric.append(col.getBool("numeric"));
            // The heading follows "heading_row_alignment", else the column's side.
            const MainAxisAlignment headingAlign = ui::mainAxisAlignment(
                col.get("heading_row_alignment"),
                t.get<ThemeEnum>("heading_row_alignment").has_value()
                    ? t.get<ThemeEnum>("heading_row_alignment")->as<MainAxisAlignment>()
                    : (col.getBool("numeric") ? MainAxisAlignment::End : MainAxisAlignment::Start));
            // For the layout, heading alignment is coded as −1 for start, 0 for centre and 1 for
            // end; every other alignment counts as start.
            m.headingAlign.append(headingAlign == MainAxisAlignment::End      ? 1.0
                                  : headingAlign == MainAxisAlignment::Center ? 0.0
                                                                              : -1.0);
            // The natural width is the widest of two things: the text label (plus 20 for the arrow
            // on the sort column) and every string cell in the column (plus 24 for an edit icon).
            // Control labels and control cells are measured later by the layout.
            qreal width = heading.horizontalAdvance(textOf(col.get("label"))) + (i == sortColumn ? 20 : 0);
            for (const ControlPtr &row : std::as_const(m_rows)) {
                // cellAt counts visible cells only, the same way makeRow assigns cells to columns.
                const ControlPtr cell = cellAt(*row, i);
                if (cell && cell->get("content").isString())
                    width = std::max(width, std::ceil(data.horizontalAdvance(cell->getString("content")))
                                                + (cell->getBool("show_edit_icon") ? 24 : 0));
            }
            m.naturalWidths.append(std::ceil(width));
        }
        m_item->setMetrics(m);

        // The decoration: the theme's (or a plain rectangle) with the table's own values.
        BoxPaint paint;
        // The theme's decoration is used only when the table sets one of these four properties;
        // otherwise the paint stays at its default.
        if (c.has("bgcolor") || c.has("border") || c.has("border_radius") || c.has("gradient")) {
            paint.decoration = t.get<BoxDecoration>("decoration").value_or(BoxDecoration{});
            if (auto color = ui::color(c.get("bgcolor"), &s))
                paint.decoration.color = color;
            if (auto border = parseBorder(c.get("border"), &s))
                paint.decoration.border = border;
            if (c.has("border_radius"))
                paint.decoration.borderRadius = BorderRadius::circular(ui::borderRadius(c.get("border_radius")));
            if (auto gradient = parseGradient(c.get("gradient"), &s))
                paint.decoration.gradient = gradient;
        }
        m_background->setPaint(paint);
        // Any clip behaviour other than None turns clipping on; a missing or unreadable value
        // means no clip.
        m_item->setClip(parseClip(c.get("clip_behavior")).value_or(ClipBehavior::None) != ClipBehavior::None);

        buildHeading(sortColumn, c.getBool("sort_ascending"));
        // No rows are made here: the layout calls makeRow for rows near the view and dropRow when
        // they leave it.
        m_item->setRows(int(m_rows.size()), [this](int i) { return makeRow(i); },
                        [this](int i, DataRowItem *row) { dropRow(i, row); });
    }

private:
    QFont baseFont() const
    {
        QFont base;
        // The base font is 14 px, with the theme's font family when one is set; every text style
        // resolves its font against it.
        base.setPixelSize(14);
        if (!theme().fontFamily.isEmpty())
            base.setFamily(theme().fontFamily);
        return base;
    }

    // Returns the column-th visible cell, or null when the row has fewer visible cells.
    static ControlPtr cellAt(const Control &row, int column)
    {
        int i = 0;
        for (const ControlPtr &cell : row.children("cells")) {
            if (!cell->visible())
                continue;
            if (i++ == column)
                return cell;
        }
        return nullptr;
    }

    VisualLeaf *textLeaf(QObject *owner, const QString &text, const TextStyle &style)
    {
        auto *leaf = new VisualLeaf;
        leaf->setParent(owner);
        // wrapMode 0 keeps each text on one line, which matches widths measured with
        // horizontalAdvance.
        leaf->setVisual(context()->createVisual(QStringLiteral("TextView"), leaf,
                                                {{"text", text}, {"font", style.font(baseFont())},
                                                 {"color", style.color.value_or(m_scheme.onSurface)}, {"wrapMode", 0}}));
        return leaf;
    }

    VisualLeaf *glyphLeaf(QObject *owner, const char *name, qreal size, const QColor &color)
    {
        auto *leaf = new VisualLeaf;
        leaf->setParent(owner);
        leaf->setVisual(context()->createVisual(QStringLiteral("TextView"), leaf,
                                                nav::glyphProps(nav::materialGlyph(name), size, color)));
        return leaf;
    }

    // A text or a control (kept by its slot) followed by small parts (sort arrow, edit icon).
    LayoutItem *contentOf(QObject *owner, const QByteArray &slot, const Value &content, const TextStyle &style,
                          const QList<LayoutItem *> &after)
    {
        LayoutItem *item = nullptr;
        // Control content is kept in its own slot through reconcile. For text or missing content
        // the slot is emptied, so a control shown there before is let go. With nothing after it,
        // the item (possibly null) is returned as is.
        if (content.isControl() && content.control()->visible()) {
            item = reconcile(slot, {content.control()}).value(0);
        } else {
            reconcile(slot, {});
            if (content.isString())
                item = textLeaf(owner, content.toString(), style);
        }
        if (after.isEmpty())
            return item;
        // When there are extra parts, the content and the parts sit in a horizontal row sized to
        // its contents, 2 apart and centred vertically.
        auto *row = new FlexLayout;
        row->setParent(owner);
        FlexLayout::Params p;
        p.direction = Axis::Horizontal;
        p.crossAlignment = CrossAxisAlignment::Center;
        p.mainSizeMin = true;
        p.spacing = 2;
        row->setParams(p);
        row->setLayoutChildren(QList<LayoutItem *>{item} + after);
        return row;
    }

    void clearParts(DataRowItem *row)
    {
        row->setParts(nullptr, {});
        row->setCellAreas({});
        // Only LayoutItem children are removed; relays and other QObject children stay. Detaching
        // hides each part at once, while deletion waits for the event loop.
        for (QObject *part : row->children())
            if (auto *item = qobject_cast<LayoutItem *>(part)) {
                item->setParentItem(nullptr);
                item->deleteLater();
            }
    }

    void buildHeading(int sortColumn, bool ascending)
    {
        const Control &c = *control();
        const ColorScheme &s = m_scheme;
        // The heading row is reused across builds, so its old parts are cleared before the new
        // ones are made.
        clearParts(m_heading);
        QList<LayoutItem *> cells;
        QList<QQuickItem *> areas;
        for (int i = 0; i < m_columns.size(); ++i) {
            const Control &col = *m_columns[i];
            QList<LayoutItem *> after;
            // The sort arrow points up when the sort is ascending.
            if (i == sortColumn)
                after << glyphLeaf(m_heading, ascending ? "arrow_upward" : "arrow_downward", 18,
                                   m_headingStyle.color.value_or(s.onSurface));
            cells << contentOf(m_heading, "label:" + QByteArray::number(col.id()), col.get("label"), m_headingStyle, after);
            const bool sortable = col.getBool("on_sort");
            QVariantMap tipLook = tooltipLook(col.get("tooltip"), col, theme());
            const QString tip = tipLook.value("text").toString();
            QQuickItem *area = nullptr;
            // A column gets a hit area only when it sorts or has a tooltip. Other columns get a
            // null entry, which keeps the areas aligned with the columns.
            if (sortable || !tip.isEmpty()) {
                area = context()->createVisual(QStringLiteral("DataCellArea"), m_heading,
                                               {{"relay", QVariant::fromValue<QObject *>(m_headingRelay)}, {"index", i},
                                                {"sort", sortable}});
                area->setEnabled(!c.disabled());
                accessibility::describe(area, {.role = QAccessible::ColumnHeader, .name = textOf(col.get("label")),
                                               .description = tip});
            }
            if (!tip.isEmpty()) {
                // The column's tooltip over its whole heading.
                if (sortable)
                    tipLook.insert("cursorShape", int(Qt::PointingHandCursor));
                QQuickItem *bubble = context()->createVisual(QStringLiteral("ToolTipArea"), area, tipLook);
                bubble->setObjectName(QStringLiteral("columnTooltip"));
                // The tooltip area follows the heading area's size, so it covers the whole area as
                // the layout resizes it.
                const auto fit = [area, bubble] { bubble->setSize(area->size()); };
                QObject::connect(area, &QQuickItem::widthChanged, bubble, fit);
                QObject::connect(area, &QQuickItem::heightChanged, bubble, fit);
                fit();
            }
            areas << area;
        }
        LayoutItem *leading = nullptr;
        if (m_checkboxes) {
            int selected = 0, selectable = 0;
            for (const ControlPtr &row : std::as_const(m_rows))
                if (row->getBool("on_select_change")) {
                    ++selectable;
                    selected += row->getBool("selected");
                }
            // The glyph is an empty box when nothing is selected, a checked box when every
            // selectable row is selected, and indeterminate otherwise. With no selectable rows,
            // selected is 0, so the box is empty.
            const char *glyph = selected == 0 ? "check_box_outline_blank"
                                : selected == selectable ? "check_box" : "indeterminate_check_box";
            leading = glyphLeaf(m_heading, glyph, 24, selected > 0 ? s.primary : s.onSurfaceVariant);
            // m_allSelected decides whether the heading tap selects every row or clears them all.
            m_allSelected = selectable > 0 && selected == selectable;
        }
        m_heading->setParts(leading, cells);
        m_heading->setCellAreas(areas);
        // Index −1 marks the heading checkbox area; onHeading treats a tap with −1 as select-all.
        if (m_checkboxes) {
            // The heading check box: a tap on it selects all rows (or none).
            QQuickItem *box = context()->createVisual(QStringLiteral("DataCellArea"), leading,
                                                      {{"relay", QVariant::fromValue<QObject *>(m_headingRelay)},
                                                       {"index", -1}, {"tap", true}});
            box->setSize({24, 24});
            box->setEnabled(!c.disabled());
            accessibility::describe(box, {.role = QAccessible::CheckBox, .name = QStringLiteral("Select all"),
                                          .checkState = m_allSelected ? Qt::Checked : Qt::Unchecked});
        }
        const auto colors = getWidgetStateColor(c, "heading_row_color", &s);
        const auto themed = theme().material.component("data_table_theme").get<WidgetStateFromJSON<QColor>>("heading_row_color");
        // The heading colour is the table's own, else the theme's, each resolved with no states,
        // else transparent.
        const QColor color = colors ? colors->resolve({}, Qt::transparent) : themed ? themed->resolve({}, Qt::transparent)
                                                                                     : QColor(Qt::transparent);
        m_headingSurface->setProperty("color", color);
    }

    DataRowItem *makeRow(int index)
    {
        // An index outside the rows gives null, and the layout then leaves that row unmade.
        const ControlPtr row = m_rows.value(index);
        if (!row)
            return nullptr;
        const Control &c = *control();
        const ColorScheme &s = m_scheme;
        // A row is enabled only when neither it nor the table is disabled; selection and long
        // press both need it enabled.
        const bool enabled = !c.disabled() && !row->disabled();
        const bool selectable = row->getBool("on_select_change") && enabled;
        const bool selected = row->getBool("selected");
        auto *item = new DataRowItem;
        item->setParent(m_item);
        auto *relay = new EventRelay([this, row](const QString &name, const QVariant &data) { onRow(row, name, data); }, item);

        // Row colors by state: the row's own, the table's, the theme's, else the selection tint.
        WidgetStates states;
        if (selected)
            states |= WidgetState::Selected;
        // The row's colour, the table's and then the theme's are tried in that order, and the
        // first that resolves for the states wins. The fallback is an 8% primary tint when the row
        // is selected, else transparent.
        auto resolve = [&](WidgetStates extra) -> QColor {
            for (const auto &colors : {getWidgetStateColor(*row, "color", &s), getWidgetStateColor(c, "data_row_color", &s)})
                if (colors)
                    if (auto color = colors->resolve(states | extra))
                        return *color;
            if (auto themed = theme().material.component("data_table_theme").get<WidgetStateFromJSON<QColor>>("data_row_color"))
                if (auto color = themed->resolve(states | extra))
                    return *color;
            return selected ? withAlpha(s.primary, 0.08) : QColor(Qt::transparent);
        };
        // base is the colour for the row's own state alone (selected or not), with no interaction
        // state added.
        const QColor base = resolve({});
        // A state without a color of its own lays the state layer over the row color.
        auto layered = [&](WidgetState state, qreal alpha) {
            const QColor own = resolve(state);
            // A state whose own colour differs from base uses that colour as is.
            if (own != base)
                return own;
            const QColor layer = withAlpha(s.onSurface, alpha);
            // Over a transparent base the layer is used alone. Otherwise each channel moves alpha
            // of the way towards onSurface and keeps base's alpha: for example, base red 1.0,
            // onSurface red 0.1 and alpha 0.08 give 1.0 + (0.1 − 1.0)·0.08 = 0.928.
            return base.alpha() == 0 ? layer
                                     : QColor::fromRgbF(base.redF() + (layer.redF() - base.redF()) * alpha,
                                                        base.greenF() + (layer.greenF() - base.greenF()) * alpha,
                                                        base.blueF() + (layer.blueF() - base.blueF()) * alpha, base.alphaF());
        };
        QQuickItem *surface = context()->createVisual(
            QStringLiteral("DataRowSurface"), item,
            {{"relay", QVariant::fromValue<QObject *>(relay)}, {"color", base},
             {"hoverColor", layered(WidgetState::Hovered, 0.08)}, {"pressedColor", layered(WidgetState::Pressed, 0.10)},
             {"focusColor", layered(WidgetState::Focused, 0.10)},
             {"lineColor", m_rowLine.color}, {"lineWidth", m_rowLine.width},
             {"selectable", selectable}, {"longPressable", row->getBool("on_long_press") && enabled}});
        item->setSurface(surface);
        if (selectable)
            accessibility::describe(surface, {.role = QAccessible::Row, .selected = selected});

        LayoutItem *leading = nullptr;
        // The checkbox glyph appears only on rows that handle select changes; in a disabled row it
        // is onSurface at 38%.
        if (m_checkboxes && row->getBool("on_select_change"))
            leading = glyphLeaf(item, selected ? "check_box" : "check_box_outline_blank", 24,
                                enabled ? (selected ? s.primary : s.onSurfaceVariant) : withAlpha(s.onSurface, 0.38));

        QList<LayoutItem *> cells;
        QList<QQuickItem *> areas;
        int i = 0;
        for (const ControlPtr &cell : row->children("cells")) {
            if (!cell->visible())
                continue;
            // Cells past the column count are ignored; a row with fewer cells leaves its later
            // columns empty.
            if (i >= m_columns.size())
                break;
            TextStyle style = m_dataStyle;
            // A placeholder cell fades the data colour to 60% of its alpha.
            if (cell->getBool("placeholder"))
                style.color = withAlpha(style.color.value_or(s.onSurface), 0.6);
            QList<LayoutItem *> after;
            if (cell->getBool("show_edit_icon"))
                after << glyphLeaf(item, "edit", 18, s.onSurfaceVariant);
            const Value content = cell->get("content");
            // As with labels, cell content must be text or a visible control.
            if (!content.isString() && !(content.isControl() && content.control()->visible()))
                throw VornError(QStringLiteral("DataCell.content must be provided and visible"));
            cells << contentOf(item, "cell:" + QByteArray::number(cell->id()), content, style, after);
            QQuickItem *area = nullptr;
            const bool any = cell->getBool("on_tap") || cell->getBool("on_double_tap") || cell->getBool("on_long_press")
                             || cell->getBool("on_tap_down") || cell->getBool("on_tap_cancel");
            // A cell gets a hit area only when it handles at least one gesture and its row is
            // enabled; otherwise its entry is null, which keeps the areas aligned with the
            // columns.
            if (any && enabled) {
                auto *cellRelay = new EventRelay([cell](const QString &name, const QVariant &data) { onCell(cell, name, data); }, item);
                area = context()->createVisual(QStringLiteral("DataCellArea"), item,
                                               {{"relay", QVariant::fromValue<QObject *>(cellRelay)}, {"index", i},
                                                {"tap", cell->getBool("on_tap")}, {"doubleTap", cell->getBool("on_double_tap")},
                                                {"longPress", cell->getBool("on_long_press")},
                                                {"tapDown", cell->getBool("on_tap_down")},
                                                {"tapCancel", cell->getBool("on_tap_cancel")}});
            }
            areas << area;
            ++i;
        }
        item->setParts(leading, cells);
        item->setCellAreas(areas);
        return item;
    }

    void dropRow(int index, DataRowItem *item)
    {
        // The cells' control widgets go with their slots, the row with its texts.
        if (index >= 0 && index < m_rows.size())
            for (const ControlPtr &cell : m_rows[index]->children("cells"))
                reconcile("cell:" + QByteArray::number(cell->id()), {});
        // Later: the row may be reporting the tap that rebuilds the table.
        item->setParentItem(nullptr);
        item->deleteLater();
    }

    void onRow(const ControlPtr &row, const QString &name, const QVariant &)
    {
        if (control()->disabled() || row->disabled())
            return;
        if (name == QLatin1String("select")) {
            // A select toggles the row's selected property, writes it back and then reports the
            // new value as select_change.
            const bool selected = !row->getBool("selected");
            row->updateProperties(ValueMap{{"selected", selected}}, true, true);
            row->triggerEvent(QStringLiteral("select_change"), selected);
        } else if (name == QLatin1String("long_press")) {
            row->triggerEvent(QStringLiteral("long_press"));
        }
    }

    static void onCell(const ControlPtr &cell, const QString &name, const QVariant &data)
    {
        if (name == QLatin1String("tap_down")) {
            // The area sends local x/y and global gx/gy; they become TapDownDetails with a mouse
            // pointer kind.
            const QVariantMap m = data.toMap();
            TapDownDetails details;
            details.kind = PointerDeviceKind::Mouse;
            details.local = QPointF(m.value("x").toReal(), m.value("y").toReal());
            details.global = QPointF(m.value("gx").toReal(), m.value("gy").toReal());
            cell->triggerEvent(name, details.toMap());
        } else {
            cell->triggerEvent(name);
        }
    }

    void onHeading(const QString &name, const QVariant &data)
    {
        const ControlPtr c = control();
        if (c->disabled())
            return;
        const int index = data.toInt();
        if (name == QLatin1String("sort") && index >= 0 && index < m_columns.size()) {
            // Tapping the current sort column flips the direction, and any other column sorts
            // ascending: with column 2 sorted ascending, a tap on column 2 gives descending.
            const bool ascending = c->getInt("sort_column_index", -1) == index ? !c->getBool("sort_ascending") : true;
            const ControlPtr column = m_columns[index];
            // The table's sort column and direction are written back before the column's sort
            // event fires, and that event carries ci and asc.
            c->updateProperties(ValueMap{{"sort_column_index", index}, {"sort_ascending", ascending}}, true, true);
            column->triggerEvent(QStringLiteral("sort"), ValueMap{{"ci", index}, {"asc", ascending}});
        } else if (name == QLatin1String("tap") && index == -1) {
            // The target is the opposite of the current all-selected state: when all rows are
            // selected the tap clears them, and anything less selects them all.
            const bool select = !m_allSelected;
            // With on_select_all set, the table reports a single select_all event and changes no
            // row itself.
            if (c->getBool("on_select_all")) {
                c->triggerEvent(QStringLiteral("select_all"), select);
                return;
            }
            // Without "on_select_all" each selectable row is told in turn.
            for (const ControlPtr &row : QList<ControlPtr>(m_rows))
                if (row->getBool("on_select_change") && !row->disabled() && row->getBool("selected") != select) {
                    row->updateProperties(ValueMap{{"selected", select}}, true, true);
                    row->triggerEvent(QStringLiteral("select_change"), select);
                }
        }
    }

    BoxDecorationItem *m_background;
    EventRelay *m_headingRelay;
    DataRowItem *m_heading;
    QQuickItem *m_headingSurface;
    // These are the visible columns and rows of the last build; the row indices the layout asks
    // for index into m_rows.
    QList<ControlPtr> m_columns, m_rows;
    TextStyle m_headingStyle, m_dataStyle;
    ColorScheme m_scheme;
    // The row line is kept so each row surface can draw its divider with the same colour and
    // width.
    BorderSide m_rowLine;
    bool m_checkboxes = false;
    // Whether every selectable row was selected at the last heading build.
    bool m_allSelected = false;
};

} // namespace

std::unique_ptr<ControlView> createDataTableControl(ControlWidget *widget)
{
    return std::make_unique<DataTableControl>(widget);
}
