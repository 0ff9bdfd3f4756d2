/*
 * Owns one space's game objects and takes them out in two steps. An object is marked and passed to
 * Destroy, which only appends its handle to the destroy list; DeleteDestroyed later walks the
 * list, removes the components, frees the Lua reference and erases the object. Until then a marked
 * object still resolves through its handle. The list holds handles, not pointers, since Create may
 * move the stored objects.
 */
#include "Objects/GameObjectFactory.h"

#include "Core/GameServices.h"
#include "Debug/Logger.h"
#include "Objects/Space.h"

#include "lauxlib.h"
#include "lua.h"

#include <cassert>

namespace
{
constexpr const char* kCategory = "GameObjectFactory";

// Frees the registry reference of the object's script userdata.
void ReleaseLuaReference(Core::Game& game, GameObject& object)
{
    if (object.luaReference.Get() == 0)
        return;
    // Without a Lua state there is no registry left to hold the reference.
    if (lua_State* state = Core::GetLuaState(game))
        object.luaReference.Release(state);
    // Cleared with or without a Lua state, so that the object's destructor finds no reference to
    // report.
    object.luaReference.Reset();
}
} // namespace

GameObjectHandle GameObjectFactory::Create()
{
    // The handle is known only after the insert, so the object goes in blank and gets its self
    // handle and name in place.
    Handle handle = objects.Insert(GameObject());
    GameObject& object = objects.at(handle);
    object.self = GameObjectHandle(space, handle);
    object.name = "Object " + handle.ToString();
    return object.self;
}

GameObject* GameObjectFactory::Get(const GameObjectHandle& handle)
{
    if (handle.space != space || handle.spaceId != space->GetId())
        Debug::FatalError(kCategory, "Tried to index a game object with the wrong space");
    return objects.Get(handle.handle);
}

void GameObjectFactory::Destroy(GameObject& object)
{
    if (!object.destroyed)
        Debug::LogError(kCategory, "Added a living gameobject to the factory destroy list");
    if (object.self.space != space)
        Debug::FatalError(kCategory, "Tried to destroy a game object with wrong space!");
    // Only the handle is queued and the sweep looks it up again, so the argument has to be the
    // stored object itself, not one moved out of the store.
    assert(objects.Get(object.self.handle) == &object);
    destroyList.push_back(object.self.handle);
}

void GameObjectFactory::DestroyAll()
{
    // Marking never deletes, so positions and the count stay put during the pass.
    uint32_t count = objects.Count();
    for (uint32_t i = 0; i < count; ++i)
    {
        GameObject& object = objects[i];
        // Marked objects are already queued. If object 0 is the parent of object 1, the first turn
        // queues 1 and then 0, and the second turn skips 1.
        if (object.destroyed)
            continue;
        object.DestroyAllChildren();
        object.destroyed = true;
        Destroy(object);
    }
}

int32_t GameObjectFactory::DeleteDestroyed(Core::Game& game)
{
    // Starts at the full list and drops by one for each handle that no longer resolves: three
    // queued with one missing gives 2.
    int32_t deleted = static_cast<int32_t>(destroyList.size());
    // Deleting runs no script and marks nothing new, so the list cannot grow under the walk.
    [[maybe_unused]] const size_t listed = destroyList.size();
    for (Handle handle : destroyList)
    {
        GameObject* object = objects.Get(handle);
        if (object == nullptr)
        {
            Debug::LogMessage(kCategory, Debug::Level::Warning, "Tried to delete a non-existent GameObject");
            --deleted;
            continue;
        }
        if (!object->destroyed)
            Debug::LogMessage(kCategory, Debug::Level::Warning, "Deleting a living GameObject");
        for (int32_t type = 0; type < Components::kComponentTypeCount; ++type)
        {
            // Removing comes before the erase, since the destructor reports any handle still set;
            // asking first avoids the warning for an absent component.
            if (object->HasComponent(type))
                object->RemoveComponent(type);
        }
        ReleaseLuaReference(game, *object);
        objects.Erase(handle);
    }
    assert(destroyList.size() == listed);
    destroyList.clear();
    return deleted;
}
