// The program's start-up: opening the window, the one-time render state, and the entry flow.
#pragma once

// True until the first InitGL has run: only that one composes the scene.
extern bool firstInit;

// The command line: exactly "--model FILE" shows that model in the fighter's place (modelPath,
// demo/Composition.h). Anything else is ignored, as the demonstration ignores its command line,
// after a usage line on stderr; false then.
bool TakeCommandLine(int argc, const char* const* argv);

// The whole program: settings, window, initialisation, loop, teardown. Returns the exit code:
// 0 on every path where the user was shown something (a failure in a message box), 1 when
// there is no display to show anything on (told in one line on stderr).
int RunProgram();

// Opens the window with the given settings, initialises, runs the loop until quit and tears
// down. The part of RunProgram after the settings step. vsync: 0 on, 1 off, 2 leave current.
int RunDemonstration(int width, int height, int colorBits, bool fullscreen, int vsync);

// Creates the hidden extensions window and mainWindow titled "OpenGL Window", resets the
// render options and the status line, hides the cursor for mouse look and sets the swap
// interval. False, after telling the user, when the window cannot be opened; the caller
// then runs mainWindow.Destroy().
bool OpenWindow(int width, int height, int colorBits, bool fullscreen, int vsync);

// Loads the textures, shows the splash, sets the render state, composes the scene (first call
// only), builds the display lists and sets up the light. Needs mainWindow's context current.
// False when a texture (the user has been told which) or the scene cannot be loaded. A model
// that could not be shown is told in a message box, and start-up goes on with the fighter.
bool InitGL();
