#pragma once

// MenuPopup: a Material 3 menu above everything in the window (on a DialogLayer with a clear
// barrier). It is placed under, over or beside an anchor rectangle, or at a point, and moved to
// stay inside the window; entries are pressable rows (icon or check mark, label). The arrow keys
// move between entries, Return or Space chooses, Escape or a click outside closes without a
// choice; focus returns to where it was.
//
//   MenuPopup *menu = new MenuPopup(context, anchorItem);
//   menu->setEntries({{.label = leaf}, {.divider = true}, ...});   // items owned by the caller
//   menu->onChosen = [](int index) { ... };   // then the menu closes
//   menu->onDismissed = [] { ... };           // closed without a choice
//   menu->openAt(anchorRect, MenuPopup::Placement::Under);

#include "controls/menus/menus_support.h"
#include "layout/layout_item.h"
#include "props/menu_style.h"

#include <QColor>
#include <QEasingCurve>
#include <QMarginsF>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class DialogLayer;
class EventRelay;
class FlexLayout;
class BoxLayout;
class RenderContext;
class SingleChildScrollArea;
class TileLayout;

class MenuPopup : public QObject {
    Q_OBJECT
public:
    struct Entry {
        LayoutItem *leading = nullptr; // an icon or a check mark (owned by the caller)
        LayoutItem *label = nullptr;   // owned by the caller
        LayoutItem *trailing = nullptr; // owned by the caller
        bool divider = false;
        bool enabled = true;
        qreal height = 48;
        std::optional<QMarginsF> padding;
        QString name;                  // for screen readers
        std::optional<menus::StyledLook> look; // its own colors and shape (an option's "style")
        std::optional<LayoutAlignment> labelAlignment; // the label placed in the room the row has
        std::optional<Qt::CursorShape> cursor; // over the entry (else the look's)
    };
    enum class Placement { Under, Over, Beside, AtPoint };
    struct Look {
        QColor color;
        QColor shadowColor = Qt::black;
        qreal elevation = 3;
        qreal radius = 4;
        QMarginsF padding{0, 8, 0, 8};
        QColor hover, pressed, divider;
        qreal minWidth = 112;
        qreal maxWidth = 280;
        qreal minHeight = 0;
        std::optional<qreal> maxHeight; // else the window's height
        QColor borderColor = Qt::transparent;
        qreal borderWidth = 0;
        // The point of the anchor the menu's top start corner goes to (Under: bottom start).
        std::optional<Alignment> alignment;
        qreal entryHeightDelta = 0; // the density's change to the entries' height
        bool clip = false;          // the entries are cut at the menu's edge
        int enterMs = 120, exitMs = 80;
        QEasingCurve enterCurve{QEasingCurve::OutCubic}, exitCurve{QEasingCurve::InCubic};

        // Takes what a menu style gives for the plain state (a fixed size as both bounds).
        void apply(const MenuStyle &style);
    };

    MenuPopup(RenderContext *context, QQuickItem *anchor);
    ~MenuPopup() override;

    void setLook(const Look &look);
    void setEntries(const QList<Entry> &entries);
    // Items that draw and take input themselves (the entries of a submenu), one below the
    // other; owned by the caller.
    void setItems(const QList<LayoutItem *> &items);
    // Opens at the anchor rectangle (window coordinates); AtPoint uses its top left. The focus
    // goes to the entry at focusIndex when it is enabled, else to the first enabled one.
    void openAt(const QRectF &anchor, Placement placement, int focusIndex = -1);
    void close();
    bool isOpen() const;
    // The menu's surface (for tests and for nested menus), null before the first open.
    LayoutItem *surface() const;
    // Items given by the caller are taken back (before the caller deletes them).
    void releaseEntries();

    std::function<void(int index)> onChosen;
    std::function<void()> onDismissed;

private:
    void onInput(int index, const QString &name, const QVariant &data);
    void focusEntry(int from, int step);

    RenderContext *m_context;
    std::unique_ptr<DialogLayer> m_layer;
    LayoutItem *m_placer = nullptr;
    BoxLayout *m_box = nullptr;
    SingleChildScrollArea *m_scroll = nullptr;
    FlexLayout *m_column = nullptr;
    QList<TileLayout *> m_rows;
    QList<QQuickItem *> m_surfaces;
    QList<LayoutItem *> m_dividers;
    QList<BoxLayout *> m_labelBoxes;
    QList<Entry> m_entries;
    Look m_look;
    std::optional<int> m_chosen;
};
