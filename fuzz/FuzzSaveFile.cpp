#include "FuzzInput.h"

#include "Lua/SaveFile.h"
#include "Lua/Serializer.h"

#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"

// Loads the input as a save file. Whatever it holds, the data that comes back can be written, and what is
// written loads again without a Warning.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint64_t& warnings = WarningCount();
    const std::string& path = WriteInputFile(data, size, "save");
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    Lua::PushSaveData(L, path.c_str());
    if (!lua_istable(L, -1))
        std::abort();
    std::string file = "return " + Lua::SerializeData(L, -1) + "\n";
    WriteInputFile(reinterpret_cast<const uint8_t*>(file.data()), file.size(), "save");
    warnings = 0;
    Lua::PushSaveData(L, path.c_str());
    if (warnings != 0 || !lua_istable(L, -1))
        std::abort();
    lua_close(L);
    return 0;
}
