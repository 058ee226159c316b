/*
 * Runs a full-screen list question: it draws the whole screen once, then waits for keys and
 * redraws only what a move changes. The current index is the only state, and it may lie outside
 * the list, so the drawing helpers check it against the count before they read an item. Enter
 * returns it and Esc cancels.
 */
#include "config/choice_list.h"

#include "config/keyboard.h"
#include "config/own_block.h"
#include "config/question_frame.h"
#include "config/screen_drawing.h"
#include "config/screen_geometry.h"

namespace {

constexpr int firstItemRow = 5;
// The help text stands two rows below the last item.
constexpr int helpRowBelowItems = 2;

int countItems(const ChoiceItem* items) {
    // The list must end with an item whose name is empty; nothing else stops the count.
    int count = 0;
    while (items[count].name[0] != 0) ++count;
    return count;
}

bool inList(int index, int count) { return index >= 0 && index < count; }

void drawItem(const ChoiceItem* items, int index, int count, bool highlighted) {
    // Lets callers pass an index that no item stands for, without reading past the list.
    if (!inList(index, count)) return;
    drawCentred(firstItemRow + index, items[index].name,
                highlighted ? ownBlock.inverseAttribute : ownBlock.normalAttribute);
}

void drawHelp(const ChoiceItem* items, int index, int count) {
    const int helpRow = firstItemRow + count + helpRowBelowItems;
    // The row is filled even when no help follows, so it is renewed on every move.
    fillRows(helpRow, helpRow);
    if (inList(index, count)) drawCentred(helpRow, items[index].help, ownBlock.normalAttribute);
}

void drawListScreen(const ChoiceItem* items, int selected, int count, const char* question) {
    drawQuestionHeading(question);
    fillRows(3, firstItemRow - 1);
    for (int index = 0; index < count; ++index) {
        fillRows(firstItemRow + index, firstItemRow + index);
        drawItem(items, index, count, index == selected);
    }
    // With 5 items the list takes rows 5 to 9, rows 10 and 11 are filled, the help stands in row
    // 12 and the filling goes on from row 13.
    const int helpRow = firstItemRow + count + helpRowBelowItems;
    fillRows(firstItemRow + count, helpRow - 1);
    drawHelp(items, selected, count);
    fillRows(helpRow + 1, lastRow);
    drawKeyHelp(listKeyHelp);
}

// The index after a movement key; other keys leave it as it is.
int moved(int current, int count, KeyPress key) {
    if (isScanKey(key, upScanCode) || isScanKey(key, leftScanCode)) {
        // From outside the list, Up and Left enter it at the last item.
        if (!inList(current, count)) return count - 1;
        return current > 0 ? current - 1 : current;
    }
    if (isScanKey(key, downScanCode) || isScanKey(key, rightScanCode)) {
        // Down and Right stay put at the last item and also outside the list.
        return inList(current, count) && current < count - 1 ? current + 1 : current;
    }
    return current;
}

}  // namespace

int chooseFromList(const ChoiceItem* items, int selected, const char* question) {
    const int count = countItems(items);
    drawListScreen(items, selected, count, question);
    int current = selected;
    for (;;) {
        const KeyPress key = waitKey();
        if (isCharacterKey(key, escapeCharacter)) return choiceCancelled;
        if (isCharacterKey(key, enterCharacter)) return current;
        const int next = moved(current, count, key);
        // An unchanged index means either a key that does not move or a move against an end of the
        // list; neither needs drawing.
        if (next == current) continue;
        // The old item loses its highlight before the new one gets it; if the old index was
        // outside the list, this draws nothing.
        drawItem(items, current, count, false);
        drawItem(items, next, count, true);
        drawHelp(items, next, count);
        current = next;
    }
}
