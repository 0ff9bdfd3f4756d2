#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

namespace Graphics::Shaders
{
// A linked OpenGL program and its name. Held by value and copied by assignment; the OpenGL program and
// shaders are never deleted, they live as long as the context.
class Program
{
public:
    Program() = default;
    explicit Program(const std::string& programName) : name(programName) {}
    Program(const Program&) = default;
    Program& operator=(const Program&) = default;
    virtual ~Program() = default;

    // Makes this program current; a program with id 0 selects none.
    virtual void Bind();
    virtual void Unbind() = 0;
    // Looks up the uniform locations of the linked program.
    virtual void GetUniforms() = 0;
    virtual void Link() = 0;

    // Compiles one stage; the shader name, or 0 after logging the compile log.
    static uint32_t CompileShader(const std::string& source, uint32_t type);

    uint32_t id = 0;
    std::string name;

protected:
    // Reports "Failed to Create program "<name>"<reason>" and leaves the program without an id.
    void FailLink(const char* reason);
    // Reads the link status; a failure logs the link log, clears the id and answers false.
    bool CheckLinkStatus();
    // Links the compiled stages (each named for the failure text, "Vertex" ...) with "outColor" at
    // output 0 and makes the program current; false, after reporting, when a stage or the link failed.
    bool LinkStages(std::initializer_list<std::pair<uint32_t, const char*>> stages);
};
} // namespace Graphics::Shaders
