/*
 * Shows the start-up screens in a QQuickView that is created on first use and loads Shell.qml from
 * the resources. Each show call sets the root item's title, text and screen properties, then shows
 * the window unless start-up keeps it hidden, a rule that errors override. ShellBridge is the
 * context object through which the QML copies text to the clipboard.
 */
#include "app/screens.h"

#include "models/diagnostics.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>

static void initHostResources()
{
    // Q_INIT_RESOURCE must be called outside any namespace, hence this global helper.
    Q_INIT_RESOURCE(vorn_host_qml);
}

namespace vorn::app {

void ShellBridge::copyText(const QString &text)
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

StartupScreens::StartupScreens(QObject *parent) : QObject(parent) {}

// The view has no parent and is deleted here; the bridge is a child of this object and goes with
// it.
StartupScreens::~StartupScreens() { delete m_view; }

void StartupScreens::ensureView()
{
    if (m_view)
        return;
    initHostResources();
    m_bridge = new ShellBridge(this);
    m_view = new QQuickView;
    m_view->setTitle(QGuiApplication::applicationDisplayName());
    m_view->setResizeMode(QQuickView::SizeRootObjectToView);
    m_view->rootContext()->setContextProperty(QStringLiteral("shellBridge"), m_bridge);
    // Load errors are only logged: the view stays, and its root object may then be null, which
    // setScreen tolerates.
    m_view->setSource(QUrl(QStringLiteral("qrc:/vorn/app/qml/Shell.qml")));
    for (const QQmlError &error : m_view->errors())
        VORN_DEBUG(QStringLiteral("Shell screen: ") + error.toString());
    // The hint only applies at creation; a later setGeometryHint does not move an existing view.
    if (m_geometryHint.isValid())
        m_view->setGeometry(m_geometryHint);
    else
        m_view->resize(800, 600);
}

QQuickWindow *StartupScreens::window()
{
    ensureView();
    return m_view;
}

QQuickItem *StartupScreens::rootItem()
{
    ensureView();
    return m_view->rootObject();
}

void StartupScreens::setScreen(const QString &screen, const QString &title, const QString &text, bool force)
{
    ensureView();
    if (QQuickItem *root = m_view->rootObject()) {
        root->setProperty("title", title);
        root->setProperty("text", text);
        // screen is set last, so QML reacting to the screen change already sees the new title and
        // text.
        root->setProperty("screen", screen);
    }
    // Only a hidden window is shown and activated; later calls on a visible window just change the
    // properties.
    if ((m_visibleOnStart || force) && !m_view->isVisible()) {
        m_view->show();
        m_view->requestActivate();
    }
}

void StartupScreens::showBlank() { setScreen(QStringLiteral("blank")); }

void StartupScreens::showBoot() { setScreen(QStringLiteral("boot")); }

// The boot screen with an empty title and the progress line as its text.
void StartupScreens::showProgress(const QString &text) { setScreen(QStringLiteral("boot"), {}, text); }

void StartupScreens::showError(const QString &title, const QString &text)
{
    VORN_DEBUG(title + QStringLiteral(": ") + text);
    // A failure is shown even when the window was to stay hidden: nobody else can show it now.
    setScreen(QStringLiteral("error"), title, text, true);
}

} // namespace vorn::app
