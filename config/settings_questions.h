// The seven questions about the settings, asked on ownBlock: each starts
// with the setting's current value and stores the answer at once, so a
// screen reached by going back shows the answers given so far, and the
// next screen is drawn with them.
#pragma once

// True when the user answered the last question (write the file); false
// when Esc on the first one backed out of the whole run.
bool askSettingsQuestions();

// Set from videoMethod: off for 2 (the BIOS draws), on for anything else.
void setDirectVideoFromBlock();
