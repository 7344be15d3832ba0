#pragma once

namespace pelio {

// Chooses how windows are drawn; call it once the application object exists and before the first window is made.
// Without a graphics processor, OpenGL is itself drawn by the processor, a whole window for every frame, so that a
// ticker or a spinner keeps a core busy. Qt Quick's own software drawing then costs far less: it redraws only what
// has changed. A choice the user made through the environment stands.
void chooseDrawingBeforeFirstWindow();

} // namespace pelio
