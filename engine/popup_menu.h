// The popup's one-line menu on the top row: the commands offered in the
// current mode, the status at the right end, and one command carried out.
#pragma once

// Shows the menu, takes a command (a letter a direct hot key left in
// pendingCommand, else a key read) and runs it; a command that was refused
// or cancelled at its own prompt brings the menu back for another key.
void runMenu();
