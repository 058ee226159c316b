// A listing whose macro file holds the largest store the engine can load:
// 65,519 bytes (four macros and the terminator).
#pragma once
#include <string>

std::string largestStoreListing();
// The same store made of named keys: the bracketed names of every key
// section, each the first row of its code, in turn, wrapped as kvn2txt
// wraps them (it lists the compiled file back to these bytes).
std::string namedKeyStoreListing();
