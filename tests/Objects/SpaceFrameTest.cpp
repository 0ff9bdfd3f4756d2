/*
 * Runs real frames of a game and checks at which point marked spaces, objects and components
 * disappear. A test builds its space tree and sets onUpdate before calling Run, which installs an
 * observer on the game. On every system update the observer records the frame number and space,
 * then calls onUpdate, where the test marks things for destruction or samples their state in
 * mid-frame. The records and samples are compared once the run has ended.
 */
#include "Core/Game.h"
#include "Objects/GameObject.h"
#include "Objects/Space.h"
#include "Support/LogCapture.h"
#include "Support/TempDirectory.h"
#include "Support/TestGame.h"
#include "Support/TestWindow.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <utility>
#include <vector>

namespace
{
using TestSupport::ScopedWorkingDirectory;
using TestSupport::TempDirectory;

// A running game over real spaces; `onUpdate` sees every system update of every frame.
class SpaceFrameTest : public ::testing::Test
{
protected:
    SpaceFrameTest() : game(&TestSupport::SharedWindow(), TestSupport::SingleThreadedSettings())
    {
        folder.Write("Data/Levels/Start.lvl", "return {}\n");
    }
    ~SpaceFrameTest() override { Debug::Profiler::TakeFrame(); }

    // Runs frames until `frames` have been updated.
    void Run(uint64_t frames)
    {
        game.updateObserver = [this, frames](Core::System& system, Space& space, double, double)
        {
            // The first and last systems are recognised by name, so the tests' actions depend on
            // Input and Graphics keeping their names and their places in the system order.
            bool first = std::strcmp(system.GetName(), "Input") == 0;
            seen.emplace_back(game.frameCount, &space);
            if (onUpdate)
                onUpdate(first, std::strcmp(system.GetName(), "Graphics") == 0, space);
            // Clearing the flag does not cut the frame short: the remaining systems still update,
            // which is why the tests also see the last system of the final frame.
            if (game.frameCount >= frames)
                game.running = false;
        };
        EXPECT_EQ(game.Run(), 0);
    }

    // Every system adds an entry for a space, and the set folds them into one.
    std::set<Space*> UpdatedIn(uint64_t frame) const
    {
        std::set<Space*> spaces;
        for (const auto& [number, space] : seen)
        {
            if (number == frame)
                spaces.insert(space);
        }
        return spaces;
    }

    // Members are built in this order, so the temporary folder is already the working directory
    // when the game is constructed.
    TempDirectory folder;
    ScopedWorkingDirectory cwd{folder.Path()};
    Core::Game game;
    std::vector<std::pair<uint64_t, Space*>> seen;
    // (first system of the frame, last system of the frame, space)
    std::function<void(bool, bool, Space&)> onUpdate;
};
} // namespace

TEST_F(SpaceFrameTest, SpaceMarkedDeepInTheTreeStopsAtTheNextFrame)
{
    Space* a = game.rootSpace.CreateChildSpace();
    Space* deep = a->CreateChildSpace();
    Space* deeper = deep->CreateChildSpace();
    Space* b = game.rootSpace.CreateChildSpace();
    onUpdate = [&](bool first, bool, Space& space)
    {
        // The observer has recorded deep before this runs, and the mark does not stop the updates
        // of frame 1, so deep and deeper both appear in that frame.
        if (first && game.frameCount == 1 && &space == deep)
            deep->destroyRequested = true;
    };
    Run(2);
    EXPECT_EQ(UpdatedIn(1), (std::set<Space*>{&game.rootSpace, a, deep, deeper, b}));
    // Only deep was marked, but deeper goes with its parent. The pointers are compared as
    // addresses only, as the spaces may be gone after the run.
    EXPECT_EQ(UpdatedIn(2), (std::set<Space*>{&game.rootSpace, a, b}));
}

TEST_F(SpaceFrameTest, DestroyedObjectAndRemovedComponentGoAtTheEndOfTheirFrame)
{
    Space* level = game.rootSpace.CreateChildSpace();
    GameObjectHandle doomed = level->GetObjectFactory().Create();
    doomed.Get().AddComponent(Components::Sprite);
    GameObjectHandle keeper = level->GetObjectFactory().Create();
    Handle sprite = keeper.Get().AddComponent(Components::Sprite);

    std::vector<std::pair<uint64_t, bool>> doomedValid;
    std::vector<std::pair<uint64_t, bool>> spriteStored;
    onUpdate = [&](bool first, bool last, Space& space)
    {
        if (&space != level)
            return;
        // Sampling comes before the marking below, so frame 1 gives one sample before the mark and
        // one after it, from the last system.
        if (first || last)
        {
            doomedValid.emplace_back(game.frameCount, doomed.IsValid());
            spriteStored.emplace_back(game.frameCount,
                                      level->GetStore<Components::Graphics::SpriteComponent>().Get(sprite) !=
                                          nullptr);
        }
        if (first && game.frameCount == 1)
        {
            doomed.Get().Destroy();
            keeper.Get().RemoveComponent(Components::Sprite);
        }
    };
    TestSupport::LogCapture log;
    Run(2);
    // Marked in frame 1: still there for the rest of that frame's updates, gone by frame 2.
    using Seen = std::vector<std::pair<uint64_t, bool>>;
    EXPECT_EQ(doomedValid, (Seen{{1, true}, {1, true}, {2, false}, {2, false}}));
    EXPECT_EQ(spriteStored, (Seen{{1, true}, {1, true}, {2, false}, {2, false}}));
    // The doomed object still had its Sprite when it was marked, so this checks that the sweep
    // took the component along without complaint.
    EXPECT_EQ(log.Count("GameObject", Debug::Level::Error, "wasn't cleaned up"), 0u);
    // The end of the run destroyed the child space with everything in it.
    EXPECT_FALSE(keeper.IsValid());
}
