// The "Transform" script type: placement, depth, scale and the hierarchy, through component references.
#include "Components/ComponentFactory.h"
#include "Components/ComponentHandle.h"
#include "Components/ComponentScriptType.h"
#include "Components/PushComponent.h"
#include "Components/TransformComponent.h"
#include "Debug/Logger.h"
#include "Lua/StackHelpers.h"
#include "Objects/GameObject.h"
#include "Objects/Space.h"

#include "lauxlib.h"
#include "lua.h"

#include <cmath>

namespace Components
{
namespace
{
// Slightly below two pi; the remainder keeps the sign of the angle.
constexpr double kWrapDivisor = 6.28318530717958;

// An angle shorter than a full turn comes back unchanged, so -1 stays -1, while 7 becomes about
// 0.717. The reduction runs in double and is narrowed last, so a large angle loses less precision.
// Callers test for finiteness first, since the remainder of an infinite angle is NaN.
float WrapAngle(lua_Number radians)
{
    return static_cast<float>(std::fmod(static_cast<double>(radians), kWrapDivisor));
}

// The cast checks nothing, so it is only valid after CheckLua has accepted argument 1. It gives
// the space and id, which the resolved record does not carry in this form.
ComponentHandle* Reference(lua_State* L)
{
    return static_cast<ComponentHandle*>(lua_touserdata(L, 1));
}

// The low 32 bits of the Lua integer at `index`.
int32_t CheckInt32(lua_State* L, int index)
{
    // Going through the unsigned type wraps large values instead of refusing them: 4294967295
    // becomes -1 and 4294967297 becomes 1.
    return static_cast<int32_t>(static_cast<uint32_t>(luaL_checkinteger(L, index)));
}

void PushPosition(lua_State* L, float x, float y, int32_t z)
{
    lua_pushnumber(L, x);
    lua_pushnumber(L, y);
    lua_pushinteger(L, z);
}

int GetAllMembers(lua_State* L)
{
    // The count passed below must match the length of this array.
    static const char* const kMembers[] = {"Position", "Rotation", "Scale"};
    Lua::PushStringArray(L, kMembers, 3);
    return 1;
}

int GetOwner(lua_State* L)
{
    TransformComponent* transform = TransformComponent::CheckLua(L);
    transform->owner.Get().PushLua(L);
    return 1;
}

// A NaN or infinite position would touch every collider and poison the physics.
bool FinitePosition(float x, float y)
{
    return Lua::AllFinite({x, y}, "Transform position must be finite, keeping the old position");
}

// A rotation that is not finite as a 32-bit float would turn every child's world position into NaN.
bool FiniteRotation(lua_Number radians)
{
    // The test is on the narrowed value: 1e300 is finite as a Lua number but infinite as a float,
    // so it is refused even though WrapAngle could have reduced it.
    return Lua::AllFinite({static_cast<float>(radians)},
                          "Transform rotation must be finite, keeping the old rotation");
}

int SetLocalPosition(lua_State* L)
{
    TransformComponent* transform = TransformComponent::CheckLua(L);
    float x = Lua::CheckFloat(L, 2);
    float y = Lua::CheckFloat(L, 3);
    // Both coordinates are read before either is stored, and a refused pair leaves both old
    // values. The call still goes on to the depth.
    if (FinitePosition(x, y))
    {
        transform->position[0] = x;
        transform->position[1] = y;
    }
    // The position stays set when the depth is refused.
    if (lua_gettop(L) >= 4)
        transform->Z = CheckInt32(L, 4);
    return 0;
}

int GetLocalPosition(lua_State* L)
{
    TransformComponent* transform = TransformComponent::CheckLua(L);
    PushPosition(L, transform->position[0], transform->position[1], transform->Z);
    return 3;
}

int SetWorldPosition(lua_State* L)
{
    TransformComponent* transform = TransformComponent::CheckLua(L);
    float x = Lua::CheckFloat(L, 2);
    float y = Lua::CheckFloat(L, 3);
    // The point is converted to local values through the parent chain. Under a parent at (10, 0)
    // turned by a quarter turn, world (10, 5) is the offset (0, 5), which turned back is stored as
    // (5, 0).
    if (FinitePosition(x, y))
        transform->SetWorldPosition(x, y);
    // The count includes an explicit nil, so only a call with fewer than four arguments keeps the
    // old depth; a nil there reaches the integer check. The depth is stored as given, with no
    // conversion through the parent.
    if (lua_gettop(L) >= 4)
        transform->Z = CheckInt32(L, 4);
    return 0;
}

int GetWorldPosition(lua_State* L)
{
    TransformComponent* transform = TransformComponent::CheckLua(L);
    float x = 0.0f, y = 0.0f;
    transform->GetWorldPosition(x, y);
    PushPosition(L, x, y, transform->Z);
    return 3;
}

int SetZ(lua_State* L)
{
    TransformComponent* transform = TransformComponent::CheckLua(L);
    transform->Z = CheckInt32(L, 2);
    return 0;
}

int GetZ(lua_State* L)
{
    lua_pushinteger(L, TransformComponent::CheckLua(L)->Z);
    return 1;
}

int SetLocalRotation(lua_State* L)
{
    TransformComponent* transform = TransformComponent::CheckLua(L);
    lua_Number radians = luaL_checknumber(L, 2);
    if (FiniteRotation(radians))
        transform->rotation = WrapAngle(radians);
    return 0;
}

int GetLocalRotation(lua_State* L)
{
    lua_pushnumber(L, TransformComponent::CheckLua(L)->rotation);
    return 1;
}

int SetWorldRotation(lua_State* L)
{
    TransformComponent* transform = TransformComponent::CheckLua(L);
    lua_Number radians = luaL_checknumber(L, 2);
    // The world angle is wrapped before the parent's rotation is subtracted, so the stored local
    // rotation can exceed a full turn: world 6 under a parent at -6 stores 12.
    if (FiniteRotation(radians))
        transform->SetWorldRotation(WrapAngle(radians));
    return 0;
}

int GetWorldRotation(lua_State* L)
{
    lua_pushnumber(L, TransformComponent::CheckLua(L)->GetWorldRotation());
    return 1;
}

int SetScale(lua_State* L)
{
    TransformComponent* transform = TransformComponent::CheckLua(L);
    float x = Lua::CheckFloat(L, 2);
    // Both factors are read before either is stored. Only finiteness is tested, so zero and
    // negative factors pass.
    float y = Lua::CheckFloat(L, 3);
    // The scale sizes colliders: an infinite one would reach across the whole space.
    if (Lua::AllFinite({x, y}, "Transform scale must be finite, keeping the old scale"))
    {
        transform->scale[0] = x;
        transform->scale[1] = y;
    }
    return 0;
}

int GetScale(lua_State* L)
{
    TransformComponent* transform = TransformComponent::CheckLua(L);
    lua_pushnumber(L, transform->scale[0]);
    lua_pushnumber(L, transform->scale[1]);
    return 2;
}

int GetParent(lua_State* L)
{
    TransformComponent* transform = TransformComponent::CheckLua(L);
    // A parent that is gone counts as none, as everywhere else in the hierarchy.
    if (transform->FindParent() == nullptr)
    {
        lua_pushnil(L);
        return 1;
    }
    // A parent handle belongs to the same store as the child, so the child's own space is the
    // right one to pair with it.
    Lua::PushComponent(L, Reference(L)->space, Transform, transform->parent);
    return 1;
}

int ClearParent(lua_State* L)
{
    TransformComponent* transform = TransformComponent::CheckLua(L);
    // Without the argument the world placement is kept. A child at local (2, 3) under an unrotated
    // parent at (10, 0) ends at (12, 3), or stays at (2, 3) when the argument is true.
    transform->ClearParent(Lua::OptBoolean(L, 2, false));
    return 0;
}

// Returns direct children only, as an array from 1 in list order: after linking A and then B it is
// {B, A}. A Transform with no children gives an empty table.
int GetChildren(lua_State* L)
{
    TransformComponent* transform = TransformComponent::CheckLua(L);
    Space* space = Reference(L)->space;
    ComponentFactory<TransformComponent>& store = space->GetStore<TransformComponent>();
    lua_newtable(L);
    lua_Integer index = 1;
    for (Handle child = transform->firstChild; !child.IsNull();)
    {
        const TransformComponent* record = store.Get(child);
        if (record == nullptr)
            Debug::FatalError("Transform", "Transform component has a NULL child");
        Lua::PushComponent(L, space, Transform, child);
        // The store pops the reference, which leaves the table on top again for the next child.
        lua_rawseti(L, -2, index++);
        child = record->nextSibling;
    }
    return 1;
}

// Compares the two references without looking up either record in a store here. Lua itself treats
// a userdata as equal to itself, so the metamethod is only consulted for two different ones.
int Equal(lua_State* L)
{
    ComponentHandle* a = Lua::CheckComponentReference(L, 1, Transform);
    ComponentHandle* b = Lua::CheckComponentReference(L, 2, Transform);
    lua_pushboolean(L, Lua::SameComponent(*a, *b));
    return 1;
}

// The names without Local or World are aliases of the local versions, so both entries of a pair
// must change together. The null pair marks the end of the list.
const luaL_Reg kTransformMethods[] = {
    {"GetAllMembers", GetAllMembers},
    {"GetOwner", GetOwner},
    {"SetLocalPosition", SetLocalPosition},
    {"GetLocalPosition", GetLocalPosition},
    {"SetPosition", SetLocalPosition},
    {"GetPosition", GetLocalPosition},
    {"SetWorldPosition", SetWorldPosition},
    {"GetWorldPosition", GetWorldPosition},
    {"SetZ", SetZ},
    {"GetZ", GetZ},
    {"SetLocalRotation", SetLocalRotation},
    {"GetLocalRotation", GetLocalRotation},
    {"SetRotation", SetLocalRotation},
    {"GetRotation", GetLocalRotation},
    {"SetWorldRotation", SetWorldRotation},
    {"GetWorldRotation", GetWorldRotation},
    {"SetScale", SetScale},
    {"GetScale", GetScale},
    {"GetParent", GetParent},
    {"SetParent", TransformComponent::SetParentLua},
    {"ClearParent", ClearParent},
    {"GetChildren", GetChildren},
    {"__eq", Equal},
    {nullptr, nullptr},
};
} // namespace

void TransformComponent::RegisterLua(lua_State* L)
{
    Lua::RegisterComponentType(L, "Transform", kTransformMethods);
}

TransformComponent* TransformComponent::CheckLua(lua_State* L)
{
    return Lua::CheckComponent<TransformComponent>(L, "Transform handle has no space",
                                                   "Transform component is null");
}

// Turns argument 2 into a Transform handle, then screens it, so that conditions which are fatal in
// IsDescendant and SetParent reach the script as Lua errors instead. Those errors do not return,
// so code after a failed check does not run.
int TransformComponent::SetParentLua(lua_State* L)
{
    TransformComponent* transform = CheckLua(L);
    ComponentHandle* self = Reference(L);
    bool keepLocal = Lua::OptBoolean(L, 3, false);
    ComponentFactory<TransformComponent>& store = self->space->GetStore<TransformComponent>();

    Handle newParent;
    if (ComponentHandle* other = Lua::TestComponentHandle(L, 2, Transform))
    {
        // The id must match as well as the pointer: an equal address alone is not enough.
        if (other->space != self->space || other->spaceId != self->spaceId)
            luaL_argerror(L, 2, "Parent transform must have same space");
        // IsDescendant below treats a starting handle that does not resolve as fatal, so a stale
        // reference has to stop here.
        if (store.Get(other->handle) == nullptr)
            luaL_error(L, "Transform component is null");
        newParent = other->handle;
    }
    else if (GameObject::TestLua(L, 2) != nullptr)
    {
        GameObjectHandle object = GameObject::CheckLua(L, 2);
        if (object.space != self->space)
            luaL_argerror(L, 2, "Parent GameObject transform must have same space");
        newParent = object.Get().GetTransform();
        // Covers both an object without a Transform and one whose handle no longer resolves.
        if (newParent.IsNull() || store.Get(newParent) == nullptr)
            luaL_argerror(L, 2, "Parent GameObject does not have a transform");
    }
    else if (lua_isnoneornil(L, 2))
    {
        // Nil or a missing argument detaches, with keepLocal still taken from argument 3.
        transform->ClearParent(keepLocal);
        return 0;
    }
    else
    {
        luaL_argerror(L, 2, "Transform, GameObject, or nil expected");
    }

    // SetParent detaches before it makes the same test, and there a hit is fatal. Testing first
    // leaves the hierarchy untouched: with B under A, A:SetParent(B) walks from B up to A and
    // raises the error. A Transform counts as its own descendant, so it cannot become its own
    // parent either.
    if (transform->IsDescendant(newParent))
        luaL_argerror(L, 2, "Cannot set a transform's parent to a descendant");
    transform->SetParent(newParent, keepLocal);
    return 0;
}
} // namespace Components
