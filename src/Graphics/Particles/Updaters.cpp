/*
 * Changes one particle at a time, once per step, in its motion, alpha, size or colour. The system
 * calls its updaters in the order they were added, so a position update sees only the velocity
 * changes made before it. Fades and scale-ins are recomputed from age and a base value, while
 * motion and linear scaling accumulate over dt.
 */
#include "Graphics/Particles/Updaters.h"

#include "Graphics/Particles/ParticleSystem.h"

#include <cmath>
#include <numbers>

namespace Graphics::Particles::Updaters
{
namespace
{
float Age(const Particle& p)
{
    return p.maxLife - p.life;
}

// age / duration, at most 1; a duration of 0 or below counts as already over, so nothing divides by 0.
float Progress(const Particle& p, float duration)
{
    // The negated test also catches a NaN duration.
    if (!(duration > 0.0f))
        return 1.0f;
    float t = Age(p) / duration;
    return t < 1.0f ? t : 1.0f;
}
} // namespace

void ParticleUpdater::Reset(ParticleSystem&) {}

void DragUpdater::Update(ParticleSystem&, Particle& p, float dt, float, float)
{
    p.velocity = p.velocity - p.velocity * drag * dt;
}

std::unique_ptr<ParticleUpdater> DragUpdater::Clone() const
{
    return std::make_unique<DragUpdater>(*this);
}

void PositionUpdater::Update(ParticleSystem&, Particle& p, float dt, float, float)
{
    p.position = p.position + p.velocity * dt;
}

std::unique_ptr<ParticleUpdater> PositionUpdater::Clone() const
{
    return std::make_unique<PositionUpdater>(*this);
}

void VortexUpdater::Update(ParticleSystem& system, Particle& p, float dt, float, float)
{
    const float s = system.scale;
    // The centre is turned with the system the way directions are (angle 0 along +y), and scaled.
    const float c = std::cos(system.rotation);
    const float sn = std::sin(system.rotation);
    // With a rotation of pi / 2, a centre of (0, 1) becomes (1, 0) before scaling.
    vec2 centre{(centreX * c + centreY * sn) * s, (centreY * c - centreX * sn) * s};
    vec2 d = system.position + centre - p.position;
    // Squared distance in the system's unscaled units.
    float q = (d.x * d.x + d.y * d.y) / (s * s);
    // At the centre itself (or with a scale of 0) there is no direction to pull in.
    if (!(q > 0.0f))
        return;
    float f = strength / q;
    // The offset d is not normalised, so the pull falls with the distance rather than its square:
    // at scale 1 and strength 10 it is 5 per second at distance 2 and 2.5 at distance 4.
    vec2 change = d * f * s * dt;
    // Very close to the centre the division can overflow; one infinite or NaN velocity would spoil
    // the position for good.
    if (std::isfinite(change.x) && std::isfinite(change.y))
        p.velocity = p.velocity + change;
}

std::unique_ptr<ParticleUpdater> VortexUpdater::Clone() const
{
    return std::make_unique<VortexUpdater>(*this);
}

void FadeInUpdater::Update(ParticleSystem&, Particle& p, float, float, float)
{
    p.colour.w = Progress(p, duration) * p.baseAlpha;
}

std::unique_ptr<ParticleUpdater> FadeInUpdater::Clone() const
{
    return std::make_unique<FadeInUpdater>(*this);
}

void ScaleInUpdater::Update(ParticleSystem&, Particle& p, float, float, float)
{
    p.size = Progress(p, duration) * p.baseSize;
}

std::unique_ptr<ParticleUpdater> ScaleInUpdater::Clone() const
{
    return std::make_unique<ScaleInUpdater>(*this);
}

void LinearScaleUpdater::Update(ParticleSystem&, Particle& p, float dt, float, float)
{
    // The base grows too, so a later ScaleOut shrinks from the size reached.
    p.baseSize += rate * dt;
    p.size = p.baseSize;
}

std::unique_ptr<ParticleUpdater> LinearScaleUpdater::Clone() const
{
    return std::make_unique<LinearScaleUpdater>(*this);
}

void ForceUpdater::Update(ParticleSystem& system, Particle& p, float dt, float, float)
{
    p.velocity = p.velocity + vec2{forceX, forceY} * dt * system.scale;
}

std::unique_ptr<ParticleUpdater> ForceUpdater::Clone() const
{
    return std::make_unique<ForceUpdater>(*this);
}

vec4 HueColour(float degrees, float alpha)
{
    float h = degrees / 60.0f;
    // Ramps up and down between 0 and 1 across each pair of 60-degree sectors. A hue of 90 gives h
    // = 1.5 and x = 0.5, so case 1 returns (0.5, 1, 0).
    float x = 1.0f - std::fabs(std::fmod(h, 2.0f) - 1.0f);
    switch (static_cast<int>(h))
    {
    case 0:
        return {1.0f, x, 0.0f, alpha};
    case 1:
        return {x, 1.0f, 0.0f, alpha};
    case 2:
        return {0.0f, 1.0f, x, alpha};
    case 3:
        return {0.0f, x, 1.0f, alpha};
    case 4:
        return {x, 0.0f, 1.0f, alpha};
    default:
        return {1.0f, 0.0f, x, alpha};
    }
}

void HueUpdater::Update(ParticleSystem&, Particle& p, float, float, float)
{
    // Life is read as radians and negated, so the hue rises as life runs down: a life of 1 gives
    // about -57.3, which wraps to 302.7.
    float hue = -p.life * 180.0f / std::numbers::pi_v<float>;
    // fmod keeps a long-dead particle's hue exact; the loops settle rounding at the ends.
    hue = std::fmod(hue, 360.0f);
    while (hue < 0.0f)
        hue += 360.0f;
    while (hue >= 360.0f)
        hue -= 360.0f;
    // An infinite life makes fmod return NaN, which passes both loops; the particle then keeps its
    // colour.
    if (!std::isfinite(hue))
        return;
    p.colour = HueColour(hue, p.colour.w);
}

std::unique_ptr<ParticleUpdater> HueUpdater::Clone() const
{
    return std::make_unique<HueUpdater>(*this);
}
} // namespace Graphics::Particles::Updaters
