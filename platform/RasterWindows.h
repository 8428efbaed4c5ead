#ifndef VESKAR_RASTERWINDOWS_H
#define VESKAR_RASTERWINDOWS_H

// The client paints every window with the raster engine and never uses OpenGL, yet the X11
// platform loads an OpenGL integration (Mesa and its compiler, about 40 ms) when the first
// window is created. This turns that integration off, unless QT_XCB_GL_INTEGRATION is already
// set, so an operator can still choose one. Call before the application object exists.
void useRasterWindowsOnly();

#endif // VESKAR_RASTERWINDOWS_H
