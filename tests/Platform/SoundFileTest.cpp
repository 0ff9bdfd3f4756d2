// Hostile sound files on the silent output: headers that claim absurd rates or sizes, files that are
// not regular files, and broken files tried again and again.
#include "Platform/Sound/SoundSystem.h"
#include "Support/SoundFiles.h"
#include "Support/SpecialFiles.h"
#include "Support/TempDirectory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <malloc.h>
#include <memory>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define QS_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QS_TEST_ASAN 1
#endif
#endif
#ifdef QS_TEST_ASAN
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace
{
using namespace Platform::Sound;

template <class T> void Put(std::string& out, T value)
{
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.append(bytes, sizeof(T));
}

// A 16-bit PCM WAV of `frames` frames of a ramp; the data chunk declares `declaredBytes` when given.
std::string Wav(uint32_t rate, uint16_t channels, uint32_t frames, uint32_t declaredBytes = 0)
{
    const uint32_t dataBytes = frames * channels * 2;
    std::string out = "RIFF";
    Put<uint32_t>(out, 36 + dataBytes);
    out += "WAVEfmt ";
    Put<uint32_t>(out, 16);
    Put<uint16_t>(out, 1);
    Put<uint16_t>(out, channels);
    Put<uint32_t>(out, rate);
    Put<uint32_t>(out, rate * channels * 2);
    Put<uint16_t>(out, static_cast<uint16_t>(channels * 2));
    Put<uint16_t>(out, 16);
    out += "data";
    Put<uint32_t>(out, declaredBytes != 0 ? declaredBytes : dataBytes);
    for (uint32_t i = 0; i < frames * channels; ++i)
        Put<int16_t>(out, static_cast<int16_t>((i % 64) * 512 - 16384));
    return out;
}

std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Bytes of the heap in use, from the sanitizer's allocator when there is one.
size_t HeapInUse()
{
#ifdef QS_TEST_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

class HostileSound : public ::testing::Test
{
protected:
    HostileSound()
    {
        EXPECT_EQ(CreateSystem(system), Result::Ok);
        EXPECT_EQ(system.SetOutput(OutputType::NoSound), Result::Ok);
        EXPECT_EQ(system.Init(8, InitFlags::Normal), Result::Ok);
        EXPECT_EQ(system.CreateChannelGroup("Group", group), Result::Ok);
    }

    std::string Path(const std::string& name) const { return (folder.Path() / name).string(); }

    // A 0.3 s tone written in the format of the extension, changed by `patch`.
    std::string Patched(const std::string& name, const std::function<void(std::string&)>& patch)
    {
        const std::string path = Path(name);
        EXPECT_TRUE(TestSupport::WriteTones(path, {{440.0, 0.5, 0.3}}));
        std::string bytes = ReadAll(path);
        patch(bytes);
        folder.Write(name, bytes);
        return path;
    }

    Result Create(const std::string& path, bool stream, Sound& sound)
    {
        return stream ? system.CreateStream(path.c_str(), Mode::Default, sound)
                      : system.CreateSound(path.c_str(), Mode::Default, sound);
    }

    TestSupport::TempDirectory folder;
    System system;
    ChannelGroup group;
};

// FLAC's stream info block follows "fLaC" and its 4-byte block header: the 20-bit rate at byte 10, the
// 36-bit total frame count ending at byte 17.
void SetFlacRate(std::string& bytes, uint32_t rate)
{
    bytes[18] = static_cast<char>(rate >> 12);
    bytes[19] = static_cast<char>(rate >> 4);
    bytes[20] = static_cast<char>(((rate & 0xF) << 4) | (bytes[20] & 0x0F));
}

void SetFlacFrames(std::string& bytes, uint64_t frames)
{
    bytes[21] = static_cast<char>((bytes[21] & 0xF0) | ((frames >> 32) & 0x0F));
    for (int i = 0; i < 4; ++i)
        bytes[22 + i] = static_cast<char>(frames >> (24 - 8 * i));
}

TEST_F(HostileSound, HeadersAndSpecialFilesAreRefusedAtOnceOrPlayWithinBounds)
{
    folder.Write("rate-max.wav", Wav(2147483647u, 1, 16));
    folder.Write("rate-1.wav", Wav(1, 1, 16));
    folder.Write("rate-7999.wav", Wav(7999, 1, 16));
    folder.Write("rate-192001.wav", Wav(192001, 2, 16));
    folder.Write("rate-8000.wav", Wav(8000, 1, 16));
    folder.Write("one-frame-192000.wav", Wav(192000, 2, 1));
    folder.Write("data-claims-2GB.wav", Wav(48000, 1, 16, 0x7ffffff0u));
    folder.Write("three-channels.wav", Wav(48000, 3, 16));
    std::vector<std::unique_ptr<TestSupport::ScopedSpecialFile>> specials;
    for (const TestSupport::SpecialFile& special : TestSupport::kSpecialFiles)
        specials.push_back(std::make_unique<TestSupport::ScopedSpecialFile>(
            Path(std::string(special.name) + ".wav"), special.kind));
    const std::string flacRate = Patched("rate.flac", [](std::string& b) { SetFlacRate(b, 1048575); });
    const std::string flacFrames =
        Patched("frames.flac", [](std::string& b) { SetFlacFrames(b, 0x3fffffffu); });
    const std::string oggCut = Patched("cut.ogg", [](std::string& b) { b.resize(200); });

    struct Case
    {
        std::string path;
        Result expected;
        uint32_t milliseconds; // the length of what plays
    };
    const Case cases[] = {
        {Path("rate-max.wav"), Result::FormatUnsupported, 0},
        {Path("rate-1.wav"), Result::FormatUnsupported, 0},
        {Path("rate-7999.wav"), Result::FormatUnsupported, 0},
        {Path("rate-192001.wav"), Result::FormatUnsupported, 0},
        {flacRate, Result::FormatUnsupported, 0},
        {Path("three-channels.wav"), Result::FormatUnsupported, 0},
        {oggCut, Result::FileBad, 0},
        {Path("a FIFO.wav"), Result::FileNotFound, 0},
        {Path("a device.wav"), Result::FileNotFound, 0},
        {Path("a folder.wav"), Result::FileNotFound, 0},
        {"/dev/null", Result::FileNotFound, 0},
        // The limits of the rate and the smallest file play, looped, and stop.
        {Path("rate-8000.wav"), Result::Ok, 2},
        {Path("one-frame-192000.wav"), Result::Ok, 0},
        // What plays is what the file holds, whatever its header claims.
        {Path("data-claims-2GB.wav"), Result::Ok, 0},
        {flacFrames, Result::Ok, 300},
    };
    for (const Case& c : cases)
    {
        for (bool stream : {false, true})
        {
            SCOPED_TRACE(c.path + (stream ? " as a stream" : " as a sound"));
            Sound sound;
            ASSERT_EQ(Create(c.path, stream, sound), c.expected);
            if (c.expected != Result::Ok)
            {
                EXPECT_TRUE(sound.IsNull());
                continue;
            }
            uint32_t length = 99999;
            EXPECT_EQ(sound.GetLength(length), Result::Ok);
            if (!stream)
            {
                EXPECT_EQ(length, c.milliseconds);
            }
            Channel channel;
            ASSERT_EQ(system.PlaySound(sound, group, true, channel), Result::Ok);
            EXPECT_EQ(channel.SetMode(Mode::LoopNormal), Result::Ok);
            EXPECT_EQ(channel.SetLoopCount(-1), Result::Ok);
            EXPECT_EQ(channel.SetPaused(false), Result::Ok);
            bool playing = false;
            EXPECT_EQ(channel.IsPlaying(playing), Result::Ok);
            EXPECT_TRUE(playing);
            EXPECT_EQ(channel.Stop(), Result::Ok);
            EXPECT_EQ(sound.Release(), Result::Ok);
        }
    }
}

TEST_F(HostileSound, AStreamsLengthIsItsHeadersClaimWithinTheResult)
{
    // 2^36 - 1 frames at 10000 Hz: about 80 days, more milliseconds than 32 bits hold.
    const std::string path = Patched("endless.flac",
                                     [](std::string& b)
                                     {
                                         SetFlacRate(b, 10000);
                                         SetFlacFrames(b, 0xfffffffffu);
                                     });
    Sound sound;
    // Too long to decode whole, which does not keep it from playing as a stream.
    EXPECT_EQ(Create(path, false, sound), Result::FormatUnsupported);
    ASSERT_EQ(Create(path, true, sound), Result::Ok);
    uint32_t length = 0;
    EXPECT_EQ(sound.GetLength(length), Result::Ok);
    EXPECT_EQ(length, 0xffffffffu);
}

TEST_F(HostileSound, ABrokenFileTriedAgainIsNotDecodedAgainUntilItChanges)
{
    const std::string path = Path("broken.ogg");
    ASSERT_TRUE(TestSupport::WriteTones(path, {{440.0, 0.5, 0.3}}));
    const std::string whole = ReadAll(path);
    folder.Write("broken.ogg", whole.substr(0, 300));
    Sound sound;
    ASSERT_EQ(Create(path, false, sound), Result::FileBad);
    // Every failed open of this file costs libsndfile a few kilobytes that it never gives back.
    const size_t before = HeapInUse();
    for (int i = 0; i < 100; ++i)
    {
        ASSERT_EQ(Create(path, false, sound), Result::FileBad);
        ASSERT_EQ(Create(path, true, sound), Result::FileBad);
    }
    const size_t after = HeapInUse();
    EXPECT_LT(after, before + 100000) << "grew by " << after - before << " bytes";

    // Mended, the same path loads and plays.
    folder.Write("broken.ogg", whole);
    ASSERT_EQ(Create(path, true, sound), Result::Ok);
    Channel channel;
    EXPECT_EQ(system.PlaySound(sound, group, false, channel), Result::Ok);
    EXPECT_EQ(channel.Stop(), Result::Ok);
    // Broken again while a stream of it exists: playing it fails as opening it did.
    folder.Write("broken.ogg", whole.substr(0, 300));
    EXPECT_EQ(system.PlaySound(sound, group, false, channel), Result::FileBad);
    EXPECT_TRUE(channel.IsNull());
    EXPECT_EQ(system.PlaySound(sound, group, false, channel), Result::FileBad);
}
} // namespace
