#pragma once

#include "Graphics/Particles/Particle.h"

#include <memory>

namespace Graphics::Particles
{
class ParticleSystem;
}

namespace Graphics::Particles::Terminators
{
// Decides when a dead particle (life 0 or less) leaves the pool; may change it meanwhile.
class ParticleTerminator
{
public:
    virtual ~ParticleTerminator() = default;
    virtual void Reset(ParticleSystem& system);
    // True when the particle is to be removed.
    virtual bool Terminate(ParticleSystem& system, Particle& p, float dt, float time, float now) = 0;
    virtual std::unique_ptr<ParticleTerminator> Clone() const = 0;
};

// Removes a particle in the step in which it dies.
class BasicTerminator : public ParticleTerminator
{
public:
    bool Terminate(ParticleSystem& system, Particle& p, float dt, float time, float now) override;
    std::unique_ptr<ParticleTerminator> Clone() const override;
};

// Fades the alpha out over `duration` seconds after death, then removes the particle. A duration of 0
// is stored as 0.0001.
class FadeOut : public ParticleTerminator
{
public:
    explicit FadeOut(float fadeDuration);
    bool Terminate(ParticleSystem& system, Particle& p, float dt, float time, float now) override;
    std::unique_ptr<ParticleTerminator> Clone() const override;

    float duration;
};

// Shrinks the size over `duration` seconds after death, then removes the particle. With a duration of 0
// the particle keeps its size until its life falls below 0.
class ScaleOut : public ParticleTerminator
{
public:
    explicit ScaleOut(float scaleDuration) : duration(scaleDuration) {}
    bool Terminate(ParticleSystem& system, Particle& p, float dt, float time, float now) override;
    std::unique_ptr<ParticleTerminator> Clone() const override;

    float duration;
};
} // namespace Graphics::Particles::Terminators
