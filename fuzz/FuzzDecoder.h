#pragma once

#include "Assets/Bitmap.h"
#include "Debug/Exception.h"
#include "FileSystem/FileSerializerBinary.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

// Runs one decoder on the bytes through the engine's file reader, the way the bitmap loader does: a
// FileSystemError is the decoder's normal way to give up; anything else reaches libFuzzer.
template <class Decode> int FuzzDecoder(const uint8_t* data, size_t size, Decode decode)
{
    if (size == 0)
        return 0;
    std::FILE* stream = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (stream == nullptr)
        std::abort();
    FileSystem::FileSerializerBinary reader(stream);
    try
    {
        std::shared_ptr<Graphics::Bitmap> bitmap = decode(reader);
        if (bitmap)
        {
            // The whole pixel array must exist: touch its first and last bytes.
            const size_t bytes = static_cast<size_t>(bitmap->width) * bitmap->height * 4;
            if (bytes == 0 || !bitmap->pixels)
                std::abort();
            volatile uint8_t edge = bitmap->pixels[0] ^ bitmap->pixels[bytes - 1];
            (void)edge;
        }
    }
    catch (const FileSystem::FileSystemError&)
    {
    }
    return 0;
}
