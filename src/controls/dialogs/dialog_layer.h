#pragma once

// DialogLayer: shows laid out content above everything in the window (qml/dialogs/DialogLayer.qml:
// a popup on the window's overlay with the modal barrier), and carries the rules every modal
// dialog, sheet and picker shares:
// - open() shows it after the current frame (once the anchor is in a window), with the enter
//   animation; focus moves into it (to the preferred item, else the first one that takes Tab
//   focus) and Tab stays inside;
// - a click on the barrier or Escape closes it when the owner allows (barrierCloses,
//   escapeCloses); Return or Enter not taken by the focused item goes to onEnter;
// - close() plays the exit animation; when it is gone onClosed runs once and focus returns to
//   the item that had it before (when that still exists).
// The owner lays its content into content() (a LayoutRoot that fills the window).

#include "layout/layout_item.h"

#include <QColor>
#include <QEasingCurve>
#include <QObject>
#include <QPointer>

#include <functional>

class EventRelay;
class RenderContext;

class DialogLayer : public QObject {
    Q_OBJECT
public:
    // Fade: fade and grow (dialogs); Slide: from the bottom edge (sheets); Appear: fade only, in
    // place (menus).
    enum class Motion { Fade, Slide, Appear };
    struct Options {
        QColor barrierColor = QColor(0, 0, 0, 0x52);
        bool barrierCloses = true;
        bool escapeCloses = true;
        Motion motion = Motion::Fade;
        int enterMs = 150;
        int exitMs = 100;
        // The easing of the body's entry and exit (the barrier fades linearly).
        QEasingCurve enterCurve{QEasingCurve::OutCubic};
        QEasingCurve exitCurve{QEasingCurve::InCubic};
    };

    // The layer's look is made under anchor (any item of the window the dialog belongs to).
    DialogLayer(RenderContext *context, QQuickItem *anchor);
    // Takes the popup down at once, without onClosed.
    ~DialogLayer() override;

    void setOptions(const Options &options);
    const Options &options() const { return m_options; }
    LayoutRoot *content() const { return m_root; }

    void open();
    void close();
    // Shown, or opening (open() was called and no close() followed).
    bool isOpen() const { return m_wantOpen; }
    // The item that takes focus when the layer opens (default: the first one in the Tab chain).
    void setPreferredFocus(QQuickItem *item) { m_preferredFocus = item; }
    // The popup item (what the window's overlay holds), or null before the first open().
    QQuickItem *popupItem() const;

    std::function<void()> onClosed;
    std::function<void()> onEnter;
    // The barrier was clicked while barrierCloses is false (sheets may bounce, tests may look).
    std::function<void()> onBarrierIgnored;

private:
    void ensureLook();
    void showNow();
    void applyOptions();
    void onLookEvent(const QString &name);
    void focusInside();

    RenderContext *m_context;
    QPointer<QQuickItem> m_anchor;
    QQuickItem *m_look = nullptr;
    QObject *m_popup = nullptr;
    LayoutRoot *m_root = nullptr;
    EventRelay *m_relay = nullptr;
    Options m_options;
    bool m_wantOpen = false;
    bool m_shown = false;
    bool m_showQueued = false;
    QPointer<QQuickItem> m_previousFocus;
    QPointer<QQuickItem> m_preferredFocus;
};
