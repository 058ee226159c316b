// A listing whose macro file holds the largest store the engine can load:
// 65,519 bytes (four macros and the terminator).
#pragma once
#include <string>

std::string largestStoreListing();
