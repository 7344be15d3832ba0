#pragma once

namespace pelio {

// Chooses how windows are drawn. Without a graphics processor, OpenGL is itself drawn by the processor, a whole window
// for every frame, so that a ticker or a spinner keeps a core busy. Qt Quick's own software drawing then costs far
// less: it redraws only what has changed. A choice the user made through the environment stands.
//
// Before the application object: a change is drawn as soon as the interface thread is free. Where the system has no
// graphics device at all, nothing of OpenGL is loaded, which spares the start a tenth of a second and the process some
// 35 MB.
void chooseDrawingBeforeApplication();
// Once the application object exists and before the first window: an OpenGL found to be drawn by the processor is
// set aside too.
void chooseDrawingBeforeFirstWindow();

} // namespace pelio
