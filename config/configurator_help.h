// The usage text that "/?" shows for kvncfg.
#pragma once

extern const char configuratorHelp[];
