#pragma once

#include "Platform/Window.h"

#include <cstdint>
#include <string>
#include <vector>

// The files of one drop onto a window, handed to the window procedure in the WParam of
// Msg::DropFiles and released by DragFinish.
namespace Platform
{
struct DropFiles;
using DropHandle = DropFiles*;

// The index that asks DragQueryFile for the number of files.
constexpr uint32_t kDragQueryCount = 0xFFFFFFFF;

// A drop of UTF-8 paths at a point in client pixels.
DropHandle CreateDrop(std::vector<std::string> paths, Point point);
DropHandle DropFromWParam(WParam wParam);
WParam DropToWParam(DropHandle drop);
// With kDragQueryCount: the number of files. With a null buffer: the length of path `index` in wide
// characters, without the terminator. Otherwise copies at most size - 1 characters and a terminator
// and returns the number copied. 0 for an index out of range or a path that is not valid UTF-8.
uint32_t DragQueryFile(DropHandle drop, uint32_t index, wchar_t* buffer, uint32_t size);
// The drop point in client pixels; false for a null handle.
bool DragQueryPoint(DropHandle drop, Point& point);
// Releases the drop; the handle is invalid afterwards.
void DragFinish(DropHandle drop);
} // namespace Platform
