#pragma once

#include <string>

// UTF-8 to wide text and back through the process locale; a text that does not convert becomes "?"
// as a whole.
std::wstring ToWideString(const char* text);
std::string ToNarrowString(const wchar_t* text);
std::string ToNarrowString(const std::wstring& text);
