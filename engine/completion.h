// Macro completion: types the rest of the macro whose first keys produce
// the text right before the cursor. Runs inside the popup.
#pragma once

void completeMacro();
