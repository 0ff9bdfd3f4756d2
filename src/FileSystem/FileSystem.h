#pragma once

#include <string>
#include <vector>

namespace FileSystem
{
// The full UTF-8 path of the save file under the user's data folder, creating its folders on first
// use; null, with a Warning, when there is no such folder or it cannot be created. The text stays
// valid for the rest of the run.
const char* GetSavePath();
// Makes "Data" the working directory; fatal when that fails.
void EnterDataDirectory();
// The working directory in UTF-8, or the empty string when it cannot be read.
std::string GetCurrentDirectory();

// The path of a content file as it is opened: '\\' is taken as '/', since content written on Windows
// may separate folders with either.
std::string ContentPath(const char* path);

// The names of the entries matching a wildcard pattern ("Levels/*.lvl"), in the order the directory
// delivers them: bare names, never "." or "..", directories only when asked. The pattern is relative to
// the working directory unless absolute; a folder that does not exist gives an empty list.
std::vector<std::string> ListDirectory(const char* pattern, bool includeDirectories);
} // namespace FileSystem
