// KVNCFG: sets the parameter block inside KVNRES.EXE and KVNRUN.EXE.
#include "config/configurator.h"
#include "platform/console.h"

int programMain(int argc, char** argv) { return runConfigurator(argc, argv); }
