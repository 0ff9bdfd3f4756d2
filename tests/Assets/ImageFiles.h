#pragma once

#include "Support/TempDirectory.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace TestSupport
{
using Bytes = std::vector<uint8_t>;

// A raw 8-bit RGB (3 channels) or RGBA (4) image, rows top first.
struct RawImage
{
    uint32_t width = 0;
    uint32_t height = 0;
    int channels = 4;
    Bytes data;
};

// Deterministic pixels with smooth and noisy parts, so that every filter has real work.
RawImage MakeImage(uint32_t width, uint32_t height, int channels, uint32_t seed);
// The same image widened to RGBA with alpha 255.
Bytes ToRgba(const RawImage& image);

// PNG writing: the signature, then chunks with real CRCs.
Bytes PngSignature();
void AppendChunk(Bytes& file, const std::string& type, const Bytes& data);
// 13 IHDR bytes.
Bytes IhdrData(uint32_t width, uint32_t height, uint8_t bitDepth, uint8_t colourType, uint8_t compression = 0,
               uint8_t filter = 0, uint8_t interlace = 0);
// The filtered scanlines of the image; row y uses filterOfRow[y % size].
Bytes FilterRows(const RawImage& image, const std::vector<uint8_t>& filterOfRow);
Bytes Compress(const Bytes& data, int level = 6);
// A complete PNG: IHDR, the compressed rows split over idatChunks IDAT chunks, IEND.
Bytes MakePng(const RawImage& image, const std::vector<uint8_t>& filterOfRow, int idatChunks = 1);

// A 24-bit BMP with the given header size (12, 40 or more); topDown stores the top row first (a negative
// height, information header only).
Bytes MakeBmp(const RawImage& rgb, uint32_t headerSize, bool topDown);

// libpng's decode of a PNG in memory to RGBA rows; false when libpng refuses it.
bool DecodeWithLibpng(const Bytes& file, uint32_t& width, uint32_t& height, Bytes& rgba);

// A stdio stream over the bytes (an anonymous temporary file), positioned at the start.
std::FILE* OpenBytes(const Bytes& bytes);
Bytes ToBytes(const std::string& text);

// Writes the file under the folder (creating folders) and returns its path as text.
std::string WriteFile(const TempDirectory& directory, const std::string& relative, const Bytes& bytes);

void PutU16LE(Bytes& out, uint16_t value);
void PutU32LE(Bytes& out, uint32_t value);
void PutU32BE(Bytes& out, uint32_t value);
} // namespace TestSupport
