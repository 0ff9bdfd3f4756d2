#include "FuzzInput.h"

#include "Input/InputSystem.h"

// Loads the input as a demo file and plays every frame of it, disposing of the events as the main loop
// does; ends when the replay ends.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = WriteInputFile(data, size, "demo");
    Input::InputSystem input;
    input.replayMode = Core::ReplayPlay;
    input.OpenDemo(path.c_str());
    for (const Input::DemoFrame& frame : input.demoFrames)
    {
        if (frame.events.empty())
            std::abort();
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
    return 0;
}
