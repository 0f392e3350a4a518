// The demonstration's entry point. The command line is ignored: the settings dialog is the
// only configuration.
#include "app/Startup.h"

int main() { return RunProgram(); }
