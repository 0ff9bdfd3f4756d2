#include "Components/TransformComponent.h"

#include "Components/ComponentFactory.h"
#include "Debug/Logger.h"
#include "Objects/GameObject.h"
#include "Objects/Space.h"

#include <cmath>
#include <vector>

namespace Components
{
namespace
{
// R(a)(x, y), in single precision.
void Rotate(float radians, float& x, float& y)
{
    float c = std::cos(radians);
    float s = std::sin(radians);
    float rx = x * c - y * s;
    float ry = x * s + y * c;
    x = rx;
    y = ry;
}

// Reused by the chain walks so that deep chains cost no allocation per call.
std::vector<const TransformComponent*>& ChainScratch()
{
    static thread_local std::vector<const TransformComponent*> chain;
    return chain;
}

// `from` and every Transform above it, bottom first.
void PushAncestors(const TransformComponent* from, std::vector<const TransformComponent*>& chain)
{
    for (; from != nullptr; from = from->FindParent())
        chain.push_back(from);
}

// The world placement of `level` from that of its parent (px, py, pr), in place.
void Descend(const TransformComponent& level, float& px, float& py, float& pr)
{
    float lx = level.position[0], ly = level.position[1];
    Rotate(pr, lx, ly);
    px = px + lx;
    py = py + ly;
    pr = level.rotation + pr;
}
} // namespace

TransformComponent& TransformComponent::GetParent() const
{
    if (owner.space == nullptr)
        Debug::FatalError("Transform", "Transform has no space");
    TransformComponent* found = owner.space->GetStore<TransformComponent>().Get(parent);
    if (found == nullptr)
        Debug::FatalError("Transform", "Transform component has no parent");
    return *found;
}

TransformComponent* TransformComponent::FindParent() const
{
    // This just reads: a handle that no longer resolves stays in `parent` until ClearParent resets
    // it.
    if (parent.IsNull() || owner.space == nullptr)
        return nullptr;
    return owner.space->GetStore<TransformComponent>().Get(parent);
}

void TransformComponent::WorldPlacement(float& x, float& y, float& radians) const
{
    const TransformComponent* up = FindParent();
    if (up == nullptr)
    {
        x = position[0];
        y = position[1];
        radians = rotation;
        return;
    }
    // From the top of the chain down, each level turned by the world rotation of the one above it.
    std::vector<const TransformComponent*>& chain = ChainScratch();
    size_t base = chain.size();
    PushAncestors(up, chain);
    const TransformComponent* top = chain.back();
    float px = top->position[0], py = top->position[1], pr = top->rotation;
    for (size_t i = chain.size() - 1; i > base; --i)
        Descend(*chain[i - 1], px, py, pr);
    chain.resize(base);
    Descend(*this, px, py, pr);
    x = px;
    y = py;
    radians = pr;
}

void TransformComponent::GetWorldPosition(float& x, float& y) const
{
    float radians = 0.0f;
    WorldPlacement(x, y, radians);
}

float TransformComponent::GetWorldRotation() const
{
    const TransformComponent* up = FindParent();
    if (up == nullptr)
        return rotation;
    // Summed from the top down: each level adds its own rotation to the sum of those above it.
    std::vector<const TransformComponent*>& chain = ChainScratch();
    size_t base = chain.size();
    PushAncestors(up, chain);
    float sum = chain.back()->rotation;
    for (size_t i = chain.size() - 1; i > base; --i)
        sum = chain[i - 1]->rotation + sum;
    chain.resize(base);
    return rotation + sum;
}

// Undoes WorldPlacement in reverse order, first the shift and then the turn. For a parent at (10,
// 0) with a quarter turn, world (10, 2) becomes (0, 2) and then local (2, 0).
void TransformComponent::SetWorldPosition(float x, float y)
{
    const TransformComponent* up = FindParent();
    if (up == nullptr)
    {
        position[0] = x;
        position[1] = y;
        return;
    }
    float px = 0.0f, py = 0.0f, pr = 0.0f;
    up->WorldPlacement(px, py, pr);
    float lx = x - px, ly = y - py;
    Rotate(-pr, lx, ly);
    position[0] = lx;
    position[1] = ly;
}

void TransformComponent::SetWorldRotation(float radians)
{
    const TransformComponent* up = FindParent();
    // For a world angle of 3 under a parent at 1, the local rotation becomes 2. The difference is
    // not wrapped.
    rotation = up == nullptr ? radians : radians - up->GetWorldRotation();
}

// The Transform's own firstChild is left alone, so its children move along with it.
void TransformComponent::ClearParent(bool keepLocal)
{
    if (!parent.IsNull())
    {
        Space* space = owner.space;
        if (space == nullptr)
            Debug::FatalError("Component", "Transform component has no space");
        ComponentFactory<TransformComponent>& store = space->GetStore<TransformComponent>();
        TransformComponent* parentTransform = store.Get(parent);
        if (parentTransform == nullptr)
        {
            // The parent was swept: its child list is gone, and with it the sibling links.
            parent = Handle();
            // keepLocal makes no difference in this case: without a parent that resolves, the
            // local values already are the world placement.
            nextSibling = Handle();
            return;
        }
        if (!keepLocal)
        {
            // This has to happen while `parent` is still set, because WorldPlacement climbs
            // through it.
            float x = 0.0f, y = 0.0f, radians = 0.0f;
            WorldPlacement(x, y, radians);
            position[0] = x;
            position[1] = y;
            rotation = radians;
        }
        // The link being examined: first the parent's head, later some child's next-sibling link. The
        // records are compared, not the owner's Transform handle, which a removed Transform no longer is.
        Handle* link = &parentTransform->firstChild;
        while (!link->IsNull())
        {
            TransformComponent* sibling = store.Get(*link);
            if (sibling == nullptr)
                Debug::FatalError("Transform", "Transform has NULL sibling");
            // Writing through `link` covers the head and the middle of the list alike. In C, B, A,
            // removing B finds `link` on C's nextSibling, which then names A.
            if (sibling == this)
            {
                *link = nextSibling;
                nextSibling = Handle();
                break;
            }
            link = &sibling->nextSibling;
        }
        parent = Handle();
    }
    // A link left over means that there was no parent to begin with, or that the parent's list did
    // not contain this Transform.
    if (!nextSibling.IsNull())
        Debug::LogError("Transform", "Transform still has siblings after clearing parent");
}

void TransformComponent::SetParent(Handle newParent, bool keepLocal)
{
    // With keepLocal false, position and rotation hold world values after this call, which the
    // conversion further down relies on.
    ClearParent(keepLocal);
    // A removed Transform is deleted at the sweep: linked in, it would leave a dangling child link.
    if (newParent.IsNull() || destroyed)
        return;
    parent = newParent;
    // The walk stops on reaching this record, before following the `parent` just set, so it ends
    // even when the new parent is a descendant. SetParentLua makes the same test earlier to raise
    // a Lua error instead.
    if (IsDescendant(newParent))
        Debug::FatalError("Transform", "Tried to set a transform component's parent to a descendant");
    if (!keepLocal)
    {
        // Turns the baked world values into local ones under the new parent. Both setters read
        // just the parent's placement, so neither depends on the other's result.
        SetWorldRotation(rotation);
        SetWorldPosition(position[0], position[1]);
    }
    // IsDescendant resolved the new parent; a Transform that is not removed is its owner's.
    TransformComponent& up = *owner.space->GetStore<TransformComponent>().Get(newParent);
    // The new child goes to the head: B, A becomes C, B, A. The old head has to be saved in
    // nextSibling before firstChild is overwritten, or the rest of the list would be lost.
    nextSibling = up.firstChild;
    up.firstChild = owner.Get().GetTransform();
}

// Climbs from `h` instead of searching the children, so the cost is the depth of `h`. The null
// handle gives false, while a handle that does not resolve is fatal, so callers check it first.
bool TransformComponent::IsDescendant(Handle h) const
{
    const ComponentFactory<TransformComponent>& store = owner.space->GetStore<TransformComponent>();
    bool first = true;
    while (!h.IsNull())
    {
        const TransformComponent* link = store.Get(h);
        if (link == nullptr)
        {
            // Above the handle asked about, a parent that no longer resolves ends the chain.
            if (!first)
                return false;
            Debug::FatalError("Transform", "Transform has a NULL parent object");
        }
        if (link == this)
            return true;
        first = false;
        h = link->parent;
    }
    return false;
}
} // namespace Components
