/*
 * Builds shader programs from source strings in a live OpenGL context and judges the result by the
 * program's id, its attribute and uniform locations, and the captured log. The fixture supplies
 * the graphics system and its context, so the game's own programs are inspected as already built.
 * Tests that expect messages start a LogCapture before constructing the program, since the
 * messages are logged during construction. The last two tests read particle shaders from disk and
 * check what a build does to the program state shared with the graphics system.
 */
#include "Graphics/Shaders/RenderProgram.h"
#include "Debug/Logger.h"
#include "Graphics/GraphicsFixture.h"
#include "Graphics/Shaders/ParticleDrawProgram.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace
{
using Graphics::Shaders::RenderProgram;
using TestSupport::LogCapture;

const char* kVertex =
    "#version 330 compatibility\n"
    "layout(location = 0) in vec2 position;\n"
    "void main() { gl_Position = gl_ModelViewProjectionMatrix * vec4(position, 0.0, 1.0); }\n";
// The output depends on triangleColor, so the uniform stays active after linking and has a
// location for the copy test to compare.
const char* kFragment = "#version 330 compatibility\n"
                        "uniform vec4 triangleColor;\n"
                        "out vec4 outColor;\n"
                        "void main() { outColor = triangleColor; }\n";
// The version line is valid and the body is not, so this source fails in whichever stage it is
// given to: vertex, fragment or geometry.
const char* kBroken = "#version 330 compatibility\nvoid main() { this is not glsl }\n";

// A file that cannot be opened gives an empty string, not an error, so a wrong path shows up only
// later as a failed compile. Relative paths are resolved from the working directory.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

using ShaderPrograms = TestSupport::GraphicsFixture;

TEST_F(ShaderPrograms, GameShadersBuildWithTheirInterface)
{
    // Colours and texture rectangles come with the vertices.
    for (RenderProgram* program : {&graphics.debugProgram, &graphics.textureProgram})
    {
        EXPECT_NE(program->id, 0u) << program->name;
        EXPECT_EQ(program->positionAttribute, 0u) << program->name;
        EXPECT_EQ(program->colourAttribute, 2) << program->name;
        // OpenGL answers -1 for a name that is not an active uniform, so these two lines prove
        // that the per-draw colour and rectangle uniforms are absent.
        EXPECT_EQ(program->triangleColorLocation, -1) << program->name;
        EXPECT_EQ(program->uvArrLocation, -1) << program->name;
    }
    EXPECT_EQ(graphics.debugProgram.name, "Debug Shader");
    EXPECT_EQ(graphics.textureProgram.name, "Texture Shader");
    // The exact uniform location does not matter here, only that the sampler is active; the
    // attribute index below must match exactly.
    EXPECT_GE(graphics.textureProgram.textureColorLocation, 0);
    EXPECT_EQ(graphics.textureProgram.uvAttribute, 1);
    // The debug fragment stage has no sampler and no texture coordinates.
    EXPECT_EQ(graphics.debugProgram.textureColorLocation, -1);
    EXPECT_EQ(graphics.debugProgram.uvAttribute, -1);
}

TEST_F(ShaderPrograms, CompileFailureNamesTheStage)
{
    struct Case
    {
        const char* vertex;
        const char* fragment;
        // Number of "Failed to compile" messages, counted apart from the single "Failed to Create
        // program" message: two broken stages give 2 of the former and still 1 of the latter.
        int compileFailures;
        const char* stageLine;
    };
    const Case cases[] = {
        {kBroken, kFragment, 1,
         "Failed to Create program \"Texture Shader\": Vertex shader failed to compile"},
        {kVertex, kBroken, 1,
         "Failed to Create program \"Texture Shader\": Fragment shader failed to compile"},
        // Both broken: only the vertex stage is reported after the two compile logs.
        {kBroken, kBroken, 2, "Failed to Create program \"Texture Shader\": Vertex shader failed to compile"},
    };
    for (const Case& c : cases)
    {
        // A fresh capture for each case keeps the counts from adding up across the table.
        LogCapture log;
        RenderProgram program(c.vertex, c.fragment, "Texture Shader");
        EXPECT_EQ(program.id, 0u);
        EXPECT_EQ(log.Count("Graphics", Debug::Level::Error, "Failed to compile Shader!\n"),
                  static_cast<size_t>(c.compileFailures));
        EXPECT_EQ(log.Count("Graphics", Debug::Level::Error, "Failed to Create program"), 1u);
        EXPECT_TRUE(log.Contains("Graphics", Debug::Level::Error, c.stageLine));
        // A failed stage must not cause a follow-up OpenGL error, such as the one raised by
        // attaching shader 0 to a program.
        EXPECT_FALSE(log.Contains("Graphics", Debug::Level::Error, "OpenGL error")) << c.stageLine;
    }
}

TEST_F(ShaderPrograms, CompileLogFollowsTheMessage)
{
    LogCapture log;
    // Compiling a stage directly involves no program, so the compile message is the only line
    // expected.
    EXPECT_EQ(RenderProgram::CompileShader(kBroken, GL_VERTEX_SHADER), 0u);
    ASSERT_EQ(log.Lines().size(), 1u);
    const std::string& text = log.Lines()[0].message;
    // Searching backwards from index 0 can match only at the start, which makes this a prefix
    // test.
    ASSERT_EQ(text.rfind("Failed to compile Shader!\n", 0), 0u);
    EXPECT_GT(text.size(), std::string("Failed to compile Shader!\n").size()) << "the driver's log follows";
    // OpenGL's reported log length includes the terminating null, which must not end up inside the
    // message.
    EXPECT_EQ(text.find('\0'), std::string::npos);
}

TEST_F(ShaderPrograms, EmptySourceFromAMissingFileIsAFailedCompile)
{
    LogCapture log;
    RenderProgram program("", "", "Debug Shader");
    EXPECT_EQ(program.id, 0u);
    EXPECT_TRUE(log.Contains("Graphics", Debug::Level::Error,
                             "Failed to Create program \"Debug Shader\": Vertex shader failed to compile"));
}

TEST_F(ShaderPrograms, LinkFailureLogsTheLinkLog)
{
    // The fragment stage compiles but has no main function.
    const char* fragment = "#version 330 compatibility\n"
                           "out vec4 outColor;\n"
                           "void helper() { outColor = vec4(1.0); }\n";
    LogCapture log;
    RenderProgram program(kVertex, fragment, "Texture Shader");
    EXPECT_EQ(program.id, 0u);
    std::string prefix = "Failed to link program \"Texture Shader\": ";
    // This has to be an assertion: with no matching line, the loop below would check nothing and
    // still pass.
    ASSERT_EQ(log.Count("Graphics", Debug::Level::Error, prefix), 1u);
    for (const auto& line : log.Lines())
    {
        if (line.message.rfind(prefix, 0) == 0)
        {
            EXPECT_GT(line.message.size(), prefix.size()) << "the link log follows";
            EXPECT_EQ(line.message.find('\0'), std::string::npos);
        }
    }
}

TEST_F(ShaderPrograms, MissingPositionAttributeWarnsAndUsesOne)
{
    // Reads the built-in gl_Vertex, so the linked program has no attribute called "position" to
    // look up.
    const char* vertex = "#version 330 compatibility\n"
                         "void main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; }\n";
    LogCapture log;
    RenderProgram program(vertex, kFragment, "Debug Shader");
    EXPECT_NE(program.id, 0u);
    EXPECT_EQ(program.positionAttribute, 1u);
    EXPECT_TRUE(log.Contains("Graphics", Debug::Level::Warning,
                             " Shader Program \"Debug Shader\" does not use \"position\""));
}

TEST_F(ShaderPrograms, CopyAssignmentKeepsTheProgram)
{
    RenderProgram copy;
    EXPECT_EQ(copy.id, 0u);
    {
        // The inner scope destroys the source before the OpenGL program is queried through the
        // copy.
        RenderProgram built(kVertex, kFragment, "Debug Shader");
        copy = built;
        EXPECT_EQ(copy.id, built.id);
        EXPECT_EQ(copy.vertexShader, built.vertexShader);
        EXPECT_EQ(copy.fragmentShader, built.fragmentShader);
        EXPECT_EQ(copy.triangleColorLocation, built.triangleColorLocation);
        EXPECT_EQ(copy.name, "Debug Shader");
    }
    // Starts at 0 because the query writes nothing if the program name is no longer valid, and the
    // check then fails.
    GLint status = 0;
    Graphics::glGetProgramiv(copy.id, GL_LINK_STATUS, &status);
    EXPECT_EQ(status, GL_TRUE) << "the source's destruction leaves the OpenGL program";
}

TEST_F(ShaderPrograms, ParticleProgramBuildKeepsTheCurrentProgram)
{
    // Makes a known program current first, so that a build which binds its own and leaves it bound
    // is noticed.
    graphics.UseProgram(graphics.debugProgram);
    Graphics::Shaders::ParticleDrawProgram particles(ReadFile("Shaders/PVert.glsl"),
                                                     ReadFile("Shaders/PGeo.glsl"),
                                                     ReadFile("Shaders/PFrag.glsl"), "Particle Draw Shader");
    ASSERT_NE(particles.id, 0u);
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    // OpenGL's binding and the graphics system's record of it are checked separately, as one can
    // change without the other.
    EXPECT_EQ(static_cast<uint32_t>(current), graphics.debugProgram.id);
    EXPECT_EQ(graphics.GetCurrentProgram(), &graphics.debugProgram);

    // The next debug draw still uses the debug program.
    graphics.Clear();
    // The red square lies over the world origin, where the pixel is probed below.
    graphics.debugSquares.push_back({{0.0f, 0.0f}, {2.0f, 2.0f}, {1.0f, 0.0f, 0.0f, 1.0f}, 0.0f, false});
    DrawQueues();
    EXPECT_TRUE(Near(WorldPixel(0.0f, 0.0f), TestSupport::kRed));
}

TEST_F(ShaderPrograms, FailedParticleProgramLeavesIdZeroAndNamesTheGeometryStage)
{
    LogCapture log;
    // Only the geometry source is broken, so the message has to name that stage.
    Graphics::Shaders::ParticleDrawProgram particles(ReadFile("Shaders/PVert.glsl"), kBroken,
                                                     ReadFile("Shaders/PFrag.glsl"), "Particle Draw Shader");
    EXPECT_EQ(particles.id, 0u);
    EXPECT_TRUE(
        log.Contains("Graphics", Debug::Level::Error,
                     "Failed to Create program \"Particle Draw Shader\": Geometry shader failed to compile"));
    // The failed local build must not appear as the shared particle program.
    EXPECT_EQ(Graphics::Shaders::SharedParticleProgram().id, 0u);
}
} // namespace
