// Host start-up: hands the command line to the program as DOS would.
#include "platform/console.h"

int main(int argc, char** argv) { return programMain(argc, argv); }
