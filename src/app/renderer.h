#pragma once

// Which scene graph renderer the client's windows use.
//
// Without a GPU, OpenGL runs on the CPU (Mesa's llvmpipe) and redraws and uploads the whole
// window for every frame; Qt Quick's software renderer paints with the raster engine and only
// what changed, starts sooner and holds far less memory. So on a machine without a GPU render
// node the client picks the software renderer. What needs shaders then shows plainly: a
// ShaderMask or Shimmer shows its content without the mask, and text is drawn by the raster engine
// instead of from distance fields.
//
// VORN_RENDERER=software or =gpu decides instead; a renderer the user chose through Qt's own
// variables (QT_QUICK_BACKEND, QSG_RHI_BACKEND) is left alone.

#include <QByteArray>
#include <QString>

namespace vorn::app {

struct RendererChoice {
    bool software = false;
    QString reason; // for the diagnostics
};

// The choice from the environment's values and whether the machine has a GPU render node.
RendererChoice chooseRenderer(const QByteArray &vornRenderer, bool qtChoiceSet, bool hasGpu);

// True when a DRM render node (/dev/dri/renderD*) is there.
bool machineHasGpu();

// Reads the environment and the machine, and sets the choice for the windows to come (call it
// before the first window is made). Gives the choice.
RendererChoice applyRenderer();

// A window asks for its next frame through an update request, which Qt delivers after an idle
// wait (QT_QPA_UPDATE_IDLE_TIME, 5 ms unless set): every change waited that long before it was
// drawn. Animations stay paced by the animation driver (one frame per 16 ms), so without the wait
// only a change's first frame comes sooner. Keeps a value the user set. Call it before the first
// window is made.
void drawChangesWithoutIdleWait();

} // namespace vorn::app
