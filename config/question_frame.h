// What every question screen shares: the title bar and the question at the
// top, the key help line at the bottom.
#pragma once

// " Keyvane Configuration v1.1 ...", exactly 80 characters.
extern const char titleBar[];
// Centred on the last row, 0x01 marking the highlighted parts.
extern const char listKeyHelp[];
extern const char inputKeyHelp[];

// Row 0 blanked and the title bar on it in inverseAttribute, rows 1 and 2
// blanked, the question centred on row 2 in normalAttribute.
void drawQuestionHeading(const char* question);
// The key help line centred on the last row in normalAttribute.
void drawKeyHelp(const char* help);
