// The "GameObject" script type: one userdata per object, cached in the registry.
#include "Components/ComponentFactory.h"
#include "Components/PushComponent.h"
#include "Components/TransformComponent.h"
#include "Debug/Logger.h"
#include "Lua/StackHelpers.h"
#include "Lua/UserdataBlock.h"
#include "Objects/GameObject.h"
#include "Objects/Space.h"

#include "lauxlib.h"
#include "lua.h"

#include <cstring>
#include <new>
#include <string>

namespace
{
using Components::TransformComponent;

// The block of an object's userdata.
struct GameObjectUserdata
{
    GameObjectHandle handle;
    // PushLua names only the handle in its initializer, so this default is what writes the tag
    // into the block.
    uint32_t tag = kTag;

    static constexpr uint32_t kTag = 0x51474f42;
};

// Dereferences the space untested, so the handle has to come from CheckLua or have passed IsValid.
Components::ComponentFactory<TransformComponent>& Transforms(const GameObjectHandle& handle)
{
    return handle.space->GetStore<TransformComponent>();
}

// The type that argument 2 names; a name that names none is the error `format` with the name.
Components::ComponentType CheckType(lua_State* L, const char* format)
{
    Components::ComponentType type = GameObject::ComponentTypeFromLua(L);
    // luaL_error does not return, so callers get a real type. ComponentTypeFromLua has already put
    // argument 2 through luaL_checkstring, so lua_tostring cannot give null here.
    if (type == Components::None)
        luaL_error(L, format, lua_tostring(L, 2));
    return type;
}

// The owner of the parent of the object's Transform, or nil.
void PushParent(lua_State* L, const GameObjectHandle& handle)
{
    TransformComponent* transform = Transforms(handle).Get(handle.Get().GetTransform());
    TransformComponent* parent = transform != nullptr ? transform->FindParent() : nullptr;
    // Owner.Get() is fatal for an object that does not resolve, so such a parent is answered with
    // nil instead.
    if (parent != nullptr && parent->owner.IsValid())
        parent->owner.Get().PushLua(L);
    else
        lua_pushnil(L);
}

int Destroy(lua_State* L)
{
    GameObject& object = GameObject::CheckLua(L, 1).Get();
    // Destroying only marks and queues: the object stays where it is.
    object.DestroyAllChildren();
    // The children are marked by now, so this walk skips them and queues just the object. On an
    // object that was already marked it returns at once.
    object.Destroy();
    return 0;
}

int DestroyAllChildren(lua_State* L)
{
    GameObject::CheckLua(L, 1).Get().DestroyAllChildren();
    return 0;
}

int HasComponent(lua_State* L)
{
    GameObjectHandle handle = GameObject::CheckLua(L, 1);
    Components::ComponentType type = CheckType(L, "Tried to check a non-existant component %s");
    lua_pushboolean(L, handle.Get().HasComponent(type));
    return 1;
}

int GetComponent(lua_State* L)
{
    GameObjectHandle handle = GameObject::CheckLua(L, 1);
    Components::ComponentType type = CheckType(L, "Tried to get a non-existant component %s");
    // An absent component is no error here: its null handle is passed on to PushComponent, whereas
    // GetAllComponents leaves such types out.
    Lua::PushComponent(L, handle.space, type, handle.Get().GetComponent(type));
    return 1;
}

int GetAllComponents(lua_State* L)
{
    GameObjectHandle handle = GameObject::CheckLua(L, 1);
    luaL_checkstack(L, 2, nullptr);
    lua_createtable(L, 0, Components::kComponentTypeCount);
    for (int32_t type = 0; type < Components::kComponentTypeCount; ++type)
    {
        Handle component = handle.Get().GetComponent(type);
        if (component.IsNull())
            continue;
        Lua::PushComponent(L, handle.space, static_cast<Components::ComponentType>(type), component);
        // lua_setfield pops the component, which leaves the table on top for the next type.
        lua_setfield(L, -2, Components::ComponentTypeName(type));
    }
    return 1;
}

int AddComponent(lua_State* L)
{
    GameObjectHandle handle = GameObject::CheckLua(L, 1);
    Components::ComponentType type = CheckType(L, "Tried to add a non-existant component %s");
    // Stricter than GameObject::AddComponent, which would log a warning and return the existing
    // component.
    if (handle.Get().HasComponent(type))
        return luaL_error(L, "Object already has component %s!", lua_tostring(L, 2));
    // Adding fills component stores only; the object is resolved again for the result.
    Handle component = handle.Get().AddComponent(type);
    Lua::PushComponent(L, handle.space, type, component);
    return 1;
}

int RemoveComponent(lua_State* L)
{
    GameObjectHandle handle = GameObject::CheckLua(L, 1);
    Components::ComponentType type = CheckType(L, "Tried to remove a non-existant component %s");
    // GameObject::RemoveComponent would only log a warning; a script gets an error it can catch.
    if (!handle.Get().HasComponent(type))
        return luaL_error(L, "Object does not have component %s!", lua_tostring(L, 2));
    handle.Get().RemoveComponent(type);
    return 0;
}

int GetParent(lua_State* L)
{
    PushParent(L, GameObject::CheckLua(L, 1));
    return 1;
}

int SetParent(lua_State* L)
{
    // Read first, because the lua_settop below drops argument 3.
    bool keepLocal = Lua::OptBoolean(L, 3, false);
    GameObjectHandle handle = GameObject::CheckLua(L, 1);
    // Added before the parent is examined, so it stays when the call then fails.
    Handle transform = handle.Get().GetTransform();
    if (transform.IsNull())
        transform = handle.Get().AddComponent(Components::Transform);
    // Transform:SetParent with the object's Transform, the same parent argument and keepLocal.
    lua_settop(L, 2);
    // The stack goes from (object, parent) to (object, parent, transform), then (transform,
    // parent) after lua_replace, and the boolean makes it (transform, parent, keepLocal).
    // SetParentLua is called as a plain C++ function, so it reads this same stack and its result
    // count is passed on. A missing parent argument arrives as nil, since lua_settop fills the
    // slot.
    Lua::PushComponent(L, handle.space, Components::Transform, transform);
    lua_replace(L, 1);
    lua_pushboolean(L, keepLocal);
    return TransformComponent::SetParentLua(L);
}

int ClearParent(lua_State* L)
{
    GameObjectHandle handle = GameObject::CheckLua(L, 1);
    bool keepLocal = Lua::OptBoolean(L, 2, false);
    // Without a Transform that resolves there is no parent to clear, and the call quietly does
    // nothing.
    if (TransformComponent* transform = Transforms(handle).Get(handle.Get().GetTransform()))
        transform->ClearParent(keepLocal);
    return 0;
}

int GetChildren(lua_State* L)
{
    GameObjectHandle handle = GameObject::CheckLua(L, 1);
    luaL_checkstack(L, 2, nullptr);
    lua_newtable(L);
    Handle own = handle.Get().GetTransform();
    // The new table is already on the stack, so an object without a Transform yields an empty
    // table, not nil, and scripts can loop over the result untested.
    if (own.IsNull())
        return 1;
    Components::ComponentFactory<TransformComponent>& store = Transforms(handle);
    const TransformComponent* transform = store.Get(own);
    if (transform == nullptr)
    {
        Debug::LogMessage("Transform", Debug::Level::Warning, "GameObject had a nil transform");
        return 1;
    }
    // Lua sequences start at 1, so three children land at 1, 2 and 3 in the order of the child
    // list.
    lua_Integer index = 1;
    for (Handle child = transform->firstChild; !child.IsNull();)
    {
        const TransformComponent* record = store.Get(child);
        if (record == nullptr)
        {
            Debug::LogMessage("Transform", Debug::Level::Warning, "Transform component has a NULL child");
            // The link to the next sibling is lost with the record, so the children gathered so
            // far are returned.
            break;
        }
        record->owner.Get().PushLua(L);
        lua_rawseti(L, -2, index++);
        child = record->nextSibling;
    }
    return 1;
}

// Declared ahead because the method table names these functions while Index itself searches that
// table.
int Index(lua_State* L);
int NewIndex(lua_State* L);
int ToString(lua_State* L);

const luaL_Reg kGameObjectMethods[] = {
    {"Destroy", Destroy},
    {"DestroyAllChildren", DestroyAllChildren},
    {"HasComponent", HasComponent},
    {"GetComponent", GetComponent},
    {"GetAllComponents", GetAllComponents},
    {"AddComponent", AddComponent},
    {"RemoveComponent", RemoveComponent},
    {"GetParent", GetParent},
    {"SetParent", SetParent},
    {"ClearParent", ClearParent},
    {"GetChildren", GetChildren},
    {"__index", Index},
    {"__newindex", NewIndex},
    {"__tostring", ToString},
    {nullptr, nullptr},
};

// The child of that name, pushed; false when there is none.
bool PushChildNamed(lua_State* L, const GameObjectHandle& handle, const char* key)
{
    Components::ComponentFactory<TransformComponent>& store = Transforms(handle);
    const TransformComponent* transform = store.Get(handle.Get().GetTransform());
    if (transform == nullptr)
        return false;
    for (Handle child = transform->firstChild; !child.IsNull();)
    {
        const TransformComponent* record = store.Get(child);
        if (record == nullptr)
        {
            Debug::LogMessage("Transform", Debug::Level::Warning, "Transform component has a NULL child");
            return false;
        }
        // A child whose owner no longer resolves is passed over and the search goes on with its
        // sibling.
        if (record->owner.IsValid())
        {
            GameObject& owner = record->owner.Get();
            // The first match in list order wins when children share a name. The key is compared
            // as a C string, so a name containing a zero byte never matches.
            if (owner.name == key)
            {
                owner.PushLua(L);
                return true;
            }
        }
        child = record->nextSibling;
    }
    return false;
}

int Index(lua_State* L)
{
    // Numbers are accepted and converted, so object[1] looks for a child named "1"; a key of
    // another type is an argument error.
    const char* key = luaL_checkstring(L, 2);
    // Methods are found without testing the object, so that they raise the object's error themselves.
    for (const luaL_Reg* method = kGameObjectMethods; method->name != nullptr; ++method)
    {
        if (std::strcmp(key, method->name) == 0)
        {
            lua_pushcfunction(L, method->func);
            return 1;
        }
    }
    // From here the object has to be valid. The order of the tests settles clashes: Name, Parent,
    // component type names, then children, so a child called "Parent" is reached through
    // GetChildren and not by key.
    GameObjectHandle handle = GameObject::CheckLua(L, 1);
    if (std::strcmp(key, "Name") == 0)
    {
        const std::string& name = handle.Get().name;
        // Lua copies the bytes, so the string stays good if the object is later renamed or moved;
        // passing the size keeps embedded zeros.
        lua_pushlstring(L, name.data(), name.size());
        return 1;
    }
    if (std::strcmp(key, "Parent") == 0)
    {
        PushParent(L, handle);
        return 1;
    }
    for (int32_t type = 0; type < Components::kComponentTypeCount; ++type)
    {
        // A type name is answered even when the object lacks that component: the null handle is
        // passed on and the children are not searched.
        if (std::strcmp(key, Components::ComponentTypeName(type)) == 0)
        {
            Lua::PushComponent(L, handle.space, static_cast<Components::ComponentType>(type),
                               handle.Get().GetComponent(type));
            return 1;
        }
    }
    if (PushChildNamed(L, handle, key))
        return 1;
    // Raised through lua_error, the message stays exactly as built; luaL_error would put the
    // script position in front of it when one is known. lua_error never returns, and the return
    // statement only satisfies the signature.
    lua_pushfstring(L, "GameObject has no member or child called %s", key);
    return lua_error(L);
}

int NewIndex(lua_State* L)
{
    GameObjectHandle handle = GameObject::CheckLua(L, 1);
    const char* key = luaL_checkstring(L, 2);
    GameObject& object = handle.Get();
    // Name is the one writable key; assigning a component, Parent or a child by key ends in this
    // error.
    if (std::strcmp(key, "Name") != 0)
        return luaL_error(L, "Tried to assign to a GameObject (%s.%s)", object.name.c_str(), key);
    size_t length = 0;
    // Raises an error for anything but a string or number before the name is touched, so a failed
    // assignment leaves the old name in place.
    const char* value = luaL_checklstring(L, 3, &length);
    object.name.assign(value, length);
    return 0;
}

int ToString(lua_State* L)
{
    const std::string& name = GameObject::CheckLua(L, 1).Get().name;
    lua_pushlstring(L, name.data(), name.size());
    return 1;
}
} // namespace

void GameObject::PushLua(lua_State* L)
{
    // One slot for the userdata and one for the copy that goes into the registry.
    luaL_checkstack(L, 2, nullptr);
    if (luaReference.Get() != 0)
    {
        lua_rawgeti(L, LUA_REGISTRYINDEX, luaReference.Get());
        // Scripts reach the registry: only this object's own userdata is taken as it.
        GameObjectHandle* found = TestLua(L, -1);
        // Returning the cached userdata gives scripts the same value on each push, so it compares
        // equal and works as a table key. The whole handle is compared, space identity included.
        if (found != nullptr && *found == self)
            return;
        lua_pop(L, 1);
    }
    // Lua owns this memory. The block names the object by handle and not by pointer, so it
    // outlives moves and even the deletion of the object; CheckLua then finds that the handle no
    // longer resolves.
    new (lua_newuserdata(L, sizeof(GameObjectUserdata))) GameObjectUserdata{self};
    luaL_setmetatable(L, "GameObject");
    // Storing the value in the registry pops one copy; the other stays on the stack as the result.
    lua_pushvalue(L, -1);
    // A slot whose content was not this object's userdata is overwritten under its old number, so
    // luaReference stays right and no second slot is taken. luaL_ref picks a new slot only on the
    // first push.
    if (luaReference.Get() != 0)
        lua_rawseti(L, LUA_REGISTRYINDEX, luaReference.Get());
    else
        luaReference.Reset(luaL_ref(L, LUA_REGISTRYINDEX));
}

void GameObject::RegisterLua(lua_State* L)
{
    luaL_checkstack(L, 2, nullptr);
    // The metatable is kept in the registry under this name, where luaL_setmetatable finds it.
    // This has to run before the first PushLua, or the userdata would get no metatable.
    luaL_newmetatable(L, "GameObject");
    luaL_setfuncs(L, kGameObjectMethods, 0);
    lua_pop(L, 1);
}

GameObjectHandle GameObject::CheckLua(lua_State* L, int index)
{
    luaL_checkstack(L, 2, nullptr);
    // The handle is copied out of the block, so callers do not depend on the userdata staying
    // reachable. SetParent relies on this when it replaces stack slot 1.
    GameObjectHandle block = Lua::CheckBlock<GameObjectUserdata>(L, index, "GameObject")->handle;
    // A userdata can outlast its object, so the handle is tested on each call. luaL_argerror does
    // not return, so callers may use Get() straight away.
    if (!block.IsValid())
        luaL_argerror(L, index, "GameObject or space is null");
    return block;
}

GameObjectHandle* GameObject::TestLua(lua_State* L, int index)
{
    GameObjectUserdata* block = Lua::TestBlock<GameObjectUserdata>(L, index, "GameObject");
    // Points into the userdata's own memory, so it holds only while that value is reachable, for
    // instance on the stack as in PushLua.
    return block != nullptr ? &block->handle : nullptr;
}

Components::ComponentType GameObject::ComponentTypeFromLua(lua_State* L)
{
    // A number is converted to a string in place and then compared with the type names; it is not
    // taken as a type index.
    const char* name = luaL_checkstring(L, 2);
    for (int32_t type = 0; type < Components::kComponentTypeCount; ++type)
    {
        if (std::strcmp(name, Components::ComponentTypeName(type)) == 0)
            return static_cast<Components::ComponentType>(type);
    }
    return Components::None;
}
