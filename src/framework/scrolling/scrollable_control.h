#pragma once

// The scroll wrapper and the scroll-event reporter that Column, Row, View, the page body and the
// list controls put around their content.
//
// ScrollableControl reads the wrapped control's "scroll" and "auto_scroll", puts the content into
// a scroll area with one scroll bar in our look (or leaves it as it is for "none"), answers the
// "scroll_to" method (offset, negative offsets from the end, delta, scroll key; duration and
// curve), and, when "on_scroll" is true, makes a ScrollNotificationControl that reports "scroll"
// events throttled per kind by "scroll_interval".
//
// Using it from a view (the view keeps one wrapper for its whole life, so the scroll offset
// survives rebuilds):
//
//     // constructor
//     m_scroll = std::make_unique<ScrollableControl>(widget());
//     // build(): content is the item the view would place without scrolling
//     LayoutItem *top = m_scroll->build(content, Axis::Vertical);
//     someParent->setChild(top);            // content itself when "scroll" is "none"
//
// Hosts with their own scroll area (the lists) pass it as the controller; build() then returns
// that area, configures its bar, and never adds a second scroll view:
//
//     ScrollableControl::Options o;
//     o.controller = m_list;                // a ScrollArea subclass made by the view
//     m_scroll = std::make_unique<ScrollableControl>(widget(), o);
//
// A view that answers other methods on the same control sets listenForMethods = false and
// forwards from its own handler: `if (m_scroll->handleMethod(name, args, reply)) return;`.
//
// area() is the scroll area in use (null while "scroll" is "none" without a controller): a frame
// that needs the scroll position (an app bar that reacts to scrolling) connects to its signals.

#include "framework/scrolling/scroll_area.h"
#include "models/control.h"

#include <QHash>
#include <QObject>
#include <QPointer>

#include <memory>

class ControlWidget;

class ScrollNotificationControl;

class ScrollableControl {
public:
    struct Options {
        ScrollArea *controller = nullptr; // the host's own area, owned by the host
        bool listenForMethods = true;     // register "scroll_to" on the control
    };

    explicit ScrollableControl(ControlWidget *widget) : ScrollableControl(widget, Options()) {}
    ScrollableControl(ControlWidget *widget, Options options);
    ~ScrollableControl();
    ScrollableControl(const ScrollableControl &) = delete;
    ScrollableControl &operator=(const ScrollableControl &) = delete;

    // Reads the scroll properties and returns the item to place in the content's stead.
    LayoutItem *build(LayoutItem *content, Axis axis);
    ScrollArea *area() const;
    // The "scroll" property as read by the last build: "none", "auto", "adaptive", "always",
    // "hidden".
    const QString &mode() const { return m_mode; }

    // "scroll_to": true when the name was one of the wrapper's (the reply has then been sent).
    bool handleMethod(const QString &name, const Value &args, const MethodReply &reply);
    // Runs "scroll_to" with its argument map. Throws VornError for arguments of the wrong type.
    void scrollTo(const Value &args);

private:
    void listen();
    void unlisten();

    ControlWidget *m_widget;
    Options m_options;
    std::unique_ptr<SingleChildScrollArea> m_own; // the single-child scroll view, while scrolling
    std::unique_ptr<ScrollNotificationControl> m_reporter;
    QString m_mode = QStringLiteral("none");
    std::weak_ptr<Control> m_listened;
    int m_methodListener = -1;
};

// Reports the scroll notifications of one scroll area as "scroll" events of a control: "start",
// "update" ("scroll_delta"), "end", "overscroll" ("overscroll", "velocity") and "user"
// ("direction"), each with "pixels", "min_scroll_extent", "max_scroll_extent" and
// "viewport_dimension". An event of a kind is dropped when the last one of that kind went out
// at most "scroll_interval" milliseconds earlier.
class ScrollNotificationControl : public QObject {
    Q_OBJECT
public:
    explicit ScrollNotificationControl(ControlWidget *widget);
    void attach(ScrollArea *area); // null detaches
    void setInterval(qint64 ms) { m_intervalMs = ms; }

private:
    void report(const char *kind, std::initializer_list<ValueMap::Entry> extra);

    ControlWidget *m_widget;
    QPointer<ScrollArea> m_area;
    qint64 m_intervalMs = 10;
    QHash<QByteArray, qint64> m_last; // kind -> time (ms) of the last event let through
};
