#pragma once

// The real desktop window (a QQuickWindow on X11): the session reads its state through the
// WindowManager interface; the window service changes it through the operations below and hears
// its events. Each operation that switches a state first reads the actual state and acts only
// when it differs. What X11 has no means for is logged once and otherwise ignored.

#include "session/window_manager.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QRect>
#include <QTimer>

#include <functional>

class QVariantAnimation;

class QuickWindowManager : public QObject, public WindowManager {
    Q_OBJECT
public:
    explicit QuickWindowManager(QQuickWindow *window);
    ~QuickWindowManager() override;
    QQuickWindow *window() const { return m_window; }
    void getWindowState(StateCallback done) override;
    // The snapshot now, or nullopt when the window is gone.
    std::optional<WindowState> state() const;

    // ---- Operations (logical pixels; a missing window makes them do nothing) ------------------
    // Sends what the operations asked of the X server now; call after a batch of them.
    void flush();
    void setTitle(const QString &title);
    void setBackgroundColor(const QColor &color);
    // Animated; each missing part keeps the current value.
    void animateGeometry(std::optional<double> left, std::optional<double> top, std::optional<double> width,
                         std::optional<double> height);
    bool isAnimating() const;
    // Runs done once the running geometry animation (if any) has ended.
    void whenSettled(std::function<void()> done);
    void setMinimumSize(double width, double height);
    // -1 means no limit.
    void setMaximumSize(double width, double height);
    void setOpacity(double opacity);
    // Width / height kept on every resize; 0 or less lifts it.
    void setAspectRatio(double ratio);
    void setDarkFrame(bool dark);
    void setMinimizable(bool on);
    void setMaximizable(bool on);
    void minimize();
    void restore();
    void maximize();
    void unmaximize();
    void setFullScreen(bool on);
    // x and y in -1..1 over the available screen area, animated.
    void align(double x, double y);
    void center();
    void setIcon(const QString &path);
    void setShadow(bool on);
    void setResizable(bool on);
    void setMovable(bool on);
    void setAlwaysOnTop(bool on);
    void setAlwaysOnBottom(bool on);
    void setPreventClose(bool on) { m_preventClose = on; }
    // Hidden title bar: on X11 the title bar is part of the frame, so the frame goes with it.
    void setTitleBarHidden(bool hidden, bool buttonsHidden);
    void setFrameless();
    void show();
    void hide();
    void focus();
    void blur();
    void toFront();
    void setSkipTaskBar(bool on);
    void setIgnoreMouseEvents(bool on);
    // Task bar progress (0..1, negative hides) and badge, through the launcher-entry D-Bus signal.
    void setProgress(double progress);
    void setBadgeLabel(const QString &label);
    // Asks the window to close: with prevent-close only the "close" event results.
    void close();
    // Closes whatever prevent-close says.
    void destroy();
    bool startDragging();
    // Edge as Qt::Edges; an empty set does nothing.
    bool startResizing(Qt::Edges edges);

    // Window events: "close", "focus", "blur", "maximize", "unmaximize", "minimize", "restore",
    // "moved", "enter-full-screen", "leave-full-screen".
    int addEventListener(std::function<void(const QString &name)> listener);
    void removeEventListener(int id);

    // Prints a diagnostic the first time a given text is seen in this process.
    static void logOnce(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void emitEvent(const QString &name);
    void setFlag(Qt::WindowType flag, bool on);
    void applySizeLimits();
    void finishAnimation();
    void writeMotifHints();
    void sendNetWmState(const char *atomName, bool on);
    void publishLauncherEntry();
    QRect screenArea() const;

    QPointer<QQuickWindow> m_window;
    QVariantAnimation *m_geometry = nullptr;
    QList<std::function<void()>> m_settled;
    QHash<int, std::function<void(const QString &)>> m_listeners;
    int m_nextListener = 1;
    QTimer m_moved;
    Qt::WindowStates m_confirmedStates;
    std::optional<QRect> m_afterFullScreen;
    QSizeF m_minSize{0, 0};
    QSizeF m_maxSize{-1, -1};
    double m_aspectRatio = 0;
    bool m_adjusting = false;
    bool m_preventClose = false;
    bool m_destroying = false;
    bool m_skipTaskBar = false;
    bool m_resizable = true;
    bool m_movable = true;
    bool m_minimizable = true;
    bool m_maximizable = true;
    bool m_frameless = false;
    bool m_titleBarHidden = false;
    std::optional<double> m_progress;
    QString m_badge;
};
