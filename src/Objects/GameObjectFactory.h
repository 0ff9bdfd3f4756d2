#pragma once

#include "Objects/GameObject.h"
#include "Objects/GameObjectHandle.h"
#include "Objects/Handle.h"
#include "Objects/Slotmap.h"

#include <cstdint>
#include <vector>

namespace Core
{
class Game;
}

// The game objects of one space. Objects are deleted only by DeleteDestroyed, at the frame's sweep.
class GameObjectFactory
{
public:
    explicit GameObjectFactory(Space* owningSpace) : space(owningSpace) {}
    GameObjectFactory(const GameObjectFactory&) = delete;
    GameObjectFactory& operator=(const GameObjectFactory&) = delete;

    // Stores a new object named "Object <handle>". May move every object of the space.
    GameObjectHandle Create();
    // The object, or null when the handle does not resolve; fatal for another space's handle.
    GameObject* Get(const GameObjectHandle& handle);
    // Queues a marked object for deletion.
    void Destroy(GameObject& object);
    // Destroys every object of the space.
    void DestroyAll();
    // Deletes the queued objects (their components are marked for the stores' sweep); returns how many.
    int32_t DeleteDestroyed(Core::Game& game);

    uint32_t Count() const { return objects.Count(); }
    // The objects in dense order, marked ones included.
    Slotmap<GameObject>& Objects() { return objects; }
    const std::vector<Handle>& DestroyList() const { return destroyList; }

private:
    Slotmap<GameObject> objects;
    std::vector<Handle> destroyList;
    Space* space;
};
