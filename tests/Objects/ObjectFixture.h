#pragma once

#include "Core/Game.h"
#include "Core/GameSettings.h"
#include "Core/System.h"
#include "Objects/GameObject.h"
#include "Objects/Space.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ObjectTests
{
// Warning and Error lines recorded so far.
inline size_t Complaints(const TestSupport::LogCapture& log)
{
    size_t count = 0;
    for (const TestSupport::LogLine& line : log.Lines())
    {
        if (line.level == Debug::Level::Warning || line.level == Debug::Level::Error)
            ++count;
    }
    return count;
}

// A system that only records which spaces told it about their sweep.
class SweepRecorder : public Core::System
{
public:
    const char* GetName() override { return "SweepRecorder"; }
    bool Initialize(Window*) override { return true; }
    void Update(Core::Game&, Space&, double, double, double) override {}
    void RegisterLua(Lua::LuaSystem&) override {}
    void OnObjectsDestroyed(Core::Game&, Space& space) override { spaces.push_back(&space); }
    void Shutdown() override {}

    std::vector<Space*> spaces;
};

// A game that is never run: its root space and systems serve as the sweep's surroundings.
class ObjectFixture : public ::testing::Test
{
protected:
    ObjectFixture() : game(nullptr, Core::GameSettings{}) { game.systems.push_back(&recorder); }
    // As at the end of a run: the tree goes with every object and component in it.
    ~ObjectFixture() override { game.rootSpace.DestroyNow(game); }

    Space& root() { return game.rootSpace; }

    // A new object; references to objects do not survive the next Create, handles do.
    GameObjectHandle Create(Space& space, const std::string& name = "")
    {
        GameObjectHandle handle = space.GetObjectFactory().Create();
        if (!name.empty())
            handle.Get().name = name;
        return handle;
    }

    // Links the child's Transform at the head of the parent's child list, giving both a Transform.
    void Link(const GameObjectHandle& parentHandleOfObject, const GameObjectHandle& childHandleOfObject)
    {
        GameObject& parentObject = parentHandleOfObject.Get();
        GameObject& childObject = childHandleOfObject.Get();
        Space& space = *parentObject.GetSpace();
        Handle parentHandle = parentObject.HasComponent(Components::Transform)
                                  ? parentObject.GetTransform()
                                  : parentObject.AddComponent(Components::Transform);
        Handle childHandle = childObject.HasComponent(Components::Transform)
                                 ? childObject.GetTransform()
                                 : childObject.AddComponent(Components::Transform);
        auto& transforms = space.GetStore<Components::TransformComponent>();
        Components::TransformComponent* parentTransform = transforms.Get(parentHandle);
        Components::TransformComponent* childTransform = transforms.Get(childHandle);
        childTransform->parent = parentHandle;
        childTransform->nextSibling = parentTransform->firstChild;
        parentTransform->firstChild = childHandle;
    }

    int32_t Sweep(Space& space) { return space.DeleteDestroyedObjects(game); }

    std::vector<std::string> DestroyListNames(Space& space)
    {
        std::vector<std::string> names;
        for (Handle handle : space.GetObjectFactory().DestroyList())
            names.push_back(space.GetObjectFactory().Get(GameObjectHandle(&space, handle))->name);
        return names;
    }

    Core::Game game;
    SweepRecorder recorder;
};
} // namespace ObjectTests
