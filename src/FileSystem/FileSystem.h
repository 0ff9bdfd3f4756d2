#pragma once

#include <string>
#include <vector>

namespace FileSystem
{
// Makes "Data" the working directory; fatal when that fails.
void EnterDataDirectory();
// The working directory in UTF-8, or the empty string when it cannot be read.
std::string GetCurrentDirectory();
} // namespace FileSystem
