// txt2kvn's work: a listing (or a text typed by hand) compiled into a macro
// file, runs of equal keys packed, the engine's memory need reported.
#pragma once

constexpr unsigned longestListingLine = 1023;
constexpr unsigned mostMacroEvents = 16383;

struct CompileOptions {
    bool checkOnly = false;       // compile and report, but write no file at all
    bool editorMessages = false;  // each error and warning also as FILE:LINE:COLUMN: ...
};

// Compiles textName into macroName, printing every message. The macro file
// is written beside its final name and put in place only when the compile
// succeeded, so an error never destroys a macro file that stood there; a
// macro file that stood there is kept as its backup (backupName).
// Returns the exit status: 0 on success, 1 after any error.
int compileListingFile(const char* textName, const char* macroName, const CompileOptions& options = CompileOptions{});
