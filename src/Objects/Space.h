#pragma once

#include "Components/AudioComponent.h"
#include "Components/ColliderComponent.h"
#include "Components/ComponentFactory.h"
#include "Components/ComponentType.h"
#include "Components/Graphics/ParticleComponent.h"
#include "Components/Graphics/SpriteComponent.h"
#include "Components/Graphics/SquareComponent.h"
#include "Components/Graphics/TextSpriteComponent.h"
#include "Components/IComponentFactory.h"
#include "Components/RigidBodyComponent.h"
#include "Components/ScriptComponent.h"
#include "Components/TransformComponent.h"
#include "Objects/GameObjectFactory.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Core
{
class Game;
}

struct lua_State;

// One level's container and a node of the space tree: its game objects, the nine component stores,
// its clock and its update priority. The children form a singly linked list from the newest child
// to the oldest; each link owns what it points to.
class Space
{
public:
    Space();
    ~Space();
    Space(const Space&) = delete;
    Space& operator=(const Space&) = delete;

    // This space's identity: unique over the whole run, never reused by a later space.
    uint64_t GetId() const { return id; }
    // Whether the space at this address is still the one with this identity. Does not touch *space.
    static bool IsAlive(const Space* space, uint64_t spaceId)
    {
        // The identity's low 32 bits index the table of live spaces.
        uint32_t entry = static_cast<uint32_t>(spaceId);
        return space != nullptr && entry < liveSpaces.size() && liveSpaces[entry].id == spaceId &&
               liveSpaces[entry].space == space;
    }

    GameObjectFactory& GetObjectFactory() { return objects; }
    // Pushes the space's script userdata, made on the first push and kept in the registry under the
    // space's address.
    void PushLua(lua_State* L);
    // The space of the "Space" userdata at the index: Lua's argument error for another value,
    // "Space was NULL!" for a destroyed space.
    static Space* CheckLua(lua_State* L, int index);
    // The space of the "Space" userdata at the index; null for another value and for a destroyed space.
    static Space* TestLua(lua_State* L, int index);
    // The "Space" script type.
    static void RegisterLua(lua_State* L);
    // The store of a type from 0 to 8; any other type is fatal.
    Components::IComponentFactory& GetComponentFactory(int32_t type);
    // The store of a component record type.
    template <class T> Components::ComponentFactory<T>& GetStore()
    {
        return static_cast<Components::ComponentFactory<T>&>(*storeTable[T::kType]);
    }

    // A new child at the head of the child list.
    Space* CreateChildSpace();
    // Destroys every space of the subtree whose destroy flag is set.
    void DestroyMarkedSpaces(Core::Game& game);
    // Destroys this space and its subtree at once; the root stays, empty.
    void DestroyNow(Core::Game& game);
    // Sets the load flag on this space and every descendant.
    void RequestReloadRecursive();
    // Whether this space or a descendant waits for a level load.
    bool IsLoadPending() const;
    // Loads the pending levels of the subtree, children first.
    void LoadPendingLevels(Core::Game& game);
    // Loads levelPath into this space; false when the load failed.
    bool LoadLevel(Core::Game& game);
    // The update order of the whole tree: post-order, newest child first, stably sorted by priority.
    std::vector<Space*> GetSpacesByPriority();
    // The end-of-frame sweep of this space: queued objects, then every system is told, then the
    // stores delete their marked components. Returns the number of things deleted.
    int32_t DeleteDestroyedObjects(Core::Game& game);
    // The sweep of the subtree, children first.
    int32_t DeleteDestroyedObjectsRecursive(Core::Game& game);
    // Queues the axes of every Transform of the subtree as debug lines.
    void DebugDrawTransforms(Core::Game& game);

private:
    // Declared first so that they are released last, the stores from type 8 down to type 0.
    GameObjectFactory objects;
    Components::ComponentFactory<Components::TransformComponent> transforms;
    Components::ComponentFactory<Components::RigidBodyComponent> rigidBodies;
    Components::ComponentFactory<Components::Graphics::SquareComponent> squares;
    Components::ComponentFactory<Components::Graphics::SpriteComponent> sprites;
    Components::ComponentFactory<Components::Graphics::TextSpriteComponent> textSprites;
    Components::ComponentFactory<Components::Graphics::ParticleComponent> particles;
    Components::ComponentFactory<Components::AudioComponent> audios;
    Components::ComponentFactory<Components::ColliderComponent> colliders;
    Components::ComponentFactory<Components::ScriptComponent> scripts;
    std::array<Components::IComponentFactory*, Components::kComponentTypeCount> storeTable;

public:
    Space* parent = nullptr;
    std::unique_ptr<Space> firstChild;
    std::unique_ptr<Space> nextSibling;
    std::string levelPath;
    double time = 0.0; // seconds
    double dt = 0.0;   // the frame time times timeScale, seconds
    double timeScale = 1.0;
    int32_t priority = 0; // highest first
    bool loadRequested = false;
    bool destroyRequested = false;
    bool paused = false;

private:
    void CollectPostOrder(std::vector<Space*>& out);
    // Destroys this space, which has no children left.
    void DestroyAlone(Core::Game& game);
    // The axes of this space's own Transforms.
    void DrawOwnTransforms(Core::Game& game);
    // Clears the script userdata cached for this space, so kept references see a null space.
    void ReleaseLuaUserdata(Core::Game& game);

    uint64_t id;

    // The spaces alive now, one entry each (a free entry has id 0): an identity carries its entry's index
    // in the low 32 bits and a serial number in the high 32. Loop thread only, like the tree.
    struct LiveSpace
    {
        const Space* space;
        uint64_t id;
    };
    static inline std::vector<LiveSpace> liveSpaces;
    static inline std::vector<uint32_t> freeLiveEntries;
    static uint64_t Register(const Space* space);
};
