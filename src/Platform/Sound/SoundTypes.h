#pragma once

#include <cstdint>

// Result codes, modes and settings of the sound layer.
namespace Platform::Sound
{
// Every call of the layer answers one of these; 0 is success.
enum class Result : int32_t
{
    Ok = 0,
    InvalidHandle = 1,     // the object is missing (never created, released, or its channel has ended)
    InvalidParam = 2,      // an argument out of range
    FileNotFound = 3,      // the file could not be opened, or it is not a regular file
    FormatUnsupported = 4, // the decoder cannot read the file, it has more than two channels, or its
                           // sample rate is outside 8000 to 192000 Hz
    FileBad = 5,           // the file opened but decoding failed part-way
    OutputInit = 6,        // the output device or its mixing context could not be opened
    Uninitialized = 7,     // the call needs an initialised system
    Initialized = 8,       // the call is allowed only before initialisation
    ChannelsExhausted = 9, // every voice of the output is in use
    Memory = 10,           // the output could not allocate a buffer
};

// The description of a result, or null for a value that is not a result code.
const char* ResultText(Result result);

// Loop modes of a sound or a channel. Default is LoopOff.
enum class Mode : uint32_t
{
    Default = 0,
    LoopOff = 1,
    LoopNormal = 2,
};

enum class SpeakerMode : int32_t
{
    Default = 0,
    Mono = 2,
    Stereo = 3,
};

enum class OutputType : int32_t
{
    Auto = 0,    // the machine's default output device
    NoSound = 2, // no device: channels play silently in real time
};

enum class InitFlags : uint32_t
{
    Normal = 0,
};
} // namespace Platform::Sound
