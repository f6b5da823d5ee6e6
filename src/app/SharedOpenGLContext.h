#pragma once

// The OpenGL context that the application's contexts share, which the web engine draws
// with. It is made on the browser's first use rather than at start-up, where loading the
// OpenGL driver and making a context would cost every start of the program.
namespace SharedOpenGLContext {

// Makes the shared context, once, as the GUI application makes it when asked before it
// exists; does nothing without a GUI application. Where OpenGL cannot make a context
// the shared one stays invalid, and the web engine, finding it so, draws without the GPU.
// Main thread, before the web engine loads.
void ensure();

} // namespace SharedOpenGLContext
