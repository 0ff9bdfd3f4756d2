// docs/Scripting.md against a running game: every name its tables list must be one the engine gives
// scripts, and every global, table function, environment field and script-type method the engine gives
// scripts must be listed.
//
// The reference's convention: under each heading, the first table is that heading's name table; its
// first column holds the names in backticks, aliases in the same cell. Metamethods (names starting
// with "__") are described in prose and left out on both sides. A documented global, table or type
// that the engine does not have at all (or has as an empty table) is reported and not compared, so that
// parts still being built do not fail the test; once they exist, they are compared in full.
#include "Components/PushComponent.h"
#include "Components/ScriptComponent.h"
#include "Core/Game.h"
#include "Objects/GameObject.h"
#include "Objects/Space.h"
#include "Support/TempDirectory.h"
#include "Support/TestGame.h"
#include "Support/TestWindow.h"

#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace
{
using NameSet = std::set<std::string>;

const char* const kGlobals = "Globals";
const char* const kEnvironment = "Scripts/Script environment";
const char* const kInput = "Scripts/Input";
const std::string kTablePrefix = "Global tables/";
const std::string kTypePrefix = "Script types/";

// Metatables the engine keeps for itself; no script value has them.
const NameSet kInternalMetatables = {"EnvMeta", "ReadOnlyTableMeta"};

// What the reference lists: per heading ("Section" or "Section/Heading") the names of its name table,
// and for the rows that name `GetAllMembers`, the quoted strings of their results column.
struct Reference
{
    std::map<std::string, NameSet> names;
    std::map<std::string, std::vector<std::string>> members;
    // Rows that break the convention, per heading.
    std::map<std::string, std::vector<std::string>> problems;
};

std::string Trim(const std::string& text)
{
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return "";
    size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// The cells of a table row, without the outer bars. Bars inside backticks do not split.
std::vector<std::string> Cells(const std::string& line)
{
    std::vector<std::string> cells;
    std::string cell;
    bool code = false;
    for (size_t i = 1; i < line.size(); ++i)
    {
        char c = line[i];
        if (c == '`')
            code = !code;
        if (c == '|' && !code)
        {
            cells.push_back(Trim(cell));
            cell.clear();
            continue;
        }
        cell += c;
    }
    return cells;
}

std::vector<std::string> Spans(const std::string& text, char mark)
{
    std::vector<std::string> spans;
    for (size_t open = text.find(mark); open != std::string::npos; open = text.find(mark, open + 1))
    {
        size_t close = text.find(mark, open + 1);
        if (close == std::string::npos)
            break;
        spans.push_back(text.substr(open + 1, close - open - 1));
        open = close;
    }
    return spans;
}

bool IsSeparatorRow(const std::string& line)
{
    return line.find_first_not_of("|-: ") == std::string::npos;
}

Reference ReadReference(const std::string& path)
{
    Reference reference;
    std::ifstream file(path);
    if (!file)
    {
        reference.problems[""].push_back("cannot open " + path);
        return reference;
    }
    static const std::regex kName("[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)?");
    std::string section, key, line;
    bool tableDone = true;
    bool inTable = false;
    int row = 0;
    int lineNumber = 0;
    while (std::getline(file, line))
    {
        ++lineNumber;
        if (line.rfind("## ", 0) == 0 || line.rfind("### ", 0) == 0)
        {
            std::string heading = Trim(line.substr(line.find(' ') + 1));
            if (line[2] == ' ')
                key = section = heading;
            else
                key = section + "/" + heading;
            tableDone = false;
            inTable = false;
            continue;
        }
        bool tableLine = !line.empty() && line[0] == '|';
        if (inTable && !tableLine)
        {
            inTable = false;
            tableDone = true;
        }
        if (!tableLine || tableDone)
            continue;
        if (!inTable)
        {
            inTable = true;
            row = 0;
            reference.names[key];
        }
        if (row++ == 0 || IsSeparatorRow(line))
            continue;

        std::vector<std::string> cells = Cells(line);
        std::string where = "line " + std::to_string(lineNumber);
        std::vector<std::string>& problems = reference.problems[key];
        std::vector<std::string> names = cells.empty() ? std::vector<std::string>{} : Spans(cells[0], '`');
        if (names.empty())
            problems.push_back(where + ": the first column names nothing in backticks");
        for (const std::string& name : names)
        {
            if (!std::regex_match(name, kName))
                problems.push_back(where + ": `" + name + "` is not a name");
            else if (!reference.names[key].insert(name).second)
                problems.push_back(where + ": `" + name + "` is listed twice");
            if (name == "GetAllMembers" && cells.size() > 2)
                reference.members[key] = Spans(cells[2], '"');
        }
    }
    return reference;
}

NameSet Keys(lua_State* L, int index, bool skipMetamethods)
{
    NameSet keys;
    index = lua_absindex(L, index);
    luaL_checkstack(L, 2, nullptr);
    lua_pushnil(L);
    while (lua_next(L, index) != 0)
    {
        if (lua_type(L, -2) == LUA_TSTRING)
        {
            std::string name = lua_tostring(L, -2);
            if (!skipMetamethods || name.rfind("__", 0) != 0)
                keys.insert(name);
        }
        lua_pop(L, 1);
    }
    return keys;
}

// The names of the metatables made with luaL_newmetatable: registry entries whose __name is their key.
NameSet NamedMetatables(lua_State* L)
{
    NameSet names;
    luaL_checkstack(L, 3, nullptr);
    lua_pushnil(L);
    while (lua_next(L, LUA_REGISTRYINDEX) != 0)
    {
        if (lua_type(L, -2) == LUA_TSTRING && lua_type(L, -1) == LUA_TTABLE)
        {
            std::string key = lua_tostring(L, -2);
            if (lua_getfield(L, -1, "__name") == LUA_TSTRING && key == lua_tostring(L, -1))
                names.insert(key);
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
    }
    return names;
}

// A plain Lua state with the standard libraries: what a script would find without the engine.
struct Stock
{
    NameSet globals;
    std::map<std::string, NameSet> libraries;
    NameSet metatables;
};

Stock ReadStock()
{
    Stock stock;
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    lua_pushglobaltable(L);
    stock.globals = Keys(L, -1, false);
    for (const std::string& name : stock.globals)
    {
        if (lua_getglobal(L, name.c_str()) == LUA_TTABLE && name != "_G")
            stock.libraries[name] = Keys(L, -1, false);
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    stock.metatables = NamedMetatables(L);
    lua_close(L);
    return stock;
}

// What the engine gives scripts, keyed as the reference's headings; a heading the engine lacks is
// absent. `members` holds each type's GetAllMembers answer.
struct Engine
{
    std::map<std::string, NameSet> names;
    std::map<std::string, std::vector<std::string>> members;
};

std::vector<std::string> StringArray(lua_State* L, int index)
{
    std::vector<std::string> strings;
    index = lua_absindex(L, index);
    for (lua_Integer i = 1; lua_geti(L, index, i) == LUA_TSTRING; ++i)
    {
        strings.emplace_back(lua_tostring(L, -1));
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return strings;
}

// The types whose GetAllMembers needs a reference.
const NameSet kCheckedMembers = {"Sprite", "TextSprite", "RigidBody", "Collider"};

// Pushes a reference to the component of the type, on a new object of the space.
void PushNewComponent(lua_State* L, Space& space, const std::string& type)
{
    for (int32_t i = 0; i < Components::kComponentTypeCount; ++i)
    {
        if (type != Components::ComponentTypeName(i))
            continue;
        GameObjectHandle object = space.GetObjectFactory().Create();
        Handle handle = object.Get().AddComponent(static_cast<Components::ComponentType>(i));
        Lua::PushComponent(L, &space, static_cast<Components::ComponentType>(i), handle);
        return;
    }
    lua_pushnil(L);
}

// Reads the engine's script surface from the running game's Lua state. `env` is the stack index of a
// Script component's environment.
Engine ReadEngine(lua_State* L, int env, const Stock& stock, Space& space)
{
    Engine engine;
    int top = lua_gettop(L);
    luaL_checkstack(L, 8, nullptr);

    NameSet& globals = engine.names[kGlobals];
    lua_pushglobaltable(L);
    for (const std::string& name : Keys(L, -1, false))
    {
        if (stock.globals.count(name) == 0)
            globals.insert(name);
    }
    for (const auto& [library, stockKeys] : stock.libraries)
    {
        if (lua_getglobal(L, library.c_str()) == LUA_TTABLE)
        {
            for (const std::string& name : Keys(L, -1, false))
            {
                if (stockKeys.count(name) == 0)
                    globals.insert(library + "." + name);
            }
        }
        lua_pop(L, 1);
    }

    for (const char* table : {"Game", "Graphics", "Physics", "Audio"})
    {
        if (lua_getglobal(L, table) == LUA_TTABLE)
            engine.names[kTablePrefix + table] = Keys(L, -1, false);
        lua_pop(L, 1);
    }

    engine.names[kEnvironment] = Keys(L, env, true);
    if (lua_getfield(L, env, "Input") == LUA_TTABLE)
        engine.names[kInput] = Keys(L, -1, false);
    lua_pop(L, 1);

    for (const std::string& type : NamedMetatables(L))
    {
        if (stock.metatables.count(type) != 0 || kInternalMetatables.count(type) != 0)
            continue;
        int base = lua_gettop(L);
        luaL_getmetatable(L, type.c_str());
        engine.names[kTypePrefix + type] = Keys(L, -1, true);
        // Most types examine no argument, so they answer without a component; Sprite, TextSprite,
        // RigidBody and Collider check their reference as in every other method.
        if (lua_getfield(L, -1, "GetAllMembers") == LUA_TFUNCTION)
        {
            int arguments = 0;
            if (kCheckedMembers.count(type) != 0)
            {
                PushNewComponent(L, space, type);
                arguments = 1;
            }
            if (lua_pcall(L, arguments, 1, 0) == LUA_OK && lua_type(L, -1) == LUA_TTABLE)
                engine.members[kTypePrefix + type] = StringArray(L, -1);
            else
                ADD_FAILURE() << type << ".GetAllMembers() gave no table";
        }
        lua_settop(L, base);
    }
    lua_settop(L, top);
    return engine;
}

std::string Join(const NameSet& names)
{
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

NameSet Minus(const NameSet& a, const NameSet& b)
{
    NameSet out;
    for (const std::string& name : a)
    {
        if (b.count(name) == 0)
            out.insert(name);
    }
    return out;
}

std::string ReferencePath()
{
    return std::string(QS_SOURCE_DIR) + "/docs/Scripting.md";
}

// Runs the game for one frame on a start level without objects; at its first system update, a Script
// component is given a script (so that its environment exists) and the engine is read.
Engine ReadRunningGame()
{
    TestSupport::GameDataFolder data;
    data.folder.Write("Data/Scripts/Empty.lua", "-- nothing\n");
    Core::Game game(&TestSupport::SharedWindow(), TestSupport::SingleThreadedSettings());
    Stock stock = ReadStock();
    Engine engine;
    bool read = false;
    game.updateObserver = [&](Core::System&, Space& space, double, double)
    {
        if (read)
            return;
        read = true;
        lua_State* L = game.lua.GetState();
        GameObjectHandle object = space.GetObjectFactory().Create();
        object.Get().AddComponent(Components::Script);
        auto& scripts = space.GetStore<Components::ScriptComponent>();
        Components::ScriptComponent* script = scripts.Get(object.Get().GetComponent(Components::Script));
        ASSERT_NE(script, nullptr);
        ASSERT_TRUE(script->SetScriptFile(L, "Scripts/Empty.lua"));
        script = scripts.Get(object.Get().GetComponent(Components::Script));
        int top = lua_gettop(L);
        ASSERT_EQ(lua_rawgeti(L, LUA_REGISTRYINDEX, script->envRef.Get()), LUA_TTABLE);
        engine = ReadEngine(L, top + 1, stock, space);
        lua_settop(L, top);
        game.running = false;
    };
    EXPECT_EQ(game.Run(), 0);
    EXPECT_TRUE(read) << "the game ran no system update";
    return engine;
}

bool Compared(const std::string& key)
{
    return key == kEnvironment || key == kInput || key.rfind(kTablePrefix, 0) == 0 ||
           key.rfind(kTypePrefix, 0) == 0;
}
} // namespace

TEST(ScriptingReference, ListsEveryPartOfTheScriptSurface)
{
    Reference reference = ReadReference(ReferencePath());
    for (const auto& [key, problems] : reference.problems)
    {
        if (key.empty() || key == kGlobals || Compared(key))
        {
            for (const std::string& problem : problems)
                ADD_FAILURE() << ReferencePath() << ", " << key << ", " << problem;
        }
    }

    std::vector<std::string> required = {kGlobals, kEnvironment, kInput};
    for (const char* table : {"Game", "Graphics", "Physics", "Audio"})
        required.push_back(kTablePrefix + table);
    for (const char* type : {"Space", "GameObject", "Transform", "Script", "Square", "Sprite", "TextSprite",
                             "Particle", "RigidBody", "Collider", "Audio"})
        required.push_back(kTypePrefix + type);
    for (const std::string& key : required)
    {
        auto found = reference.names.find(key);
        EXPECT_TRUE(found != reference.names.end() && !found->second.empty())
            << "the reference has no name table under " << key;
    }
    EXPECT_EQ(reference.names[kGlobals],
              (NameSet{"wait", "Wait", "GetFilesInDirectory", "os.SaveFile", "Game", "MainSpace", "Graphics",
                       "Physics", "Audio", "__registry"}));
}

TEST(ScriptingReference, MatchesTheRunningEngine)
{
    Reference reference = ReadReference(ReferencePath());
    ASSERT_EQ(reference.problems.count(""), 0u) << reference.problems[""].front();
    Engine engine = ReadRunningGame();
    ASSERT_FALSE(engine.names.empty());

    std::vector<std::string> notBuilt;

    // Globals one by one: each documented global is compared once it exists.
    const NameSet& documented = reference.names[kGlobals];
    const NameSet& registered = engine.names[kGlobals];
    EXPECT_EQ(Join(Minus(registered, documented)), "")
        << "globals the engine defines that the reference does not list";
    for (const std::string& name : Minus(documented, registered))
        notBuilt.push_back("global " + name);

    for (const auto& [key, names] : reference.names)
    {
        if (!Compared(key))
            continue;
        auto found = engine.names.find(key);
        if (found == engine.names.end() || found->second.empty())
        {
            notBuilt.push_back(key);
            continue;
        }
        EXPECT_EQ(Join(Minus(names, found->second)), "")
            << key << ": listed in the reference, but the engine has no such function";
        EXPECT_EQ(Join(Minus(found->second, names)), "")
            << key << ": the engine has these, but the reference does not list them";
    }
    for (const auto& [key, names] : engine.names)
    {
        EXPECT_TRUE(key == kGlobals || reference.names.count(key) != 0 || names.empty())
            << key << " (" << Join(names) << ") is given to scripts but has no section in the reference";
    }

    for (const auto& [key, members] : engine.members)
    {
        auto found = reference.members.find(key);
        if (found == reference.members.end())
            continue; // a missing GetAllMembers row fails above
        EXPECT_EQ(found->second, members) << key << ": the members GetAllMembers lists";
    }

    for (const std::string& part : notBuilt)
        std::cout << "[   NOTE   ] documented, not in the engine yet: " << part << "\n";
}

// The convention the comparison relies on: the first table under a heading, its first column, aliases in
// one cell, sections and headings joined into the key.
TEST(ScriptingReference, ReadsTheFirstColumnOfTheFirstTableUnderEachHeading)
{
    TestSupport::TempDirectory folder;
    folder.Write("Reference.md", "# Title\n"
                                 "## Script types\n"
                                 "Text with `Ignored` names.\n\n"
                                 "### Thing\n\n"
                                 "| Method | Arguments | Results |\n"
                                 "|---|---|---|\n"
                                 "| `Go`, `Run` | `speed` | none |\n"
                                 "| `GetAllMembers` | none | `{\"A\", \"B\"}` |\n"
                                 "| `Odd|Name` | | |\n"
                                 "\n"
                                 "| Kind | Numbers |\n"
                                 "|---|---|\n"
                                 "| `Second` | ignored |\n"
                                 "## Globals\n"
                                 "| Name | Value |\n"
                                 "|---|---|\n"
                                 "| `os.SaveFile` | a table |\n"
                                 "| no name here | |\n"
                                 "| `Go` | again, elsewhere |\n");
    Reference reference = ReadReference((folder.Path() / "Reference.md").string());
    EXPECT_EQ(reference.names["Script types/Thing"], (NameSet{"Go", "Run", "GetAllMembers"}));
    EXPECT_EQ(reference.members["Script types/Thing"], (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(reference.names["Globals"], (NameSet{"os.SaveFile", "Go"}));
    ASSERT_EQ(reference.problems["Script types/Thing"].size(), 1u);
    EXPECT_NE(reference.problems["Script types/Thing"][0].find("`Odd|Name` is not a name"),
              std::string::npos);
    ASSERT_EQ(reference.problems["Globals"].size(), 1u);
    EXPECT_NE(reference.problems["Globals"][0].find("names nothing in backticks"), std::string::npos);
}
