#pragma once

#include <string>

// UTF-8 to wide text and back through the process locale; a text that does not convert becomes "?"
// as a whole. A null text gives the empty string.
std::wstring ToWideString(const char* text);
std::string ToNarrowString(const wchar_t* text);
std::string ToNarrowString(const std::wstring& text);

// The same conversions for callers that must tell a failure from a text: false, with `out` empty,
// when the text does not convert.
bool TryToWideString(const char* text, std::wstring& out);
bool TryToNarrowString(const wchar_t* text, std::string& out);
