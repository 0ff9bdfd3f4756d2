#pragma once

#include <cstddef>
#include <string>

struct lua_State;

// Turns Lua values into Lua source that reads back as the same values. A value that cannot be read back
// (a function, userdata, thread, an infinite or not-a-number float, a table that contains itself or is
// nested too deeply) or whose text would be longer than kMaxSaveBytes raises a Lua error instead, before
// anything is pushed; so does running out of memory while writing.
namespace Lua
{
// How deeply tables may nest in a saved value, the value itself counted: a value in the save data sits
// one level below the data table. The Lua parser reading the text back allows about 200.
constexpr int kMaxSaveDepth = 100;
// The longest text a value or the save data may be written as.
constexpr size_t kMaxSaveBytes = 64 * 1024 * 1024;

// Pushes the value as Lua source.
void SerializeValue(lua_State* L, int index);
// The save data table as Lua source: the tables inside it may nest kMaxSaveDepth deep.
std::string SerializeData(lua_State* L, int index);
// Pushes the string with the characters that a quoted Lua string cannot hold raw written as escapes.
void EscapeString(lua_State* L, int index);

// Appends the bytes with the escapes of EscapeString.
void AppendEscaped(std::string& out, const char* text, size_t length);
// The table as Lua source as it would be with t[key] = value; the table itself is not changed. The
// entries are in traversal order, except that a key the table lacks comes last: setting it may put it,
// and move others, anywhere. `exact` is false then, and the text only tells whether the table would save.
std::string SerializeTableWith(lua_State* L, int table, int key, int value, bool& exact);
} // namespace Lua

// Pushes the table as one constructor "{[key]=value,...}"; a non-table gives "{}" with a Warning.
void TableToString(lua_State* L, int index);
