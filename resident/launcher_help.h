// The usage texts that "/?" shows for kvnres and kvnrun.
#pragma once

extern const char residentHelp[];
extern const char runnerHelp[];
