#pragma once

#include "Core/GameSettings.h"
#include "Core/System.h"
#include "Input/EventQueue.h"
#include "Platform/Window.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace Input
{
// One recorded frame of a demo file.
struct DemoFrame
{
    uint64_t frame = 0;
    std::vector<InputEvent> events;
};

class InputSystem : public Core::System
{
public:
    InputSystem() = default;
    ~InputSystem() override;

    const char* GetName() override { return "Input"; }
    // Attaches the inbound queue to the window; fatal without a window or handle.
    bool Initialize(Window* window) override;
    void Update(Core::Game& game, Space& space, double dt, double time, double now) override;
    void RegisterLua(Lua::LuaSystem&) override {}
    void OnObjectsDestroyed(Core::Game&, Space&) override {}
    // Detaches from the window, wakes the pump and drains both queues.
    void Shutdown() override;

    // Takes the window's messages and dispatches them; `peek` takes only those waiting, otherwise
    // it blocks until Shutdown detaches the pump. Returns the number of messages taken.
    uint64_t PumpMessages(bool peek);
    // The engine's own reaction to the frame's events.
    void ProcessEvents(Core::Game& game);
    // Pops every frame event, deleting the paths of FileDropped events.
    void DrainFrameQueue();
    // Opens the demo file of the replay mode, relative to the working directory; in play mode reads it
    // whole. A file that does not open turns the mode off.
    void OpenDemo(const char* path);
    // Recording: the header line of a frame, then one line per event; FlushDemo ends the frame.
    void WriteDemoHeader(uint64_t frameNumber);
    void WriteDemoEvent(const InputEvent& event);
    void FlushDemo();
    // Reads the open demo file into the demo frames, one per frame that has events. A line longer than
    // kMaxDemoLine is skipped, with a Warning, as it is read.
    void LoadDemo();
    // One event line (without its line end); nothing, after a Warning, for a line that is not one.
    std::optional<InputEvent> ParseDemoEvent(const std::string& line);
    // Playback: the events recorded for the frame, taken off the demo frames. Frames left behind are
    // dropped with a Warning; when none are left, the replay ends and the mode turns off. A SizeChanged
    // larger than demoMaxSize is dropped with a Warning.
    EventQueue GetDemoEvents(uint64_t frameNumber);
    // A Warning about the demo file; past the first kMaxDemoWarnings they are only counted, and
    // ReportDemoWarnings logs the count once.
    void DemoWarning(const std::string& message);
    void ReportDemoWarnings();

    static constexpr size_t kMaxDemoLine = 1 << 20;
    static constexpr uint32_t kMaxDemoWarnings = 100;

    std::atomic<Platform::WindowHandle> pumpWindow{nullptr};
    EventQueue inbound;
    EventQueue frame;
    std::FILE* demoFile = nullptr; // open for writing while recording, for reading while a demo is loaded
    std::ostringstream demoText;   // the recorded lines of the frame; its format settings stay
    uint32_t demoWarnings = 0;
    uint64_t demoWarningsNotShown = 0;
    // The largest size the renderer can show (its maximum viewport); 0 when not known.
    int32_t demoMaxWidth = 0;
    int32_t demoMaxHeight = 0;
    bool closeRequested = false;
    Core::ReplayMode replayMode = Core::ReplayOff;
    std::deque<DemoFrame> demoFrames;
};
} // namespace Input
