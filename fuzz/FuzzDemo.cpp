#include "FuzzInput.h"

#include "Input/InputSystem.h"

#include <cstdint>
#include <limits>

namespace
{
bool Fits16(int32_t value)
{
    return value >= std::numeric_limits<int16_t>::min() && value <= std::numeric_limits<int16_t>::max();
}
} // namespace

// Loads the input as a demo file and plays every frame of it, disposing of the events as the main loop
// does; ends when the replay ends. Sizes and positions stay in the window messages' range, and one demo
// logs at most the capped number of Warnings (and the count of the rest) while loading and again while
// playing.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint64_t& warnings = WarningCount();
    const std::string& path = WriteInputFile(data, size, "demo");
    Input::InputSystem input;
    input.replayMode = Core::ReplayPlay;
    warnings = 0;
    input.OpenDemo(path.c_str());
    if (warnings > Input::InputSystem::kMaxDemoWarnings + 1)
        std::abort();
    for (const Input::DemoFrame& frame : input.demoFrames)
    {
        if (frame.events.empty())
            std::abort();
        for (const Input::InputEvent& event : frame.events)
        {
            bool sized = event.type == Input::SizeChanged;
            bool pointed = event.type == Input::MouseMove || event.type == Input::MouseDown ||
                           event.type == Input::MouseUp;
            if (sized && (event.a <= 0 || event.b <= 0 || !Fits16(event.a) || !Fits16(event.b)))
                std::abort();
            if (pointed && (!Fits16(event.a) || !Fits16(event.b)))
                std::abort();
        }
    }
    // Frame numbers may be huge: after a few frames one by one, jump to the next recorded frame.
    for (uint64_t frame = 1; input.replayMode == Core::ReplayPlay; ++frame)
    {
        if (frame > 4 && !input.demoFrames.empty() && input.demoFrames.front().frame > frame)
            frame = input.demoFrames.front().frame;
        Input::EventQueue events = input.GetDemoEvents(frame);
        Input::InputEvent event;
        while (events.TryPop(event))
        {
            if (event.type < Input::Quit || event.type > Input::None)
                std::abort();
            if (event.type == Input::FileDropped && event.path != nullptr)
            {
                volatile size_t length = event.path->size();
                (void)length;
            }
            Input::DeletePath(event);
        }
        if (frame == UINT64_MAX)
            break;
    }
    if (warnings > Input::InputSystem::kMaxDemoWarnings + 2)
        std::abort();
    return 0;
}
