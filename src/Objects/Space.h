#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Core
{
class Game;
}

// One level's container and a node of the space tree. The children form a singly linked list from
// the newest child to the oldest; each link owns what it points to.
class Space
{
public:
    Space();
    ~Space();
    Space(const Space&) = delete;
    Space& operator=(const Space&) = delete;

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
    // The end-of-frame sweep of this space; returns the number of things deleted.
    int32_t DeleteDestroyedObjects(Core::Game& game);
    // The sweep of the subtree, children first.
    int32_t DeleteDestroyedObjectsRecursive(Core::Game& game);
    // Queues the axes of every Transform of the subtree as debug lines.
    void DebugDrawTransforms(Core::Game& game);

    Space* parent = nullptr;
    std::unique_ptr<Space> firstChild;
    std::unique_ptr<Space> nextSibling;
    std::string levelPath;
    double time = 0.0;      // seconds
    double dt = 0.0;        // the frame time times timeScale, seconds
    double timeScale = 1.0;
    int32_t priority = 0;   // highest first
    bool loadRequested = false;
    bool destroyRequested = false;
    bool paused = false;

private:
    void CollectPostOrder(std::vector<Space*>& out);
};
