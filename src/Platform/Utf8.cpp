/*
 * Decodes UTF-8 strictly into code points and encodes single code points as UTF-16. The lead byte
 * fixes the sequence length, its payload bits and the smallest value allowed; decoding stops at
 * the first malformed sequence, with the code points before it left in the output.
 */
#include "Platform/Utf8.h"

namespace Platform
{
bool DecodeUtf8(const std::string& text, std::u32string& out)
{
    out.clear();
    size_t i = 0;
    while (i < text.size())
    {
        unsigned char lead = static_cast<unsigned char>(text[i]);
        int extra = 0;
        char32_t value = 0;
        char32_t minimum = 0;
        if (lead < 0x80)
        {
            value = lead;
        }
        else if ((lead & 0xE0) == 0xC0)
        {
            extra = 1;
            value = lead & 0x1F;
            minimum = 0x80;
        }
        else if ((lead & 0xF0) == 0xE0)
        {
            extra = 2;
            value = lead & 0x0F;
            minimum = 0x800;
        }
        else if ((lead & 0xF8) == 0xF0)
        {
            extra = 3;
            value = lead & 0x07;
            minimum = 0x10000;
        }
        else
        {
            return false;
        }
        // The lead byte counts too: three-byte sequences fail with two bytes left.
        if (text.size() - i <= static_cast<size_t>(extra))
            return false;
        for (int k = 1; k <= extra; ++k)
        {
            unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            // Each byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            value = (value << 6) | (next & 0x3F);
        }
        // C0 80 decodes to 0, below the two-byte minimum 0x80, and is refused.
        if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return false;
        out.push_back(value);
        i += static_cast<size_t>(extra) + 1;
    }
    return true;
}

void AppendUtf16(char32_t codePoint, std::u16string& out)
{
    if (codePoint < 0x10000)
    {
        out.push_back(static_cast<char16_t>(codePoint));
        return;
    }
    // 0x1F600 becomes 0xF600, which splits into 0xD83D and 0xDE00.
    codePoint -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (codePoint >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF)));
}
} // namespace Platform
