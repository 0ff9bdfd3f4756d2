#include "Lua/Serializer.h"

#include "Debug/Logger.h"

#include "lauxlib.h"
#include "lua.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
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

// The text of an integer, in `buffer`.
std::string_view IntegerText(char (&buffer)[32], lua_Integer value)
{
    // The lexer reads 9223372036854775808 as a float before negating it.
    if (value == LUA_MININTEGER)
        return "(-9223372036854775807-1)";
    auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(value));
    return std::string_view(buffer, static_cast<size_t>(result.ptr - buffer));
}

// The text of a finite float, in `buffer`: the shortest that reads back as the same double, independent
// of the locale, and never one that reads back as an integer.
std::string_view FloatText(lua_State* L, char (&buffer)[64], lua_Number value)
{
    if (!std::isfinite(value))
        luaL_error(L, "cannot save a number that is not finite");
    auto result = std::to_chars(buffer, buffer + sizeof buffer - 2, static_cast<double>(value));
    std::string_view written(buffer, static_cast<size_t>(result.ptr - buffer));
    if (written.find_first_of(".e") != std::string_view::npos)
        return written;
    buffer[written.size()] = '.';
    buffer[written.size() + 1] = '0';
    return std::string_view(buffer, written.size() + 2);
}

size_t EscapedLength(const char* text, size_t length)
{
    size_t escaped = length;
    for (size_t i = 0; i < length; ++i)
        escaped += Escape(static_cast<unsigned char>(text[i])) != nullptr ? 1 : 0;
    return escaped;
}

// Runs the writing; a failed allocation becomes a Lua error, raised once the writer's memory is freed.
template <class Body> auto Guarded(lua_State* L, Body&& body)
{
    try
    {
        return body();
    }
    catch (const std::bad_alloc&)
    {
        // Raised below, once the handler has ended.
    }
    luaL_error(L, "not enough memory to save the value");
    return decltype(body())();
}

// Writes in two passes: the first measures the text, without building it, and raises for anything that
// cannot be saved, a text past kMaxSaveBytes included; the second builds the text, whose length is then
// known. The measure visits each table once however often it is reached, so data that repeats shared
// tables many times over is refused at once.
class Writer
{
public:
    // `maxDepth`: how many tables may be open at once, the outermost included.
    Writer(lua_State* state, int depth) : L(state), maxDepth(depth) {}

    // The text of the value at the absolute index; with a key index, that of the table at `index` as
    // Table writes it.
    std::string Write(int index, int newKey = 0, int newValue = 0)
    {
        measuring = true;
        Value(index, newKey, newValue);
        measuring = false;
        measured.clear();
        out.reserve(size);
        Value(index, newKey, newValue);
        return std::move(out);
    }

    bool appended = false;

private:
    struct Measure
    {
        size_t size = 0;
        int height = 0;
    };

    void Put(std::string_view text)
    {
        if (!measuring)
        {
            out += text;
            return;
        }
        Grow(text.size());
    }

    void Grow(size_t more)
    {
        if (more > kMaxSaveBytes - size)
            luaL_error(L, "cannot save a value written as more than %d MB",
                       static_cast<int>(kMaxSaveBytes >> 20));
        size += more;
    }

    // Appends the value at the absolute index; returns how many tables deep it is.
    int Value(int index, int newKey = 0, int newValue = 0)
    {
        switch (lua_type(L, index))
        {
        case LUA_TNIL:
            Put("nil");
            return 0;
        case LUA_TBOOLEAN:
            Put(lua_toboolean(L, index) ? "true" : "false");
            return 0;
        case LUA_TNUMBER:
            if (lua_isinteger(L, index))
            {
                char buffer[32];
                Put(IntegerText(buffer, lua_tointeger(L, index)));
            }
            else
            {
                char buffer[64];
                Put(FloatText(L, buffer, lua_tonumber(L, index)));
            }
            return 0;
        case LUA_TSTRING:
        {
            size_t length = 0;
            const char* text = lua_tolstring(L, index, &length);
            if (measuring)
            {
                Grow(length > kMaxSaveBytes ? length : EscapedLength(text, length) + 2);
                return 0;
            }
            out += '"';
            AppendEscaped(out, text, length);
            out += '"';
            return 0;
        }
        case LUA_TTABLE:
            return Table(index, newKey, newValue);
        default:
            return luaL_error(L, "cannot save a value of type %s", luaL_typename(L, index));
        }
    }

    // Appends the table at the absolute index. With a key index, the entry of that key is written with the
    // value at `newValue` instead, in its place (left out when that is nil), while the table still counts
    // as open, so that a value holding the table is refused as a cycle. A key the table lacks comes last.
    int Table(int index, int newKey, int newValue)
    {
        const void* identity = lua_topointer(L, index);
        for (const void* open : path)
        {
            if (open == identity)
                luaL_error(L, "cannot save a table that contains itself");
        }
        auto depth = static_cast<int>(path.size());
        if (measuring && newKey == 0)
        {
            // A table measured before is the same text wherever it is reached, and holds no cycle.
            auto known = measured.find(identity);
            if (known != measured.end())
            {
                if (depth + known->second.height > maxDepth)
                    luaL_error(L, "cannot save tables nested deeper than %d", kMaxSaveDepth);
                Grow(known->second.size);
                return known->second.height;
            }
        }
        if (depth >= maxDepth)
            luaL_error(L, "cannot save tables nested deeper than %d", kMaxSaveDepth);
        luaL_checkstack(L, kLevelRoom, "saved tables nested too deeply");
        path.push_back(identity);
        size_t start = size;

        int height = 0;
        Put("{");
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
                    Put(",");
                first = false;
                height = std::max(height, Entry(key, value));
            }
            lua_pop(L, 1);
        }
        if (newKey != 0 && !found && !lua_isnil(L, newValue))
        {
            if (!first)
                Put(",");
            height = std::max(height, Entry(newKey, newValue));
            appended = true;
        }
        Put("}");
        path.pop_back();
        if (measuring && newKey == 0)
            measured[identity] = Measure{size - start, height + 1};
        return height + 1;
    }

    int Entry(int key, int value)
    {
        Put("[");
        int height = Value(key);
        Put("]=");
        return std::max(height, Value(value));
    }

    lua_State* L;
    int maxDepth;
    bool measuring = false;
    size_t size = 0;
    std::string out;
    std::vector<const void*> path;
    std::unordered_map<const void*, Measure> measured;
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
    std::string text = Guarded(L, [&] { return Writer(L, kMaxSaveDepth).Write(index); });
    lua_pushlstring(L, text.data(), text.size());
}

std::string SerializeData(lua_State* L, int index)
{
    index = lua_absindex(L, index);
    return Guarded(L, [&] { return Writer(L, kMaxSaveDepth + 1).Write(index); });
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
    if (lua_type(L, table) != LUA_TTABLE)
        luaL_error(L, "the save data is not a table");
    return Guarded(L,
                   [&]
                   {
                       Writer writer(L, kMaxSaveDepth + 1);
                       std::string text = writer.Write(table, key, value);
                       exact = !writer.appended;
                       return text;
                   });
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
