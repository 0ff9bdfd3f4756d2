#include "Lua/LoadFile.h"

#include "FileSystem/FileSystem.h"

#include "lauxlib.h"
#include "lua.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace Lua
{
namespace
{
struct CloseFile
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};

struct Reader
{
    std::FILE* file = nullptr;
    int pending = 0; // bytes of `buffer` read ahead while skipping the first line
    char buffer[BUFSIZ];
};

const char* Read(lua_State*, void* user, size_t* size)
{
    auto* reader = static_cast<Reader*>(user);
    if (reader->pending > 0)
    {
        *size = static_cast<size_t>(reader->pending);
        reader->pending = 0;
        return reader->buffer;
    }
    if (std::feof(reader->file) != 0)
        return nullptr;
    *size = std::fread(reader->buffer, 1, sizeof reader->buffer, reader->file);
    return reader->buffer;
}

int Failed(lua_State* L, const char* what, const char* path, const std::string& reason, int nameIndex)
{
    lua_pushfstring(L, "cannot %s %s: %s", what, path, reason.c_str());
    lua_remove(L, nameIndex);
    return LUA_ERRFILE;
}

// Skips a UTF-8 byte-order mark; returns the next character.
int SkipMark(Reader& reader)
{
    static const unsigned char kMark[] = {0xEF, 0xBB, 0xBF};
    reader.pending = 0;
    for (unsigned char expected : kMark)
    {
        int c = std::getc(reader.file);
        if (c == EOF || c != expected)
            return c;
        reader.buffer[reader.pending++] = static_cast<char>(c);
    }
    reader.pending = 0;
    return std::getc(reader.file);
}

// Skips a first line beginning with '#' (a Unix executable file); true when there was one.
bool SkipComment(Reader& reader, int& c)
{
    c = SkipMark(reader);
    if (c != '#')
        return false;
    do
        c = std::getc(reader.file);
    while (c != EOF && c != '\n');
    c = std::getc(reader.file);
    return true;
}
} // namespace

int LoadFile(lua_State* L, const char* path, const char* mode)
{
    int nameIndex = lua_gettop(L) + 1;
    lua_pushfstring(L, "@%s", path);
    int error = 0;
    std::unique_ptr<std::FILE, CloseFile> file(FileSystem::OpenRegularFile(path, "r", error));
    if (!file)
        return Failed(L, "open", path, FileSystem::OpenErrorText(error), nameIndex);
    Reader reader;
    reader.file = file.get();
    int c = 0;
    if (SkipComment(reader, c))
        reader.buffer[reader.pending++] = '\n'; // keeps the line numbers
    if (c == LUA_SIGNATURE[0])
    {
        // A binary chunk: read again from the start (text and binary streams are alike here).
        std::rewind(reader.file);
        SkipComment(reader, c);
    }
    if (c != EOF)
        reader.buffer[reader.pending++] = static_cast<char>(c);
    int status = lua_load(L, &Read, &reader, lua_tostring(L, -1), mode);
    if (std::ferror(reader.file) != 0)
    {
        int readError = errno;
        lua_settop(L, nameIndex);
        return Failed(L, "read", path, std::strerror(readError), nameIndex);
    }
    lua_remove(L, nameIndex);
    return status;
}
} // namespace Lua
