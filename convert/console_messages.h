// Messages of the converters, never into the files: the usual report lines
// on standard output, problems (errors, warnings) through writeProblem.
#pragma once

// formatText's directives; the text goes out as it is formatted.
void printMessage(const char* format, ...);
void printProblem(const char* format, ...);
// While the output file is the standard output, the report lines go with
// the problems, so that nothing but the file reaches it.
void sendReportsWithProblems(bool withProblems);
