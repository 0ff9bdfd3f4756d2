/*
 * Keeps one drop's paths and point in a heap object whose address is the handle. CreateDrop
 * allocates it, the WParam functions carry the pointer through a message and back, the queries
 * read it, and DragFinish deletes it, so a handle must be finished once and not used afterwards.
 */
#include "Platform/DropFiles.h"

#include "Platform/Utf8.h"

#include <algorithm>

namespace Platform
{
struct DropFiles
{
    std::vector<std::string> paths;
    Point point;
};

namespace
{
// The path as wide characters (code points: wchar_t holds 32 bits here); false when it is not UTF-8.
bool WidePath(const std::string& path, std::wstring& out)
{
    std::u32string decoded;
    if (!DecodeUtf8(path, decoded))
        return false;
    out.assign(decoded.begin(), decoded.end());
    return true;
}
} // namespace

DropHandle CreateDrop(std::vector<std::string> paths, Point point)
{
    return new DropFiles{std::move(paths), point};
}

DropHandle DropFromWParam(WParam wParam)
{
    return reinterpret_cast<DropHandle>(static_cast<uintptr_t>(wParam));
}

WParam DropToWParam(DropHandle drop)
{
    return static_cast<WParam>(reinterpret_cast<uintptr_t>(drop));
}

uint32_t DragQueryFile(DropHandle drop, uint32_t index, wchar_t* buffer, uint32_t size)
{
    if (drop == nullptr)
        return 0;
    // Checked before the range test, which would otherwise answer 0 for this index.
    if (index == kDragQueryCount)
        return static_cast<uint32_t>(drop->paths.size());
    if (index >= drop->paths.size())
        return 0;
    std::wstring wide;
    if (!WidePath(drop->paths[index], wide))
        return 0;
    if (buffer == nullptr)
        return static_cast<uint32_t>(wide.size());
    if (size == 0)
        return 0;
    // Size 0 has already returned, so size - 1 cannot wrap. A path of 10 characters with size 5
    // copies 4 and the terminator.
    uint32_t copied = static_cast<uint32_t>(std::min<size_t>(wide.size(), size - 1));
    std::copy_n(wide.begin(), copied, buffer);
    buffer[copied] = L'\0';
    return copied;
}

bool DragQueryPoint(DropHandle drop, Point& point)
{
    if (drop == nullptr)
        return false;
    point = drop->point;
    return true;
}

void DragFinish(DropHandle drop)
{
    delete drop;
}
} // namespace Platform
