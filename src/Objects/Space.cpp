#include "Objects/Space.h"

#include "Core/GameServices.h"
#include "Core/System.h"
#include "Debug/Logger.h"
#include "Debug/Profiler.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <string>
#include <vector>

namespace
{
uint64_t nextSerial = 1;

// Calls visit(space) for every space of the subtree in post-order, the children in list order,
// without recursion. A space's first child is read when the walk reaches the space, its next
// sibling after its visit, as a recursive walk would read them.
template <class Space_, class Visit> void WalkPostOrder(Space_* root, Visit visit)
{
    struct Frame
    {
        Space_* space;
        Space_* child; // the next child to walk
    };
    std::vector<Frame> stack{{root, root->firstChild.get()}};
    while (!stack.empty())
    {
        Frame& top = stack.back();
        if (top.child != nullptr)
        {
            Space_* child = top.child;
            stack.push_back({child, child->firstChild.get()});
            continue;
        }
        Space_* done = top.space;
        stack.pop_back();
        visit(*done);
        if (!stack.empty())
            stack.back().child = done->nextSibling.get();
    }
}
} // namespace

namespace
{
// The stores indexed by type number: one per type, each at its type's number.
template <class... T>
std::array<Components::IComponentFactory*, Components::kComponentTypeCount>
StoreTable(Components::ComponentFactory<T>&... stores)
{
    static_assert(sizeof...(T) == Components::kComponentTypeCount, "one store per component type");
    static_assert(
        []
        {
            int32_t type = 0;
            return ((T::kType == type++) && ...);
        }(),
        "stores in type order");
    return {&stores...};
}
} // namespace

uint64_t Space::Register(const Space* space)
{
    uint32_t entry = static_cast<uint32_t>(liveSpaces.size());
    if (!freeLiveEntries.empty())
    {
        entry = freeLiveEntries.back();
        freeLiveEntries.pop_back();
        assert(liveSpaces[entry].space == nullptr && liveSpaces[entry].id == 0);
    }
    else
    {
        liveSpaces.push_back(LiveSpace{nullptr, 0});
    }
    uint64_t spaceId = (nextSerial++ << 32) | entry;
    liveSpaces[entry] = LiveSpace{space, spaceId};
    assert(freeLiveEntries.size() < liveSpaces.size());
    return spaceId;
}

Space::Space()
    : objects(this), storeTable(StoreTable(transforms, rigidBodies, squares, sprites, textSprites, particles,
                                           audios, colliders, scripts)),
      id(Register(this))
{
}

Space::~Space()
{
    // From here on references into this space no longer resolve, and objects freed with it skip
    // the checks that need its stores.
    uint32_t entry = static_cast<uint32_t>(id);
    assert(entry < liveSpaces.size() && liveSpaces[entry].space == this && liveSpaces[entry].id == id);
    liveSpaces[entry] = LiveSpace{nullptr, 0};
    freeLiveEntries.push_back(entry);
    levelPath.clear();
    // Without recursion, in the order of the links: the rest of the sibling chain, then the first
    // child's subtree, each space's own members after everything it links to. A space is freed
    // with both links empty.
    std::vector<std::unique_ptr<Space>> pending;
    for (;;)
    {
        Space& top = pending.empty() ? *this : *pending.back();
        if (top.nextSibling)
            pending.push_back(std::move(top.nextSibling));
        else if (top.firstChild)
            pending.push_back(std::move(top.firstChild));
        else if (pending.empty())
            break;
        else
            pending.pop_back();
    }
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
    // The next space to look at on each level of the walk; each space's next sibling is read before
    // the space is looked at, since destroying frees it.
    std::vector<Space*> next{this};
    while (!next.empty())
    {
        Space* space = next.back();
        if (space == nullptr)
        {
            next.pop_back();
            continue;
        }
        next.back() = space == this ? nullptr : space->nextSibling.get();
        if (space->destroyRequested)
            space->DestroyNow(game);
        else
            next.push_back(space->firstChild.get());
    }
}

void Space::DestroyNow(Core::Game& game)
{
    // Without recursion: the newest child's subtree goes first, each space after its own subtree.
    for (Space* space = this;;)
    {
        while (space->firstChild)
            space = space->firstChild.get();
        Space* up = space->parent;
        bool last = space == this;
        space->DestroyAlone(game);
        if (last)
            return;
        space = up;
    }
}

void Space::DestroyAlone(Core::Game& game)
{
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
    WalkPostOrder(this, [](Space& space) { space.loadRequested = true; });
}

bool Space::IsLoadPending() const
{
    std::vector<const Space*> pending{this};
    while (!pending.empty())
    {
        const Space* space = pending.back();
        pending.pop_back();
        if (space->loadRequested)
            return true;
        for (const Space* child = space->firstChild.get(); child != nullptr; child = child->nextSibling.get())
            pending.push_back(child);
    }
    return false;
}

void Space::LoadPendingLevels(Core::Game& game)
{
    WalkPostOrder(this,
                  [&game](Space& space)
                  {
                      if (space.loadRequested && !space.LoadLevel(game))
                          Debug::GetLogger().Log("Space", Debug::Level::Error,
                                                 "Failed to load level: " + space.levelPath);
                  });
}

void Space::CollectPostOrder(std::vector<Space*>& out)
{
    WalkPostOrder(this, [&out](Space& space) { out.push_back(&space); });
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
    for (Core::System* system : Core::GetSystems(game))
        system->OnObjectsDestroyed(game, *this);
    for (Components::IComponentFactory* store : storeTable)
        deleted += static_cast<int32_t>(store->DeleteDestroyed());
    return deleted;
}

int32_t Space::DeleteDestroyedObjectsRecursive(Core::Game& game)
{
    int32_t deleted = 0;
    WalkPostOrder(this, [&](Space& space) { deleted += space.DeleteDestroyedObjects(game); });
    return deleted;
}

void Space::DebugDrawTransforms(Core::Game& game)
{
    WalkPostOrder(this, [&game](Space& space) { space.DrawOwnTransforms(game); });
}

void Space::DrawOwnTransforms(Core::Game& game)
{
    for (const Components::TransformComponent& transform : transforms)
    {
        vec2 p;
        transform.GetWorldPosition(p.x, p.y);
        float r = transform.GetWorldRotation();
        float hx = transform.scale[0] / 2.0f;
        float hy = transform.scale[1] / 2.0f;
        Core::QueueDebugLine(game, p, p + vec2{hx * std::cos(r), hx * std::sin(r)}, {1.0f, 0.0f, 0.0f, 1.0f});
        Core::QueueDebugLine(game, p, p + vec2{-hy * std::sin(r), hy * std::cos(r)},
                             {0.0f, 1.0f, 0.0f, 1.0f});
    }
}
