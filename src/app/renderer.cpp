/*
 * Picks Qt Quick's software renderer or Qt's default from VORN_RENDERER, Qt's own backend
 * variables and the presence of a DRM render node. chooseRenderer takes these as values, and
 * applyRenderer reads the real environment and sets the graphics API before any window exists.
 */
#include "app/renderer.h"

#include <QDir>
#include <QQuickWindow>
#include <QSGRendererInterface>

namespace vorn::app {

// VORN_RENDERER wins, then Qt's variables, then the GPU test. Its value is trimmed and lowercased,
// so " GPU " counts as "gpu"; an unknown value such as "vulkan" is only noted in the reason and
// falls through.
RendererChoice chooseRenderer(const QByteArray &vornRenderer, bool qtChoiceSet, bool hasGpu)
{
    const QByteArray wanted = vornRenderer.trimmed().toLower();
    if (wanted == "software")
        return {true, QStringLiteral("software (VORN_RENDERER)")};
    if (wanted == "gpu")
        return {false, QStringLiteral("Qt's default (VORN_RENDERER)")};
    const QString unknown = wanted.isEmpty()
        ? QString()
        : QStringLiteral("; VORN_RENDERER=%1 is neither \"software\" nor \"gpu\"").arg(QString::fromUtf8(vornRenderer));
    if (qtChoiceSet)
        return {false, QStringLiteral("Qt's choice (QT_QUICK_BACKEND or QSG_RHI_BACKEND)") + unknown};
    if (!hasGpu)
        return {true, QStringLiteral("software (no GPU render node; VORN_RENDERER=gpu keeps OpenGL)") + unknown};
    return {false, QStringLiteral("Qt's default (a GPU is there)") + unknown};
}

bool machineHasGpu()
{
    // QDir::System is needed because device nodes are not regular files and would otherwise be
    // filtered out.
    return !QDir(QStringLiteral("/dev/dri")).entryList({QStringLiteral("renderD*")}, QDir::System).isEmpty();
}

RendererChoice applyRenderer()
{
    const bool qtChoiceSet = qEnvironmentVariableIsSet("QT_QUICK_BACKEND") || qEnvironmentVariableIsSet("QSG_RHI_BACKEND");
    const RendererChoice choice = chooseRenderer(qgetenv("VORN_RENDERER"), qtChoiceSet, machineHasGpu());
    // Only the software choice is set; otherwise nothing is set and Qt's own selection stays in
    // force.
    if (choice.software)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    return choice;
}

void drawChangesWithoutIdleWait()
{
    if (!qEnvironmentVariableIsSet("QT_QPA_UPDATE_IDLE_TIME"))
        qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
}

} // namespace vorn::app
