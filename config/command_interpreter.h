// Clearing the screen as the user's own command interpreter does: "cls"
// through the program named by COMSPEC (INT 21h 4B00h). Its result is not
// looked at; without a COMSPEC, or with one too long for the name buffer,
// nothing is run.
#pragma once

void runClearScreenCommand();
