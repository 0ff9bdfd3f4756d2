#include "Objects/ArchetypeLoader.h"

#include "Components/ComponentType.h"
#include "Components/PushComponent.h"
#include "Components/TransformComponent.h"
#include "Debug/Logger.h"
#include "FileSystem/FileSystem.h"
#include "Lua/CallDepth.h"
#include "Lua/LoadFile.h"
#include "Lua/StackHelpers.h"
#include "Objects/ChunkCache.h"
#include "Objects/GameObject.h"
#include "Objects/GameObjectFactory.h"
#include "Objects/Space.h"

#include "lauxlib.h"
#include "lua.h"

#include <string>

namespace
{
const char* const kCategory = "Space";

// A chain of files that leads on this often ends with an error, as one that leads back to itself.
constexpr int kMaxFileHops = 100;
// C calls kept in reserve below Lua's limit for the setters, the message handler and the error.
constexpr int kCCallReserve = 10;

Space* CheckSpace(lua_State* L, int index)
{
    return Space::CheckLua(L, index);
}

GameObjectHandle CheckObject(lua_State* L, int index)
{
    GameObjectHandle* object = GameObject::TestLua(L, index);
    if (object == nullptr)
    {
        // Neither call returns when it raises: this one rejects a value of another type, the next
        // one a value that has the metatable but fails TestLua. The dereference below is therefore
        // reached only with an object.
        luaL_checkudata(L, index, "GameObject");
        luaL_argerror(L, index, "GameObject expected, got another userdata");
    }
    return *object;
}

// The name of a component type other than Transform, or -1.
int32_t ComponentTypeOfKey(const std::string& key)
{
    for (int32_t type = Components::RigidBody; type < Components::kComponentTypeCount; ++type)
    {
        if (key == Components::ComponentTypeName(type))
            return type;
    }
    return -1;
}

// Restores the height noted by ApplyOverrides, pushes the message and fails.
bool Fail(lua_State* L, int top, const std::string& message)
{
    // The cut drops whatever lay above the noted height, so the message has to be a C++ string and
    // not text still owned by the stack.
    lua_settop(L, top);
    lua_pushlstring(L, message.data(), message.size());
    return false;
}

// Calls Space:CreateObject(space at 1, the value at `value`) and leaves every result on the stack;
// returns how many.
int CreateNested(lua_State* L, int value)
{
    luaL_checkstack(L, 4, nullptr);
    int base = lua_gettop(L);
    // Called through Lua rather than directly, because CreateObjects cuts its frame to two slots
    // and works at fixed indices. The call consumes the function and both arguments, so a height
    // of 3 before and 5 after means 2 objects. An error is not caught here and passes on to the
    // caller.
    lua_pushcfunction(L, SpaceCreateObject);
    lua_pushvalue(L, 1);
    lua_pushvalue(L, value);
    lua_call(L, 2, LUA_MULTRET);
    return lua_gettop(L) - base;
}

// Links every object the Children value made under the parent's Transform, keeping their local values.
void LinkChildren(lua_State* L, Space& space, const GameObjectHandle& parentObject, int first, int count)
{
    auto& transforms = space.GetStore<Components::TransformComponent>();
    Handle parentTransform = parentObject.Get().GetTransform();
    for (int i = 0; i < count; ++i)
    {
        GameObjectHandle child = CheckObject(L, first + i);
        GameObject& childObject = child.Get();
        Handle transform = childObject.GetTransform();
        if (transform.IsNull())
            transform = childObject.AddComponent(Components::Transform);
        Components::TransformComponent* component = transforms.Get(transform);
        if (component == nullptr)
            Debug::FatalError(kCategory, "Child object has a NULL transform component");
        component->SetParent(parentTransform, true);
    }
}

// Nil, an empty table: one blank object.
int CreateBlank(lua_State* L, Space& space)
{
    Debug::LogMessage(kCategory, Debug::Level::Warning,
                      "Creating a blank gameobject from CreateFromArchetype");
    GameObjectHandle object = space.GetObjectFactory().Create();
    object.Get().PushLua(L);
    return 1;
}

// An object table at 2: one object with the table applied.
int CreateFromObjectTable(lua_State* L, Space& space)
{
    GameObjectHandle object = space.GetObjectFactory().Create();
    object.Get().PushLua(L);
    if (!ApplyOverrides(L, object, 2))
    {
        // The half-built object goes, with the children it has been given.
        if (GameObject* built = space.GetObjectFactory().Get(object))
            built->Destroy();
        return lua_error(L);
    }
    lua_settop(L, 3);
    return 1;
}

// An override at 2: the objects of its base, each with the Override table applied.
int CreateFromOverride(lua_State* L)
{
    lua_geti(L, 2, 1);
    int count = CreateNested(L, 3);
    int first = 4;
    if (count == 0)
    {
        Debug::LogMessage(kCategory, Debug::Level::Warning,
                          "Applying an override archetype to no base object");
        return 0;
    }
    if (count > 1)
        Debug::LogMessage(kCategory, Debug::Level::Warning,
                          "Applying archetype override to " + std::to_string(count) + " objects");
    luaL_checkstack(L, 2, nullptr);
    int override = lua_getfield(L, 2, "Override");
    int overrideIndex = lua_gettop(L);
    for (int i = 1; i <= count; ++i)
    {
        GameObjectHandle object = CheckObject(L, first + i - 1);
        bool applied = false;
        if (override == LUA_TTABLE)
            applied = ApplyOverrides(L, object, overrideIndex);
        else
            lua_pushfstring(L, "Bad argument for Override: table expected, got %s",
                            lua_typename(L, override));
        if (!applied)
        {
            Debug::LogMessage(kCategory, Debug::Level::Error,
                              "Failed to apply override to object " + std::to_string(i) + ": " +
                                  LoaderErrorText(L, -1));
            lua_pop(L, 1);
        }
    }
    lua_settop(L, overrideIndex - 1);
    return count;
}

// A list at 2: the objects of every entry, in order.
int CreateFromList(lua_State* L)
{
    lua_Integer length = luaL_len(L, 2);
    int base = lua_gettop(L);
    for (lua_Integer i = 1; i <= length; ++i)
    {
        luaL_checkstack(L, 2, nullptr);
        lua_geti(L, 2, i);
        int entry = lua_gettop(L);
        CreateNested(L, entry);
        lua_remove(L, entry);
    }
    return lua_gettop(L) - base;
}

// Replaces a file path at 2 by the value its file returns, as long as there is a path; each file goes
// onto the chain. Returns the Lua type left at 2.
int FollowFiles(lua_State* L)
{
    for (int hops = 0;; ++hops)
    {
        int type = lua_type(L, 2);
        if (type != LUA_TSTRING)
            return type;
        std::string path = lua_tostring(L, 2);
        if (Archetype::FileOnChain(path))
            return luaL_error(L, "Archetype file \"%s\" leads back to itself", path.c_str());
        if (hops >= kMaxFileHops)
            return luaL_error(L, "Archetype file \"%s\" leads to another file more than %d times",
                              path.c_str(), kMaxFileHops);
        Archetype::PushFile(path);
        if (LoadArchetypeFile(L, path.c_str()) == -1)
            return luaL_error(L, "Failed to load archetype: %s", path.c_str());
        lua_replace(L, 2);
        lua_settop(L, 2);
        CheckSpace(L, 1);
    }
}

// Space:CreateObject without the chunk cache's scope.
int CreateObjects(lua_State* L)
{
    Archetype::ChainGuard guard;
    lua_settop(L, 2);
    CheckSpace(L, 1);
    if (Lua::CCallsLeft(L) < kCCallReserve)
    {
        return Archetype::RaiseWithFile(L, "Archetype nesting too deep: more than " +
                                               std::to_string(Archetype::Nesting() - 1) +
                                               " nested archetype values");
    }
    int type = FollowFiles(L);
    // A file's chunk runs scripts: resolve the space again after it.
    Space& space = *CheckSpace(L, 1);
    if (type == LUA_TNIL)
        return CreateBlank(L, space);
    if (type != LUA_TTABLE)
        return luaL_checktype(L, 2, LUA_TTABLE), 0;

    const void* table = lua_topointer(L, 2);
    if (Archetype::TableOnChain(table))
        return Archetype::RaiseWithFile(L, "Archetype value is a table that leads back to itself");
    Archetype::PushTable(table);

    switch (ClassifyArchetypeTable(L))
    {
    case ArchetypeKind::Object:
        return CreateFromObjectTable(L, space);
    case ArchetypeKind::Override:
        return CreateFromOverride(L);
    case ArchetypeKind::List:
        return CreateFromList(L);
    case ArchetypeKind::Empty:
        return CreateBlank(L, space);
    case ArchetypeKind::Invalid:
    default:
        return luaL_error(L, "Failed to create objects from archetype: invalid table passed");
    }
}

// Pushes the component's reference and applies the member table at `members` through its setters; on
// failure logs the component's name and fails.
bool ApplyComponentMembers(lua_State* L, Space& space, const std::string& key, int32_t type, Handle component,
                           int members, int top)
{
    Lua::PushComponent(L, &space, static_cast<Components::ComponentType>(type), component);
    if (ApplyMembersFromTable(L, members))
        return true;
    std::string message = LoaderErrorText(L, -1);
    Debug::LogMessage(kCategory, Debug::Level::Error,
                      "Failed to initialise component " + key + " from table");
    return Fail(L, top, message);
}

// The object table's Transform field, applied before every other entry.
bool ApplyTransform(lua_State* L, const GameObjectHandle& object, int index, int top)
{
    if (lua_getfield(L, index, "Transform") == LUA_TTABLE)
    {
        GameObject& target = object.Get();
        Handle transform = target.GetTransform();
        if (transform.IsNull())
            transform = target.AddComponent(Components::Transform);
        if (!ApplyComponentMembers(L, *object.space, "Transform", Components::Transform, transform, top + 1,
                                   top))
            return false;
    }
    lua_settop(L, top);
    return true;
}

// One component entry: a member table, or for Script and Sprite the one string their table would hold.
bool ApplyComponentEntry(lua_State* L, const GameObjectHandle& object, const std::string& key, int32_t type,
                         int value, int top)
{
    int members = value;
    int valueType = lua_type(L, value);
    if (valueType == LUA_TSTRING && (type == Components::Script || type == Components::Sprite))
    {
        lua_createtable(L, 0, 1);
        lua_pushvalue(L, value);
        lua_setfield(L, -2, type == Components::Script ? "Source" : "Frames");
        members = lua_gettop(L);
    }
    else if (valueType != LUA_TTABLE)
    {
        return Fail(L, top,
                    "Bad argument for component " + key + ": table expected, got " +
                        lua_typename(L, valueType));
    }
    GameObject& target = object.Get();
    Handle component = target.GetComponent(type);
    if (component.IsNull())
        component = target.AddComponent(type);
    return ApplyComponentMembers(L, *object.space, key, type, component, members, top);
}

bool ApplyName(lua_State* L, const GameObjectHandle& object, int value, int top)
{
    if (lua_type(L, value) != LUA_TSTRING && lua_type(L, value) != LUA_TNUMBER)
        return Fail(L, top,
                    std::string("Bad argument for Name: string expected, got ") + luaL_typename(L, value));
    lua_pushvalue(L, value);
    object.Get().name = lua_tostring(L, -1);
    return true;
}

// Creates the Children value's objects in a protected call and links them under the object; a failure
// is logged and leaves the object as it is.
void ApplyChildren(lua_State* L, const GameObjectHandle& object, int value)
{
    if (object.Get().GetTransform().IsNull())
    {
        Debug::LogMessage(kCategory, Debug::Level::Warning,
                          "Tried to add children to an object with no transform, adding a blank one");
        object.Get().AddComponent(Components::Transform);
    }
    lua_pushcfunction(L, Lua::Traceback);
    int handler = lua_gettop(L);
    lua_pushcfunction(L, SpaceCreateObject);
    lua_pushvalue(L, 1);
    lua_pushvalue(L, value);
    if (lua_pcall(L, 2, LUA_MULTRET, handler) != LUA_OK)
        Debug::LogMessage(kCategory, Debug::Level::Error,
                          "Failed to create child objects: " + LoaderErrorText(L, -1));
    else
        LinkChildren(L, *object.space, object, handler + 1, lua_gettop(L) - handler);
}

// The text of the key at `key`, or a stand-in for a key without text. Read from a copy: converting
// the key itself would upset a walk of its table.
std::string MemberName(lua_State* L, int key)
{
    const int keyType = lua_type(L, key);
    if (keyType != LUA_TSTRING && keyType != LUA_TNUMBER)
        return std::string("<") + lua_typename(L, keyType) + " key>";
    lua_pushvalue(L, key);
    std::string member = lua_tostring(L, -1);
    lua_pop(L, 1);
    return member;
}

// One key and value of the object table, the value on top of the stack.
bool ApplyEntry(lua_State* L, const GameObjectHandle& object, int value, int top)
{
    // A key without text names nothing and ends in the warning for an unknown component.
    std::string key = MemberName(L, value - 1);
    if (key == "Transform")
        return true;
    int32_t type = ComponentTypeOfKey(key);
    if (type >= 0)
        return ApplyComponentEntry(L, object, key, type, value, top);
    if (key == "Name")
        return ApplyName(L, object, value, top);
    if (key == "Children")
        ApplyChildren(L, object, value);
    else if (key == "Override")
        return Fail(L, top, "Tried to apply an override archetype as an override");
    else
        Debug::LogMessage(kCategory, Debug::Level::Warning,
                          "Creating object from archetype: No component \"" + key + "\" exists");
    return true;
}

// Pushes the component's "Set" + member function; false, with the stack as before, when it has none.
bool PushSetter(lua_State* L, int component, int key, const std::string& member)
{
    const int keyType = lua_type(L, key);
    if (keyType != LUA_TSTRING && keyType != LUA_TNUMBER)
        return false;
    // A reference of a type without script methods has nothing to index.
    if (lua_getmetatable(L, component) == 0)
        return false;
    lua_pop(L, 1);
    std::string setter = "Set" + member;
    lua_pushlstring(L, setter.data(), setter.size());
    lua_gettable(L, component);
    if (lua_isfunction(L, -1))
        return true;
    lua_pop(L, 1);
    return false;
}

// Pushes the component and the setter's arguments: a table with a sequence is unpacked, any other value
// is the one argument. Returns how many were pushed.
int PushSetterArguments(lua_State* L, int component, int value)
{
    lua_pushvalue(L, component);
    int arguments = 1;
    if (lua_type(L, value) == LUA_TTABLE && luaL_len(L, value) > 0)
    {
        int unpacked = Lua::UnpackTable(L, value);
        arguments += unpacked > 0 ? unpacked : 0;
    }
    else
    {
        lua_pushvalue(L, value);
        ++arguments;
    }
    return arguments;
}
} // namespace

// The length, which honours __len, decides first. Length 1 gives Override when that field is a
// string or table, and a List of one entry when it is nil. Length 0 is judged by the values alone:
// {Name = "Box"} is an Object, {Name = 7} is Invalid and {} is Empty. For longer tables the
// Override field is not read. The stack ends as it began.
ArchetypeKind ClassifyArchetypeTable(lua_State* L)
{
    luaL_checkstack(L, 3, nullptr);
    lua_Integer length = luaL_len(L, 2);
    if (length == 1)
    {
        int first = lua_geti(L, 2, 1);
        lua_pop(L, 1);
        if (first != LUA_TSTRING && first != LUA_TTABLE)
            return ArchetypeKind::Invalid;
        int override = lua_getfield(L, 2, "Override");
        lua_pop(L, 1);
        if (override == LUA_TSTRING || override == LUA_TTABLE)
            return ArchetypeKind::Override;
        return override == LUA_TNIL ? ArchetypeKind::List : ArchetypeKind::Invalid;
    }
    if (length == 0)
    {
        bool any = false;
        lua_pushnil(L);
        while (lua_next(L, 2) != 0)
        {
            int type = lua_type(L, -1);
            lua_pop(L, 1);
            if (type != LUA_TSTRING && type != LUA_TTABLE)
            {
                // The walk stops halfway, so the key that lua_next would have consumed must be
                // popped too.
                lua_pop(L, 1);
                return ArchetypeKind::Invalid;
            }
            any = true;
        }
        return any ? ArchetypeKind::Object : ArchetypeKind::Empty;
    }
    for (lua_Integer i = 1; i <= length; ++i)
    {
        int type = lua_geti(L, 2, i);
        lua_pop(L, 1);
        if (type != LUA_TSTRING && type != LUA_TTABLE)
            return ArchetypeKind::Invalid;
    }
    return ArchetypeKind::List;
}

int SpaceCreateObject(lua_State* L)
{
    ChunkCache::Scope cache;
    int results = CreateObjects(L);
    // Must run while the scope is still counted, as Close acts only at depth 1. It leaves the
    // stack as it found it, so the results are still on top.
    cache.Close(L);
    return results;
}

bool ApplyOverrides(lua_State* L, const GameObjectHandle& object, int index)
{
    index = lua_absindex(L, index);
    luaL_checkstack(L, 8, nullptr);
    const int top = lua_gettop(L);
    if (!object.HasLiveSpace())
        Debug::FatalError("GameObject", "GameObject has no space!");

    // Transform first, so that the other components find it.
    if (!ApplyTransform(L, object, index, top))
        return false;
    lua_pushnil(L);
    while (lua_next(L, index) != 0)
    {
        const int value = lua_gettop(L);
        if (!ApplyEntry(L, object, value, top))
            return false;
        lua_settop(L, value - 1);
    }

    if (lua_gettop(L) != top)
    {
        Debug::LogMessage(kCategory, Debug::Level::Warning,
                          "ApplyOverrides function did not clean up the lua stack");
        lua_settop(L, top);
    }
    return true;
}

bool ApplyMembersFromTable(lua_State* L, int index)
{
    index = lua_absindex(L, index);
    luaL_checkstack(L, 8, nullptr);
    const int component = lua_gettop(L);
    lua_pushnil(L);
    while (lua_next(L, index) != 0)
    {
        const int value = lua_gettop(L);
        std::string member = MemberName(L, value - 1);
        if (!PushSetter(L, component, value - 1, member))
        {
            Debug::GetLogger().Log("Lua", Debug::Level::Warning, "Component has no member " + member);
            lua_settop(L, value - 1);
            continue;
        }
        int arguments = PushSetterArguments(L, component, value);
        if (lua_pcall(L, arguments, 0, 0) != LUA_OK)
        {
            std::string message = "Failed to initialise member " + member + ": " + LoaderErrorText(L, -1);
            lua_settop(L, component);
            lua_pushlstring(L, message.data(), message.size());
            return false;
        }
        lua_settop(L, value - 1);
    }
    lua_settop(L, component);
    return true;
}

// Gives a copy, so the caller may pop the value at once. A string or number gives its text; a
// table gives "(error object is a table value)".
std::string LoaderErrorText(lua_State* L, int index)
{
    const char* text = lua_tostring(L, index);
    if (text != nullptr)
        return text;
    return std::string("(error object is a ") + luaL_typename(L, index) + " value)";
}

bool LoadChunkReadOnly(lua_State* L, const char* path)
{
    // Text or precompiled: content is trusted like scripts.
    std::string file = FileSystem::ContentPath(path);
    if (ChunkCache::Push(L, file))
        return true;
    if (Lua::LoadFile(L, file.c_str(), nullptr) != LUA_OK)
    {
        Debug::LogMessage(kCategory, Debug::Level::Error,
                          std::string("Failed to load archetype/level file \"") + path +
                              "\": " + LoaderErrorText(L, -1));
        lua_pop(L, 1);
        return false;
    }
    Lua::PushReadOnlyTable(L);
    if (lua_setupvalue(L, -2, 1) == nullptr)
    {
        Debug::LogMessage(kCategory, Debug::Level::Error,
                          "Failed to set read-only environment table for loading archetype/level");
        lua_pop(L, 1);
        return true;
    }
    ChunkCache::Store(L, file);
    return true;
}

int LoadArchetypeFile(lua_State* L, const char* path)
{
    luaL_checkstack(L, 4, nullptr);
    const int top = lua_gettop(L);
    lua_pushcfunction(L, Lua::Traceback);
    if (!LoadChunkReadOnly(L, path))
    {
        lua_settop(L, top);
        return -1;
    }
    // The handler sits at top + 1 and the chunk at top + 2. Exactly one result is asked for, so
    // extra values are dropped and a missing one becomes nil.
    if (lua_pcall(L, 0, 1, top + 1) != LUA_OK)
    {
        Debug::LogMessage(kCategory, Debug::Level::Error,
                          std::string("Failed to load archetype/level file \"") + path +
                              "\": " + LoaderErrorText(L, -1));
        lua_settop(L, top);
        return -1;
    }
    // Moves the result into the slot of the handler, so the stack has grown by just one value.
    lua_replace(L, top + 1);
    return lua_type(L, -1);
}
