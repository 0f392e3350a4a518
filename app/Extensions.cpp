/*
 * Defines the two shared variables; creating the window reports false, and showing, toggling or
 * setting the interval does nothing.
 */
#include "app/Extensions.h"

platform::WindowHandle extensionsWindow = nullptr;
bool extensionsShown = false;

bool CreateExtensionsWindow(platform::WindowHandle) { return false; }
void ShowExtensionsWindow(bool) {}
bool ExtensionsWindowExists() { return extensionsWindow != nullptr; }
void ToggleExtensionsWindow(platform::WindowHandle) {}
void ApplyVerticalSync(int) {}
