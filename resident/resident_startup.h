// kvnres: loads an optional macro file, installs the engine and stays
// resident. The DOS program's programMain hands its command line here.
#pragma once

// Returns 1 after a start-up failure (its message and the bell written);
// on success it does not return on DOS (the keep call).
int residentMain(int argc, char** argv);
