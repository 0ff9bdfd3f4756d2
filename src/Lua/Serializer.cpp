#include "Lua/Serializer.h"

#include "Debug/Logger.h"

#include "lauxlib.h"
#include "lua.h"

#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Lua
{
namespace
{
// Slots one table level needs: the table, a key and a value.
constexpr int kLevelRoom = 4;

const char* Escape(unsigned char c)
{
    switch (c)
    {
    case 7:
        return "\\a";
    case 8:
        return "\\b";
    case 12:
        return "\\f";
    case 10:
        return "\\n";
    case 13:
        return "\\r";
    case 9:
        return "\\t";
    case 11:
        return "\\v";
    case '\\':
        return "\\\\";
    case '"':
        return "\\\"";
    default:
        return nullptr;
    }
}

void AppendInteger(std::string& out, lua_Integer value)
{
    // The lexer reads 9223372036854775808 as a float before negating it.
    if (value == LUA_MININTEGER)
    {
        out += "(-9223372036854775807-1)";
        return;
    }
    char text[32];
    auto result = std::to_chars(text, text + sizeof text, static_cast<long long>(value));
    out.append(text, result.ptr);
}

void AppendFloat(lua_State* L, std::string& out, lua_Number value)
{
    if (!std::isfinite(value))
        luaL_error(L, "cannot save a number that is not finite");
    // The shortest text that reads back as the same double, independent of the locale.
    char text[64];
    auto result = std::to_chars(text, text + sizeof text, static_cast<double>(value));
    std::string_view written(text, static_cast<size_t>(result.ptr - text));
    out += written;
    // "3" would read back as an integer.
    if (written.find_first_of(".e") == std::string_view::npos)
        out += ".0";
}

class Writer
{
public:
    explicit Writer(lua_State* state) : L(state) {}

    // Appends the value at the absolute index.
    void Value(int index)
    {
        switch (lua_type(L, index))
        {
        case LUA_TNIL:
            out += "nil";
            break;
        case LUA_TBOOLEAN:
            out += lua_toboolean(L, index) ? "true" : "false";
            break;
        case LUA_TNUMBER:
            if (lua_isinteger(L, index))
                AppendInteger(out, lua_tointeger(L, index));
            else
                AppendFloat(L, out, lua_tonumber(L, index));
            break;
        case LUA_TSTRING:
        {
            size_t length = 0;
            const char* text = lua_tolstring(L, index, &length);
            out += '"';
            AppendEscaped(out, text, length);
            out += '"';
            break;
        }
        case LUA_TTABLE:
            Table(index);
            break;
        default:
            luaL_error(L, "cannot save a value of type %s", luaL_typename(L, index));
        }
    }

    // Appends the table at the absolute index. With a key index, the entry of that key is written with the
    // value at `newValue` instead, in its place (left out when that is nil), while the table still counts
    // as open, so that a value holding the table is refused as a cycle. A key the table lacks comes last.
    void Table(int index, int newKey = 0, int newValue = 0)
    {
        const void* identity = lua_topointer(L, index);
        for (const void* open : path)
        {
            if (open == identity)
                luaL_error(L, "cannot save a table that contains itself");
        }
        if (static_cast<int>(path.size()) >= kMaxSaveDepth)
            luaL_error(L, "cannot save tables nested deeper than %d", kMaxSaveDepth);
        luaL_checkstack(L, kLevelRoom, "saved tables nested too deeply");
        path.push_back(identity);

        out += '{';
        bool first = true;
        bool found = false;
        lua_pushnil(L);
        while (lua_next(L, index) != 0)
        {
            int value = lua_gettop(L);
            int key = value - 1;
            if (newKey != 0 && lua_rawequal(L, key, newKey))
            {
                found = true;
                value = newValue;
            }
            if (!lua_isnil(L, value))
            {
                if (!first)
                    out += ',';
                first = false;
                Entry(key, value);
            }
            lua_pop(L, 1);
        }
        if (newKey != 0 && !found && !lua_isnil(L, newValue))
        {
            if (!first)
                out += ',';
            Entry(newKey, newValue);
            appended = true;
        }
        out += '}';
        path.pop_back();
    }

    void Entry(int key, int value)
    {
        out += '[';
        Value(key);
        out += "]=";
        Value(value);
    }

    std::string out;
    bool appended = false;

private:
    lua_State* L;
    std::vector<const void*> path;
};
} // namespace

void AppendEscaped(std::string& out, const char* text, size_t length)
{
    for (size_t i = 0; i < length; ++i)
    {
        const char* escape = Escape(static_cast<unsigned char>(text[i]));
        if (escape != nullptr)
            out += escape;
        else
            out += text[i];
    }
}

void SerializeValue(lua_State* L, int index)
{
    index = lua_absindex(L, index);
    Writer writer(L);
    writer.Value(index);
    lua_pushlstring(L, writer.out.data(), writer.out.size());
}

void EscapeString(lua_State* L, int index)
{
    size_t length = 0;
    const char* text = luaL_checklstring(L, index, &length);
    std::string out;
    out.reserve(length);
    AppendEscaped(out, text, length);
    lua_pushlstring(L, out.data(), out.size());
}

std::string SerializeTableWith(lua_State* L, int table, int key, int value, bool& exact)
{
    table = lua_absindex(L, table);
    key = lua_absindex(L, key);
    value = lua_absindex(L, value);
    Writer writer(L);
    writer.Table(table, key, value);
    exact = !writer.appended;
    return std::move(writer.out);
}
} // namespace Lua

void TableToString(lua_State* L, int index)
{
    if (lua_type(L, index) != LUA_TTABLE)
    {
        Debug::LogMessage("Lua", Debug::Level::Warning,
                          "Tried to convert a non-table to string with TableToString");
        lua_pushliteral(L, "{}");
        return;
    }
    Lua::SerializeValue(L, index);
}
