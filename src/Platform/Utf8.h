#pragma once

#include <string>

namespace Platform
{
// Decodes UTF-8 into code points; false for malformed input (overlong forms, surrogates, values
// past 0x10FFFF, cut sequences).
bool DecodeUtf8(const std::string& text, std::u32string& out);
// Appends the UTF-16 code units of a code point.
void AppendUtf16(char32_t codePoint, std::u16string& out);
} // namespace Platform
