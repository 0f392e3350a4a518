// The demonstration's entry point. The settings dialog is the configuration; the command line
// may name a model to show in the fighter's place (--model FILE) and is otherwise ignored.
#include "demo/Startup.h"

int main(int argc, char** argv) {
    TakeCommandLine(argc, argv);
    return RunProgram();
}
