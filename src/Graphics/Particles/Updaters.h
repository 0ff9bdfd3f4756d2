#pragma once

#include "Graphics/Particles/Particle.h"

#include <memory>

namespace Graphics::Particles
{
class ParticleSystem;
}

namespace Graphics::Particles::Updaters
{
// Changes a particle every step. With `runWhileDying` set it also runs on dead particles for as long as
// the system's terminator keeps them.
class ParticleUpdater
{
public:
    virtual ~ParticleUpdater() = default;
    virtual void Reset(ParticleSystem& system);
    virtual void Update(ParticleSystem& system, Particle& p, float dt, float time, float now) = 0;
    virtual std::unique_ptr<ParticleUpdater> Clone() const = 0;

    bool runWhileDying = false;
};

// Slows the velocity by drag per second.
class DragUpdater : public ParticleUpdater
{
public:
    explicit DragUpdater(float dragPerSecond) : drag(dragPerSecond) {}
    void Update(ParticleSystem& system, Particle& p, float dt, float time, float now) override;
    std::unique_ptr<ParticleUpdater> Clone() const override;

    float drag;
};

// Moves the particle by its velocity.
class PositionUpdater : public ParticleUpdater
{
public:
    void Update(ParticleSystem& system, Particle& p, float dt, float time, float now) override;
    std::unique_ptr<ParticleUpdater> Clone() const override;
};

// Pulls towards a centre given in the system's own frame, weakening with the distance.
class VortexUpdater : public ParticleUpdater
{
public:
    VortexUpdater(float x, float y, float pull) : centreX(x), centreY(y), strength(pull) {}
    void Update(ParticleSystem& system, Particle& p, float dt, float time, float now) override;
    std::unique_ptr<ParticleUpdater> Clone() const override;

    float centreX, centreY, strength;
};

// Raises the alpha from 0 to the base alpha over the first `duration` seconds of age.
class FadeInUpdater : public ParticleUpdater
{
public:
    explicit FadeInUpdater(float fadeDuration) : duration(fadeDuration) {}
    void Update(ParticleSystem& system, Particle& p, float dt, float time, float now) override;
    std::unique_ptr<ParticleUpdater> Clone() const override;

    float duration;
};

// Grows the size from 0 to the base size over the first `duration` seconds of age.
class ScaleInUpdater : public ParticleUpdater
{
public:
    explicit ScaleInUpdater(float scaleDuration) : duration(scaleDuration) {}
    void Update(ParticleSystem& system, Particle& p, float dt, float time, float now) override;
    std::unique_ptr<ParticleUpdater> Clone() const override;

    float duration;
};

// Grows the base size, and with it the size, by rate per second.
class LinearScaleUpdater : public ParticleUpdater
{
public:
    explicit LinearScaleUpdater(float perSecond) : rate(perSecond) {}
    void Update(ParticleSystem& system, Particle& p, float dt, float time, float now) override;
    std::unique_ptr<ParticleUpdater> Clone() const override;

    float rate;
};

// Accelerates by a constant force, scaled by the system.
class ForceUpdater : public ParticleUpdater
{
public:
    ForceUpdater(float x, float y) : forceX(x), forceY(y) {}
    void Update(ParticleSystem& system, Particle& p, float dt, float time, float now) override;
    std::unique_ptr<ParticleUpdater> Clone() const override;

    float forceX, forceY;
};

// Colours the particle by a hue that turns once for every 2 pi seconds of life; alpha is kept.
class HueUpdater : public ParticleUpdater
{
public:
    void Update(ParticleSystem& system, Particle& p, float dt, float time, float now) override;
    std::unique_ptr<ParticleUpdater> Clone() const override;
};

// Full-saturation, full-value red, green and blue of a hue in degrees, [0, 360).
vec4 HueColour(float degrees, float alpha);
} // namespace Graphics::Particles::Updaters
