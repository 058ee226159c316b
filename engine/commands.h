// The Record, Stop and Clear commands of the popup menu and the direct hot
// keys. Record and Clear return 1 when the popup is to close, 0 when the
// menu is to be shown again.
#pragma once
#include <stdint.h>

uint16_t recordCommand();
void stopCommand();
uint16_t clearCommand();
// A recording is open: recording, or paused while recording.
bool recordingOpen();
