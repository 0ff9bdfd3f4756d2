/*
 * Brings up and tears down the OpenGL context and keeps the state that drawing shares: camera,
 * viewport, current program, texture list and the fence of the last frame. Initialize works in a
 * fixed order, because entry points can be fetched only once the context is current and building
 * shaders needs them. In each frame Clear wipes the colour buffer and SwapBuffers presents the
 * result. Quads wait in the batch meanwhile, so the routines that change the projection, viewport
 * or program, or delete textures, flush it first; otherwise waiting quads would be drawn with the
 * wrong state.
 */
#include "Graphics/GraphicsSystem.h"

#include "Assets/AssetManager.h"
#include "Components/Graphics/ParticleComponent.h"
#include "Components/Graphics/SpriteComponent.h"
#include "Components/Graphics/SquareComponent.h"
#include "Components/Graphics/TextSpriteComponent.h"
#include "Core/Window.h"
#include "Debug/Logger.h"
#include "Graphics/GLError.h"
#include "Graphics/GLFunctions.h"
#include "Graphics/Shaders/ParticleDrawProgram.h"
#include "Lua/LuaSystem.h"

#include <algorithm>
#include <string>

namespace Graphics
{
namespace
{
// The longest a swap waits for the previous frame: a second, so that a lost fence cannot hang the loop.
constexpr GLuint64 kFrameWaitLimitNs = 1000000000u;

} // namespace

bool GraphicsSystem::InitContext(Window* window)
{
    if (window == nullptr)
    {
        Debug::LogError("Graphics", "Failed to Initialize: No Window passed");
        return false;
    }
    // Kept because both the swap and the release of the context in Shutdown need it.
    deviceContext = window->handle;
    renderContext = CreateRenderContext(deviceContext);
    if (!Platform::MakeGLContextCurrent(deviceContext, renderContext))
        Debug::FatalError("Graphics", "Failed to Initialize");
    return true;
}

Platform::GLContext GraphicsSystem::CreateRenderContext(Platform::WindowHandle dc)
{
    if (dc == nullptr)
        Debug::FatalError("Graphics", "Cannot create OpenGL Context without a DeviceContext");
    // The pixel format was requested when the window was created; what the driver granted is checked
    // once the context exists.
    if (!Platform::HasGLPixelFormat(dc))
        Debug::FatalError("Graphics", "Failed to create format");
    Platform::GLContext context = Platform::CreateGLContext(dc);
    if (context == nullptr)
        Debug::FatalError("Graphics", "Failed to create device context");
    Platform::GLPixelFormat format = Platform::GetGLPixelFormat();
    // 24 bits are 8 each for red, green and blue; a 16-bit format is refused here.
    if (format.colorBits < 24)
    {
        // No member holds the context yet, so Shutdown could not delete it; it has to go before
        // the fatal error.
        Platform::DeleteGLContext(context);
        Debug::FatalError("Graphics", "Failed to set pixel format");
    }
    return context;
}

bool GraphicsSystem::Initialize(Window* window)
{
    if (!InitContext(window))
        return false;
    CHECK_GL_ERROR();
    // Looking entry points up by name needs the context InitContext has just made current, and
    // compiling the shaders below goes through the pointers filled here.
    LoadGLFunctions();
    CHECK_GL_ERROR();
    // The query writes two values, width then height.
    GLint dims[2] = {0, 0};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, dims);
    maxViewport[0] = dims[0];
    maxViewport[1] = dims[1];
    CHECK_GL_ERROR();

    batch.Initialize();
    CHECK_GL_ERROR();

    std::string vertex = AssetManager::LoadShaderFile("Shaders/Vert.glsl");
    std::string fragment = AssetManager::LoadShaderFile("Shaders/Frag.glsl");
    std::string debugVertex = AssetManager::LoadShaderFile("Shaders/VertDEBUG.glsl");
    std::string debugFragment = AssetManager::LoadShaderFile("Shaders/FragDEBUG.glsl");
    CHECK_GL_ERROR();
    debugProgram = Shaders::RenderProgram(debugVertex, debugFragment, "Debug Shader");
    textureProgram = Shaders::RenderProgram(vertex, fragment, "Texture Shader");
    CHECK_GL_ERROR();
    LoadFont();
    CHECK_GL_ERROR();

    glClearColor(0.875f, 0.875f, 0.875f, 1.0f);
    CHECK_GL_ERROR();
    glEnable(GL_BLEND);
    // Ordinary alpha blending: a colour with alpha 0.75 counts for three quarters and what lies
    // behind it for one quarter.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    CHECK_GL_ERROR();
    return true;
}

void GraphicsSystem::RegisterLua(Lua::LuaSystem& lua)
{
    Components::Graphics::SquareComponent::RegisterLua(lua.GetState());
    Components::Graphics::SpriteComponent::RegisterLua(lua.GetState());
    Components::Graphics::TextSpriteComponent::RegisterLua(lua.GetState());
    Components::Graphics::ParticleComponent::RegisterLua(lua.GetState());
}

// The order matters: waiting quads are drawn while their textures exist, and GL objects are
// deleted while the context is still current. Only then is the context detached from the thread
// and deleted.
void GraphicsSystem::Shutdown()
{
    FlushQuads();
    for (const std::shared_ptr<Bitmap>& bitmap : textures)
    {
        if (bitmap != nullptr && bitmap->texture != 0)
        {
            glDeleteTextures(1, &bitmap->texture);
            // Others may still share the bitmap. UseTextured reads 0 as "not uploaded", so a draw
            // under a later context uploads it again instead of using a dead name.
            bitmap->texture = 0;
        }
    }
    textures.clear();
    if (lastFrame != nullptr)
        glDeleteSync(static_cast<GLsync>(lastFrame));
    lastFrame = nullptr;
    oneShotEffects.clear();
    Debug::LogMessage("Graphics", Debug::Level::Info, "Graphics is cleaning up");
    if (deviceContext != nullptr)
        Platform::MakeGLContextCurrent(deviceContext, nullptr);
    if (renderContext != nullptr)
        Platform::DeleteGLContext(renderContext);
    deviceContext = nullptr;
    renderContext = nullptr;
    currentProgram = nullptr;
    // The shared particle program went with the context; a later context builds its own.
    Shaders::SharedParticleProgram() = Shaders::ParticleDrawProgram();
}

void GraphicsSystem::Clear()
{
    Debug::ProfileScope graphics("Graphics");
    Debug::ProfileScope scope("Clear");
    // Quads still waiting are drawn now and wiped with the old picture; left in the batch they
    // would appear on top of the cleared buffer.
    FlushQuads();
    batch.Trim();
    CHECK_GL_ERROR();
    glClear(GL_COLOR_BUFFER_BIT);
    CHECK_GL_ERROR();
}

void GraphicsSystem::SwapBuffers()
{
    Debug::ProfileScope graphics("Graphics");
    if (deviceContext == nullptr)
        Debug::FatalError("Graphics", "Failed to swap Buffers: Device context has not been created yet!");
    Debug::ProfileScope scope("Swap Buffers");
    // What is still batched belongs to this frame and must reach the back buffer before the swap.
    FlushQuads();
    // The previous frame must be drawn before this one is queued, so the queue of frames stays bounded
    // whether or not a swap interval holds the loop back: a driver may accept the interval and not keep
    // it (an offscreen surface), and a software renderer queues frames without limit. With a working
    // interval the fence has long been passed; the frame itself stays uncapped.
    if (lastFrame != nullptr)
    {
        // The flush bit submits pending commands, so the wait is not for a fence that was never
        // sent. The result is not examined: after a timeout the loop simply goes on.
        glClientWaitSync(static_cast<GLsync>(lastFrame), GL_SYNC_FLUSH_COMMANDS_BIT, kFrameWaitLimitNs);
        glDeleteSync(static_cast<GLsync>(lastFrame));
        lastFrame = nullptr;
    }
    Platform::SwapGLBuffers(deviceContext);
    // Placed behind the swap, the fence signals once the GPU has finished the commands issued
    // before it; the next call waits for that.
    lastFrame = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
}

// Goes through a fetched pointer, so LoadGLFunctions must have run. An interval of 1 waits for one
// vertical refresh per swap, 0 for none.
void GraphicsSystem::SetVSync(bool on)
{
    vsync = on ? 1 : 0;
    wglSwapIntervalEXT(on ? 1 : 0);
}

void GraphicsSystem::SetCamera(vec2 position, float height)
{
    FlushQuads();
    camera = position;
    viewHeight = height;
    float halfHeight = height / 2.0f;
    // The aspect is height over width, so dividing by it widens the view. At 1600 by 800 pixels it
    // is 0.5: a height of 20 gives half extents of 10 and 20, a view 40 units wide.
    float halfWidth = halfHeight / aspect;
    glMatrixMode(GL_PROJECTION);
    // glOrtho multiplies the current matrix, so without this reset each camera would be stacked on
    // the one before.
    glLoadIdentity();
    glOrtho(position.x - halfWidth, position.x + halfWidth, position.y - halfHeight, position.y + halfHeight,
            -1.0, 1.0);
}

void GraphicsSystem::Resize(uint32_t width, uint32_t height)
{
    // A zero width would divide by zero in the aspect, and a zero height would do so later, where
    // SetCamera divides by the aspect.
    if (width == 0 || height == 0)
        return;
    screenWidth = width;
    screenHeight = height;
    aspect = static_cast<float>(height) / static_cast<float>(width);
    FlushQuads();
    CHECK_GL_ERROR();
    glViewport(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
    CHECK_GL_ERROR();
    // The projection depends on the aspect, so it is rebuilt. The view keeps its height in world
    // units and only its width changes.
    SetCamera(camera, viewHeight);
}

vec2 GraphicsSystem::ScreenToWorld(vec2 pixel) const
{
    // Without a known screen size there is no pixel grid to map; every pixel is the view's centre.
    if (screenWidth == 0 || screenHeight == 0)
        return camera;
    // Inverse of the projection in SetCamera. With the camera at (0, 0), height 20 and a 1600 by
    // 800 screen, pixel (1600, 0) gives x = 0.5 * 20 / 0.5 = 20 and y = 0.5 * 20 = 10, the top
    // right corner.
    float x = camera.x + (pixel.x / static_cast<float>(screenWidth) - 0.5f) * viewHeight / aspect;
    float y = camera.y + (0.5f - pixel.y / static_cast<float>(screenHeight)) * viewHeight;
    return {x, y};
}

// The bitmap must not be null or already uploaded: a second call would overwrite the only record
// of the first texture name and list the bitmap twice.
void GraphicsSystem::UploadTexture(const std::shared_ptr<Bitmap>& bitmap)
{
    glGenTextures(1, &bitmap->texture);
    glBindTexture(GL_TEXTURE_2D, bitmap->texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // The default minifying filter expects mipmaps; with only level 0 supplied, the texture would
    // be incomplete without this.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(bitmap->width),
                 static_cast<GLsizei>(bitmap->height), 0, GL_RGBA, GL_UNSIGNED_BYTE, bitmap->pixels.get());
    textures.push_back(bitmap);
}

uint32_t GraphicsSystem::ReleaseUnusedTextures()
{
    // Batched quads may still refer to a texture about to be deleted.
    FlushQuads();
    uint32_t released = 0;
    size_t i = 0;
    while (i < textures.size())
    {
        // A count of 1 is the list's own share. The font and the plain white bitmap have a second
        // share in their members, so they stay.
        if (textures[i] == nullptr || textures[i].use_count() != 1)
        {
            ++i;
            continue;
        }
        glDeleteTextures(1, &textures[i]->texture);
        textures[i]->texture = 0;
        // The last entry takes this place and is examined next.
        textures[i] = std::move(textures.back());
        // If the released entry was the last, the move above was onto itself and this simply drops
        // it.
        textures.pop_back();
        ++released;
    }
    return released;
}

const std::shared_ptr<Bitmap>& GraphicsSystem::PlainWhiteTexture()
{
    if (plainWhite == nullptr)
    {
        auto pixels = std::make_unique<uint8_t[]>(4);
        // Four bytes of 255 make one opaque white RGBA pixel.
        std::fill(pixels.get(), pixels.get() + 4, uint8_t{255});
        plainWhite = std::make_shared<Bitmap>(1, 1, std::move(pixels), "Plain White");
    }
    return plainWhite;
}

void GraphicsSystem::UseProgram(Shaders::Program& program)
{
    // Programs are told apart by address, so a program must stay in place while it is current.
    // Returning early also lets draws with the same program keep collecting in one batch.
    if (currentProgram == &program)
        return;
    FlushQuads();
    if (currentProgram != nullptr)
        currentProgram->Unbind();
    program.Bind();
    currentProgram = &program;
}

void GraphicsSystem::FlushQuads()
{
    batch.Flush();
}
} // namespace Graphics
