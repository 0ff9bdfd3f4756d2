#include "Objects/Space.h"

#include "Core/Game.h"
#include "Debug/Logger.h"
#include "Debug/Profiler.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
uint64_t nextSerial = 1;
} // namespace

uint64_t Space::Register(const Space* space)
{
    uint32_t entry = static_cast<uint32_t>(liveSpaces.size());
    if (!freeLiveEntries.empty())
    {
        entry = freeLiveEntries.back();
        freeLiveEntries.pop_back();
    }
    else
    {
        liveSpaces.push_back(LiveSpace{nullptr, 0});
    }
    uint64_t spaceId = (nextSerial++ << 32) | entry;
    liveSpaces[entry] = LiveSpace{space, spaceId};
    return spaceId;
}

Space::Space()
    : objects(this), storeTable{&transforms, &rigidBodies, &squares,   &sprites, &textSprites,
                                &particles,  &audios,      &colliders, &scripts},
      id(Register(this))
{
}

Space::~Space()
{
    // From here on references into this space no longer resolve, and objects freed with it skip
    // the checks that need its stores.
    uint32_t entry = static_cast<uint32_t>(id);
    liveSpaces[entry] = LiveSpace{nullptr, 0};
    freeLiveEntries.push_back(entry);
    levelPath.clear();
    // Iteratively, so that long sibling chains do not recurse deeply.
    while (nextSibling)
        nextSibling = std::move(nextSibling->nextSibling);
    firstChild.reset();
}

Components::IComponentFactory& Space::GetComponentFactory(int32_t type)
{
    if (!Components::IsValidComponentType(type))
    {
        Debug::FatalError(
            "ComponentFactory",
            ("Tried to get nonexisting component factory of type " + std::to_string(type)).c_str());
    }
    return *storeTable[type];
}

Space* Space::CreateChildSpace()
{
    auto child = std::make_unique<Space>();
    child->parent = this;
    child->nextSibling = std::move(firstChild);
    firstChild = std::move(child);
    return firstChild.get();
}

void Space::DestroyMarkedSpaces(Core::Game& game)
{
    if (destroyRequested)
    {
        DestroyNow(game);
        return;
    }
    for (Space* child = firstChild.get(); child != nullptr;)
    {
        Space* next = child->nextSibling.get();
        child->DestroyMarkedSpaces(game);
        child = next;
    }
}

void Space::DestroyNow(Core::Game& game)
{
    // Each call unlinks the child, so the children go newest first, each after its own subtree.
    while (firstChild)
        firstChild->DestroyNow(game);
    objects.DestroyAll();
    DeleteDestroyedObjects(game);
    ReleaseLuaUserdata(game);

    if (parent != nullptr)
    {
        std::unique_ptr<Space>* link = &parent->firstChild;
        while (link->get() != this)
            link = &(*link)->nextSibling;
        std::unique_ptr<Space> self = std::move(*link);
        *link = std::move(self->nextSibling);
        // `self` frees this space here.
        return;
    }
    Debug::LogMessage("Space", Debug::Level::Debug, "Deleting top space");
}

void Space::RequestReloadRecursive()
{
    for (Space* child = firstChild.get(); child != nullptr; child = child->nextSibling.get())
        child->RequestReloadRecursive();
    loadRequested = true;
}

bool Space::IsLoadPending() const
{
    if (loadRequested)
        return true;
    for (const Space* child = firstChild.get(); child != nullptr; child = child->nextSibling.get())
    {
        if (child->IsLoadPending())
            return true;
    }
    return false;
}

void Space::LoadPendingLevels(Core::Game& game)
{
    for (Space* child = firstChild.get(); child != nullptr; child = child->nextSibling.get())
        child->LoadPendingLevels(game);
    if (loadRequested && !LoadLevel(game))
        Debug::GetLogger().Log("Space", Debug::Level::Error, "Failed to load level: " + levelPath);
}

void Space::CollectPostOrder(std::vector<Space*>& out)
{
    for (Space* child = firstChild.get(); child != nullptr; child = child->nextSibling.get())
        child->CollectPostOrder(out);
    out.push_back(this);
}

std::vector<Space*> Space::GetSpacesByPriority()
{
    std::vector<Space*> spaces;
    CollectPostOrder(spaces);
    if (!spaces.empty())
    {
        std::stable_sort(spaces.begin(), spaces.end(),
                         [](const Space* a, const Space* b) { return a->priority > b->priority; });
    }
    return spaces;
}

int32_t Space::DeleteDestroyedObjects(Core::Game& game)
{
    Debug::ProfileScope scope("Delete Destroyed Objects");
    int32_t deleted = objects.DeleteDestroyed(game);
    // Every call, so that a component removed from a living object goes at the end of its frame.
    for (Core::System* system : game.systems)
        system->OnObjectsDestroyed(game, *this);
    for (Components::IComponentFactory* store : storeTable)
        deleted += static_cast<int32_t>(store->DeleteDestroyed());
    return deleted;
}

int32_t Space::DeleteDestroyedObjectsRecursive(Core::Game& game)
{
    int32_t deleted = 0;
    for (Space* child = firstChild.get(); child != nullptr; child = child->nextSibling.get())
        deleted += child->DeleteDestroyedObjectsRecursive(game);
    return deleted + DeleteDestroyedObjects(game);
}

void Space::DebugDrawTransforms(Core::Game& game)
{
    for (Space* child = firstChild.get(); child != nullptr; child = child->nextSibling.get())
        child->DebugDrawTransforms(game);
    std::vector<Graphics::DebugLine>& lines = game.graphics.debugLines;
    for (const Components::TransformComponent& transform : transforms)
    {
        vec2 p;
        transform.GetWorldPosition(p.x, p.y);
        float r = transform.GetWorldRotation();
        float hx = transform.scale[0] / 2.0f;
        float hy = transform.scale[1] / 2.0f;
        lines.push_back({p, p + vec2{hx * std::cos(r), hx * std::sin(r)}, {1.0f, 0.0f, 0.0f, 1.0f}});
        lines.push_back({p, p + vec2{-hy * std::sin(r), hy * std::cos(r)}, {0.0f, 1.0f, 0.0f, 1.0f}});
    }
}
