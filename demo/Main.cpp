// The demonstration's entry point. The command line is ignored: the settings dialog is the
// only configuration.
#include "demo/Startup.h"

int main() { return RunProgram(); }
