// Windows' GL header pulls in all of windows.h unless its calling-convention macros exist, and
// windows.h brings macros (near, far, CreateWindow) that collide with our own names. The macros
// are defined here exactly as windows.h defines them, so the two can meet in one file.
#pragma once
#ifndef WINAPI
#define WINAPI __stdcall
#endif
#ifndef CALLBACK
#define CALLBACK __stdcall
#endif
#ifndef APIENTRY
#define APIENTRY WINAPI
#endif
// The space is part of the definition this one must equal.
// clang-format off
#ifndef DECLSPEC_IMPORT
#define DECLSPEC_IMPORT __declspec (dllimport)
#endif
// clang-format on
#ifndef WINGDIAPI
#define WINGDIAPI DECLSPEC_IMPORT
#endif
#include_next <GL/gl.h>
// As on Linux, the constants past GL 1.1 come with gl.h; their functions are fetched at run time.
#include <GL/glext.h>
