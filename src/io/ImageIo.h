#pragma once
// The I/O layer's one entry point: a program (the window, the CLI, the Python module) calls
// InitImageIo() once at start, and from then on the document opens every format io/ reads.
void InitImageIo();
