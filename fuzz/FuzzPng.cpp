/*
 * Feeds each fuzz input to the PNG decoder through FuzzDecoder, which checks the resulting bitmap.
 */
#include "Assets/PngDecoder.h"
#include "FuzzDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzDecoder(data, size,
                       [](FileSystem::BinarySerializer& reader)
                       { return AssetManager::LoadPNG(reader, "fuzz.png"); });
}
