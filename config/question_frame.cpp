/*
 * Draws the fixed parts of a question screen in the colours ownBlock holds at that moment.
 */
#include "config/question_frame.h"

#include "config/own_block.h"
#include "config/screen_drawing.h"
#include "config/screen_geometry.h"

namespace {

constexpr int titleRow = 0;
constexpr int questionRow = 2;

}  // namespace

const char titleBar[] = " Keyvane Configuration v1.1                       Settings of KVNRES and KVNRUN ";
static_assert(sizeof titleBar - 1 == screenColumns, "the title bar fills its row");

// 1Bh and 1Ah are the left and right arrows of the PC character set.
const char listKeyHelp[] = "Use \x01\x1B\x01/\x01\x1A\x01 to make selection, then press \x01" "Enter\x01.";
// The literal is split before Enter because E is a hex digit and would join the escape, giving
// 1Eh.
const char inputKeyHelp[] = "Type in your response, then press \x01" "Enter\x01.";

// The rows are blanked first because drawCentred writes only the text's own cells, and a longer
// earlier question would still show at both ends.
void drawQuestionHeading(const char* question) {
    fillRows(titleRow, titleRow);
    drawCentred(titleRow, titleBar, ownBlock.inverseAttribute);
    fillRows(titleRow + 1, questionRow);
    drawCentred(questionRow, question, ownBlock.normalAttribute);
}

void drawKeyHelp(const char* help) { drawCentred(lastRow, help, ownBlock.normalAttribute); }
