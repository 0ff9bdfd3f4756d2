#include "Graphics/Particles/ParticleSystem.h"

#include "Assets/AssetManager.h"
#include "Graphics/GLError.h"
#include "Graphics/GLFunctions.h"
#include "Graphics/GraphicsSystem.h"
#include "Graphics/Particles/Emitters.h"
#include "Graphics/Particles/Initializers.h"
#include "Graphics/Particles/Terminators.h"
#include "Graphics/Particles/Updaters.h"
#include "Graphics/Shaders/ParticleDrawProgram.h"
#include "Platform/GLContext.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <string>
#include <utility>

namespace Graphics::Particles
{
namespace
{
// The name this file's GL error checks report.
constexpr const char* kSourceFile = "Graphics\\Particles\\ParticleSystem";

void CheckGL(int32_t line = __builtin_LINE())
{
    CheckGLError(kSourceFile, line);
}

// The first system built on a context builds the shared program; a failed build is tried again by the
// next. Without a current context there is nothing to build on yet.
void BuildSharedProgram()
{
    Shaders::ParticleDrawProgram& shared = Shaders::SharedParticleProgram();
    // A non-zero id means the program exists, so later systems skip the build. The function
    // pointer is tested too, because it stays null until the GL functions are loaded.
    if (shared.id != 0 || !Platform::HasCurrentGLContext() || glCreateShader == nullptr)
        return;
    std::string vertex = AssetManager::LoadShaderFile("Shaders/PVert.glsl");
    CheckGL();
    std::string geometry = AssetManager::LoadShaderFile("Shaders/PGeo.glsl");
    CheckGL();
    std::string fragment = AssetManager::LoadShaderFile("Shaders/PFrag.glsl");
    CheckGL();
    shared = Shaders::ParticleDrawProgram(vertex, geometry, fragment, "Particle Draw Shader");
    CheckGL();
}
} // namespace

ParticleSystem::ParticleSystem(uint64_t capacity, float secondsLeft)
    : timeLeft(secondsLeft), maxParticles(capacity)
{
    BuildSharedProgram();
    // The for_overwrite form skips zeroing, so a fresh record must be written before it is read.
    particles = std::make_unique_for_overwrite<Particle[]>(maxParticles);
}

ParticleSystem::ParticleSystem(const ParticleSystem& other)
{
    CopyFrom(other);
}

ParticleSystem& ParticleSystem::operator=(const ParticleSystem& other)
{
    // CopyFrom releases its own pool first, so copying a system onto itself would destroy the
    // source before it was read.
    if (this != &other)
        CopyFrom(other);
    return *this;
}

ParticleSystem::ParticleSystem(ParticleSystem&& other) noexcept
{
    MoveFrom(other);
}

ParticleSystem& ParticleSystem::operator=(ParticleSystem&& other) noexcept
{
    // A move onto itself would end with the updaters and initializers cleared.
    if (this != &other)
        MoveFrom(other);
    return *this;
}

// Defined here because the header only forward-declares the plug-in types, and unique_ptr needs
// the complete types to delete them.
ParticleSystem::~ParticleSystem() = default;

void ParticleSystem::CopyFrom(const ParticleSystem& other)
{
    particles.reset();
    emitter.reset();
    terminator.reset();
    updaters.clear();
    initializers.clear();

    // The full capacity is allocated but only the living front part is copied: with 40 of 1000
    // records alive, 1000 are allocated and 40 copied.
    particles = std::make_unique_for_overwrite<Particle[]>(other.maxParticles);
    std::copy(other.particles.get(), other.particles.get() + other.aliveCount, particles.get());
    aliveCount = other.aliveCount;
    timeLeft = other.timeLeft;
    // Plug-ins are cloned because each system owns its own; the texture below is shared instead.
    if (other.emitter != nullptr)
        emitter = other.emitter->Clone();
    if (other.terminator != nullptr)
        terminator = other.terminator->Clone();
    for (const auto& updater : other.updaters)
        updaters.push_back(updater->Clone());
    for (const auto& initializer : other.initializers)
        initializers.push_back(initializer->Clone());
    maxParticles = other.maxParticles;
    blendMode = other.blendMode;
    position = other.position;
    scale = other.scale;
    rotation = other.rotation;
    pendingPulses = other.pendingPulses;
    texture = other.texture;
}

void ParticleSystem::MoveFrom(ParticleSystem& other) noexcept
{
    // The pool is handed over, not copied; the emitter's list holds pool indices, so nothing dangles.
    particles = std::move(other.particles);
    // With both counts at 0 the source is still usable as an empty system: Update finds nothing to
    // visit and Append returns null.
    aliveCount = std::exchange(other.aliveCount, 0);
    maxParticles = std::exchange(other.maxParticles, 0);
    timeLeft = other.timeLeft;
    position = other.position;
    scale = other.scale;
    rotation = other.rotation;
    blendMode = other.blendMode;
    texture = std::move(other.texture);
    emitter = std::move(other.emitter);
    terminator = std::move(other.terminator);
    updaters = std::move(other.updaters);
    initializers = std::move(other.initializers);
    pendingPulses = other.pendingPulses;
    // A vector that was move-assigned from is valid but has unspecified contents, so the clearing
    // makes the source surely empty.
    other.updaters.clear();
    other.initializers.clear();
}

void ParticleSystem::SetEmitter(std::unique_ptr<Emitters::ParticleEmitter> newEmitter)
{
    emitter = std::move(newEmitter);
}

void ParticleSystem::SetTerminator(std::unique_ptr<Terminators::ParticleTerminator> newTerminator)
{
    terminator = std::move(newTerminator);
}

// Initializers run in the order they were added, so a later one can overwrite an earlier one's
// values. Null must not be passed, as the loops call each entry unchecked.
void ParticleSystem::AddInitializer(std::unique_ptr<Initializers::ParticleInitializer> initializer)
{
    initializers.push_back(std::move(initializer));
}

void ParticleSystem::AddUpdater(std::unique_ptr<Updaters::ParticleUpdater> updater)
{
    updaters.push_back(std::move(updater));
}

Particle* ParticleSystem::Append()
{
    if (aliveCount >= maxParticles)
        return nullptr;
    assert(particles != nullptr);
    return &particles[aliveCount++];
}

void ParticleSystem::Reset()
{
    // Initializers are reset before the burst, so that their reset hooks have run by the time they
    // treat its particles.
    for (const auto& initializer : initializers)
        initializer->Reset(*this);
    if (emitter != nullptr && emitter->Start(*this) != 0)
    {
        for (const auto& initializer : initializers)
            initializer->Initialize(*this, *emitter, 0.0f, 0.0f);
    }
    if (terminator != nullptr)
        terminator->Reset(*this);
    for (const auto& updater : updaters)
        updater->Reset(*this);
}

void ParticleSystem::Update(float dt, float time, float now)
{
    timeLeft -= dt;
    if (emitter != nullptr && emitter->Emit(*this, dt, time, now) != 0)
    {
        for (const auto& initializer : initializers)
            initializer->Initialize(*this, *emitter, time, now);
    }
    uint32_t i = 0;
    while (i < aliveCount)
    {
        Particle& p = particles[i];
        p.life -= dt;
        if (p.life > 0.0f)
        {
            for (const auto& updater : updaters)
                updater->Update(*this, p, dt, time, now);
        }
        else
        {
            // A life that is not a number never runs out, and no terminator's test would hold: the
            // particle leaves at once.
            bool leaves = std::isnan(p.life);
            if (!leaves && terminator != nullptr)
            {
                for (const auto& updater : updaters)
                {
                    if (updater->runWhileDying)
                        updater->Update(*this, p, dt, time, now);
                }
                leaves = terminator->Terminate(*this, p, dt, time, now);
            }
            if (leaves)
            {
                // The last particle takes this place and is processed next, at the same index.
                assert(i < aliveCount && aliveCount <= maxParticles);
                std::swap(particles[i], particles[aliveCount - 1]);
                --aliveCount;
                continue;
            }
        }
        ++i;
    }
}

void ParticleSystem::Draw(GraphicsSystem& graphics)
{
    if (blendMode == Additive)
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    else if (blendMode == Subtractive)
    {
        // The result is background minus source times alpha: 0.8 behind a source of 0.5 at alpha
        // 0.4 gives 0.6.
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        glBlendEquation(GL_FUNC_REVERSE_SUBTRACT);
    }
    graphics.UseProgram(Shaders::SharedParticleProgram());
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Without a texture of its own the system draws with plain white rather than what was bound last.
    const std::shared_ptr<Bitmap>& image = texture != nullptr ? texture : graphics.PlainWhiteTexture();
    // Textures are uploaded on first use, so the id may only be read after this step.
    if (image->texture == 0)
        graphics.UploadTexture(image);
    glBindTexture(GL_TEXTURE_2D, image->texture);
    CheckGL();

    glBegin(GL_POINTS);
    for (uint32_t i = 0; i < aliveCount; ++i)
    {
        const Particle& p = particles[i];
        // The colour must precede the vertex, which takes on the current colour when it is issued.
        glColor4f(p.colour.x, p.colour.y, p.colour.z, p.colour.w);
        // Rotation and size travel in the z and w components, so one vertex carries everything but
        // the colour.
        glVertex4f(p.position.x, p.position.y, p.rotation, p.size);
    }
    glEnd();

    if (blendMode != Normal)
    {
        glBlendEquation(GL_FUNC_ADD);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    CheckGL();
}
} // namespace Graphics::Particles
