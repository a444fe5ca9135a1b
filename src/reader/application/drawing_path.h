#pragma once
// How the window and its HTML panes draw: through OpenGL, or in software.
//
// The engine's panes composite through OpenGL by default, and a window holding them is made for
// OpenGL before it can be mapped. Without a GPU that OpenGL is itself a software renderer
// (Mesa's llvmpipe, with LLVM): loading it holds up the window's first appearance, and every
// repaint of any control is composited through it. Where no GPU can be reached the reader draws
// in software from the start: no OpenGL driver is loaded, the window is an ordinary one, and the
// engine hands its pages over as pictures (without WebGL).
#include <QByteArray>

#include <functional>

enum class DrawingPath { OpenGL, Software };

// The path for a process with this environment (a lookup of a variable's value, empty when
// unset), where `gpuReachable` tells whether a GPU device can be opened. A user's own choice
// through Qt's or Mesa's variables comes first: QT_QUICK_BACKEND, then QT_XCB_GL_INTEGRATION,
// then LIBGL_ALWAYS_SOFTWARE.
DrawingPath chooseDrawingPath(const std::function<QByteArray(const char *)> &environment, bool gpuReachable);

// Whether this user may open a GPU device in `devicesFolder`: a DRM device (`dri/card*`,
// `dri/renderD*`) or one of NVIDIA's driver (`nvidia0`, …).
bool gpuDeviceReachable(const char *devicesFolder = "/dev");

// The path chosen for this process, from its environment and its devices.
DrawingPath drawingPathForThisProcess();
