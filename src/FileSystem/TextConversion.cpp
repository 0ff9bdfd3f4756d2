#include "FileSystem/TextConversion.h"

#include <cwchar>

std::wstring ToWideString(const char* text)
{
    std::mbstate_t state{};
    const char* source = text;
    size_t length = std::mbsrtowcs(nullptr, &source, 0, &state);
    if (length == static_cast<size_t>(-1))
        return L"?";
    std::wstring result(length, L'\0');
    state = std::mbstate_t{};
    source = text;
    std::mbsrtowcs(result.data(), &source, length, &state);
    return result;
}

std::string ToNarrowString(const wchar_t* text)
{
    std::mbstate_t state{};
    const wchar_t* source = text;
    size_t length = std::wcsrtombs(nullptr, &source, 0, &state);
    if (length == static_cast<size_t>(-1))
        return "?";
    std::string result(length, '\0');
    state = std::mbstate_t{};
    source = text;
    std::wcsrtombs(result.data(), &source, length, &state);
    return result;
}

std::string ToNarrowString(const std::wstring& text)
{
    return ToNarrowString(text.c_str());
}
