#pragma once

#include "Assets/Bitmap.h"
#include "Core/vec2.h"
#include "Graphics/Particles/Particle.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Graphics
{
class GraphicsSystem;
}

namespace Graphics::Particles
{
namespace Emitters
{
class ParticleEmitter;
}
namespace Initializers
{
class ParticleInitializer;
}
namespace Updaters
{
class ParticleUpdater;
}
namespace Terminators
{
class ParticleTerminator;
}

// A fixed-capacity pool of point particles driven by its plug-ins: the emitter adds particles, the
// initializers set up the new ones, the updaters change them every step and the terminator decides when a
// dead one leaves. Drawn as one batch of points through the shared particle program.
class ParticleSystem
{
public:
    // Builds the shared particle program when it has none yet and a context is current, then allocates the
    // pool once for the whole capacity.
    ParticleSystem(uint64_t maxParticles, float timeLeft);
    // A copy holds the same living particles and clones of every plug-in.
    ParticleSystem(const ParticleSystem& other);
    ParticleSystem& operator=(const ParticleSystem& other);
    // Moving hands the pool and the plug-ins over; the source is left empty, with capacity 0.
    ParticleSystem(ParticleSystem&& other) noexcept;
    ParticleSystem& operator=(ParticleSystem&& other) noexcept;
    ~ParticleSystem();

    // Runs the plug-ins' reset hooks and the emitter's start burst; keeps the pool and the time left.
    void Reset();
    // One step: lowers the time left, emits, then ages and processes every particle once.
    void Update(float dt, float time, float now);
    // Draws every particle in the pool as a point with the system's blend mode and texture; without a
    // texture the particles are plain white squares tinted by their colours.
    void Draw(GraphicsSystem& graphics);

    // Replacing a plug-in deletes the old one at once; the particles stay.
    void SetEmitter(std::unique_ptr<Emitters::ParticleEmitter> newEmitter);
    void SetTerminator(std::unique_ptr<Terminators::ParticleTerminator> newTerminator);
    void AddInitializer(std::unique_ptr<Initializers::ParticleInitializer> initializer);
    void AddUpdater(std::unique_ptr<Updaters::ParticleUpdater> updater);

    Emitters::ParticleEmitter* GetEmitter() const { return emitter.get(); }
    Terminators::ParticleTerminator* GetTerminator() const { return terminator.get(); }
    const std::vector<std::unique_ptr<Initializers::ParticleInitializer>>& GetInitializers() const
    {
        return initializers;
    }
    const std::vector<std::unique_ptr<Updaters::ParticleUpdater>>& GetUpdaters() const { return updaters; }

    uint64_t MaxParticles() const { return maxParticles; }
    uint32_t AliveCount() const { return aliveCount; }
    // The record at a pool index; entries below AliveCount are in use.
    Particle& GetParticle(uint32_t index) { return particles[index]; }
    const Particle& GetParticle(uint32_t index) const { return particles[index]; }
    // Appends a record at the end of the pool; null when the pool is full. For emitters.
    Particle* Append();

private:
    void CopyFrom(const ParticleSystem& other);
    void MoveFrom(ParticleSystem& other) noexcept;

    std::unique_ptr<Particle[]> particles; // entries 0 to aliveCount - 1 are in use
    uint32_t aliveCount = 0;

public:
    float timeLeft = 0.0f; // seconds; one-shot effects go once it falls below 0
    vec2 position;         // where new particles appear
    float scale = 1.0f;
    float rotation = 0.0f; // radians
    BlendMode blendMode = Normal;
    std::shared_ptr<Bitmap> texture; // none: plain white

private:
    std::unique_ptr<Emitters::ParticleEmitter> emitter;
    std::unique_ptr<Terminators::ParticleTerminator> terminator;
    std::vector<std::unique_ptr<Updaters::ParticleUpdater>> updaters;
    std::vector<std::unique_ptr<Initializers::ParticleInitializer>> initializers;
    uint64_t maxParticles = 0;

public:
    int32_t pendingPulses = 0; // pulses requested and not yet emitted
};
} // namespace Graphics::Particles
