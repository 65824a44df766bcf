#pragma once

// The screens shown before (and instead of) the app's page: blank, boot and error. They live in
// a window of their own, created only when one of them is needed.

#include <QObject>
#include <QRect>
#include <QString>

class QQuickView;
class QQuickItem;
class QQuickWindow;

namespace vorn::app {

// What the screens' QML reaches in C++.
class ShellBridge : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    Q_INVOKABLE void copyText(const QString &text);
};

class StartupScreens : public QObject {
    Q_OBJECT
public:
    explicit StartupScreens(QObject *parent = nullptr);
    ~StartupScreens() override;

    void showBlank();
    void showBoot();
    // The boot screen with a line of progress below its text.
    void showProgress(const QString &text);
    void showError(const QString &title, const QString &text);

    // The window, created on first use; hidden until show() (or the caller) shows it.
    QQuickWindow *window();
    QQuickItem *rootItem();
    bool hasWindow() const { return m_view != nullptr; }

    // Shows the window (with the focus) unless the start-up keeps it hidden.
    void setVisibleOnStart(bool visible) { m_visibleOnStart = visible; }
    void setGeometryHint(const QRect &geometry) { m_geometryHint = geometry; }

private:
    void setScreen(const QString &screen, const QString &title = {}, const QString &text = {}, bool force = false);
    void ensureView();

    QQuickView *m_view = nullptr;
    ShellBridge *m_bridge = nullptr;
    bool m_visibleOnStart = true;
    QRect m_geometryHint;
};

} // namespace vorn::app
