#include "Platform/Ui/DrawingChoice.h"

#include "Platform/System/Log.h"

#include <QDir>
#include <QFileInfo>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>

namespace pelio {
namespace {

// Renderer names of OpenGL that the processor draws.
bool drawsOnTheProcessor(const QByteArray& renderer) {
    for (const char* name : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"}) {
        if (renderer.contains(name))
            return true;
    }
    return false;
}

QByteArray openGlRenderer() {
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    if (!surface.isValid() || !context.create() || !context.makeCurrent(&surface))
        return {};
    const auto* name = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
    const QByteArray renderer(name ? name : "");
    context.doneCurrent();
    return renderer;
}

bool isChosenByTheUser() {
    return qEnvironmentVariableIsSet("QT_QUICK_BACKEND") || qEnvironmentVariableIsSet("QSG_RHI_BACKEND");
}

// The devices through which a graphics processor is reached.
bool hasGraphicsDevice() {
    const QDir devices("/dev/dri");
    return !devices.entryList({"renderD*", "card*"}, QDir::System).isEmpty() || QFileInfo::exists("/dev/nvidiactl");
}

} // namespace

void chooseDrawingBeforeApplication() {
    // A window otherwise waits a few milliseconds after a change before it draws, to gather more changes. The app's
    // changes come from input and from its own frame clock, so the wait only puts off the frame that answers them.
    if (!qEnvironmentVariableIsSet("QT_QPA_UPDATE_IDLE_TIME"))
        qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
    if (isChosenByTheUser() || hasGraphicsDevice())
        return;
    // The window system's OpenGL would otherwise be loaded with the first window.
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

void chooseDrawingBeforeFirstWindow() {
    // Once software drawing is chosen, the interface that the scene graph reports is still OpenGL's until a window
    // starts it; the backend's name tells the choice.
    if (isChosenByTheUser() || QQuickWindow::sceneGraphBackend() == u"software")
        return;
    const QByteArray renderer = openGlRenderer();
    if (renderer.isEmpty() || drawsOnTheProcessor(renderer)) {
        Log::info("Ui", "OpenGL is drawn by the processor here (" + QString::fromUtf8(renderer) +
                            "); windows use software drawing");
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    }
}

} // namespace pelio
