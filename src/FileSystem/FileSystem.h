#pragma once

#include "Platform/RegularFile.h"

#include <cstdio>
#include <string>
#include <vector>

namespace FileSystem
{
// The full UTF-8 path of the save file under the user's data folder, creating its folders on first
// use; null, with a Warning, when there is no such folder or it cannot be created. The text stays
// valid for the rest of the run.
const char* GetSavePath();
// Replaces the file's content as a whole: writes a new file in the same folder, flushes it to disk and
// renames it over the old one, so that a failure or a crash at any point leaves the old file as it was.
// On failure returns false with the errno value in `error`, and a false `opened` when not even the new
// file could be created.
bool ReplaceFile(const std::string& path, const std::string& content, int& error, bool& opened);
// Makes "Data" the working directory; fatal when that fails.
void EnterDataDirectory();
// The working directory in UTF-8, or the empty string when it cannot be read.
std::string GetCurrentDirectory();

// The path of a content file as it is opened: '\\' is taken as '/', since content written on Windows
// may separate folders with either.
std::string ContentPath(const char* path);

// The errno-style code of a file that is there but is not a regular file (a FIFO, a device).
constexpr int kNotRegularFile = Platform::kNotRegularFile;
// Opens a regular file as a stdio stream in `mode` ("r", "rb", "w"), as Platform::OpenRegularFile opens
// it. Null on failure, with the errno value or kNotRegularFile in `error`.
std::FILE* OpenRegularFile(const char* path, const char* mode, int& error);
// The text of an OpenRegularFile error: strerror, or "Not a regular file".
std::string OpenErrorText(int error);

// The names of the entries matching a wildcard pattern ("Levels/*.lvl"), in the order the directory
// delivers them: bare names, never "." or "..", directories only when asked. The pattern is relative to
// the working directory unless absolute; a folder that does not exist gives an empty list.
std::vector<std::string> ListDirectory(const char* pattern, bool includeDirectories);
} // namespace FileSystem
