/*
 * Converts between narrow and wide text in two passes, the first to measure and the second to
 * write. The Try pair does the work and reports failure; the other functions wrap it and return a
 * question mark for text that fails.
 */
#include "FileSystem/TextConversion.h"

#include <cwchar>

bool TryToWideString(const char* text, std::wstring& out)
{
    out.clear();
    if (text == nullptr)
        return true;
    std::mbstate_t state{};
    const char* source = text;
    // With a null destination the call only counts, leaving out the terminator, and gives -1 for
    // an invalid sequence.
    size_t length = std::mbsrtowcs(nullptr, &source, 0, &state);
    if (length == static_cast<size_t>(-1))
        return false;
    out.assign(length, L'\0');
    // The writing pass starts again from the initial shift state.
    state = std::mbstate_t{};
    source = text;
    std::mbsrtowcs(out.data(), &source, length, &state);
    return true;
}

bool TryToNarrowString(const wchar_t* text, std::string& out)
{
    out.clear();
    if (text == nullptr)
        return true;
    std::mbstate_t state{};
    const wchar_t* source = text;
    size_t length = std::wcsrtombs(nullptr, &source, 0, &state);
    if (length == static_cast<size_t>(-1))
        return false;
    out.assign(length, '\0');
    state = std::mbstate_t{};
    source = text;
    std::wcsrtombs(out.data(), &source, length, &state);
    return true;
}

std::wstring ToWideString(const char* text)
{
    std::wstring result;
    if (!TryToWideString(text, result))
        return L"?";
    return result;
}

std::string ToNarrowString(const wchar_t* text)
{
    std::string result;
    if (!TryToNarrowString(text, result))
        return "?";
    return result;
}

std::string ToNarrowString(const std::wstring& text)
{
    // c_str() is read up to its first zero character, so text after an embedded one is dropped.
    return ToNarrowString(text.c_str());
}
