// A question answered by choosing one item of a list.
#pragma once

// The help text may be empty. A list ends with an item whose name is empty;
// the index of an item is the value it stands for.
struct ChoiceItem {
    const char* name;
    const char* help;
};

constexpr int choiceCancelled = -1;

// Draws the list screen with the item at selected highlighted and lets the
// user move with Up/Left and Down/Right (no wrapping); returns the index
// chosen with Enter, or choiceCancelled for Esc.
//
// A selected index outside the list (a value no item stands for) starts
// with nothing highlighted and an empty help row: Enter at once returns it
// unchanged, Up or Left moves to the last item.
int chooseFromList(const ChoiceItem* items, int selected, const char* question);
