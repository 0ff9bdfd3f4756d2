/*
 * Gives freshly emitted particles their starting values. The emitter appends particles with
 * defaults and remembers their pool indices; an initializer then visits just those and overwrites
 * or shifts some of their fields, scaled by the system's placement. It must therefore run after
 * the emitter's Start or Emit and before the next one, which empties the list. Several
 * initializers can work on the same particles in turn: where two set the same field the later one
 * wins, while the position offsets add up.
 */
#include "Graphics/Particles/Initializers.h"

#include "Graphics/Particles/Emitters.h"
#include "Graphics/Particles/ParticleSystem.h"
#include "Platform/Random.h"

#include <cmath>

namespace Graphics::Particles::Initializers
{
namespace
{
// Calls `set` for every particle the emitter appended in this step.
template <class F> void ForEachNew(ParticleSystem& system, Emitters::ParticleEmitter& emitter, F set)
{
    // The indices refer to the pool of the system the emitter appended to, so both arguments must
    // belong together. A step without new particles does nothing.
    for (uint32_t i = 0; i < emitter.NewCount(); ++i)
        set(system.GetParticle(emitter.NewParticle(i)));
}
} // namespace

float RandomBetween(float min, float max)
{
    // Both sides are converted before the division; as integers the quotient would be cut to a
    // whole number.
    float r = static_cast<float>(Platform::Rand()) / static_cast<float>(Platform::kRandMax);
    // With r = 0.25, the range 2 to 6 gives 3. Equal ends always give that value, and a min above
    // max simply runs the range downwards.
    return min + r * (max - min);
}

void ParticleInitializer::Reset(ParticleSystem&) {}

BasicInitializer::BasicInitializer(float vx, float vy, float r, float g, float b, float a, float lifetime,
                                   float turn, float particleSize)
    : velocityX(vx), velocityY(vy), red(r), green(g), blue(b), alpha(a), life(lifetime), rotation(turn),
      size(particleSize)
{
}

void BasicInitializer::Initialize(ParticleSystem& system, Emitters::ParticleEmitter& emitter, float, float)
{
    const float s = system.scale;
    const float rot = system.rotation;
    ForEachNew(system, emitter,
               [&](Particle& p)
               {
                   // Life and maxLife start equal, so a particle begins with its full span ahead
                   // of it.
                   p.life = p.maxLife = life;
                   p.colour = {red, green, blue, alpha};
                   p.baseAlpha = alpha;
                   // The velocity grows with the system's scale but is not turned by its rotation;
                   // that goes into the particle's own rotation alone.
                   p.velocity = {velocityX * s, velocityY * s};
                   p.rotation = rot + rotation;
                   // The base size records the starting size beside the current one, as baseAlpha
                   // does for the alpha. Setting just one of a pair would leave them out of step.
                   p.size = p.baseSize = s * size;
               });
}

std::unique_ptr<ParticleInitializer> BasicInitializer::Clone() const
{
    // Copies the settings into a new object owned by the caller, so later changes to one do not
    // reach the other.
    return std::make_unique<BasicInitializer>(*this);
}

RandomInitializer::RandomInitializer(const RandomBlock& min, const RandomBlock& max)
    : minimum(min), maximum(max)
{
}

void RandomInitializer::Initialize(ParticleSystem& system, Emitters::ParticleEmitter& emitter, float, float)
{
    const float s = system.scale;
    const float rot = system.rotation;
    ForEachNew(system, emitter,
               [&](Particle& p)
               {
                   p.life = p.maxLife = RandomBetween(minimum.life, maximum.life);
                   // The channels are drawn independently: a range from black to white gives mixed
                   // hues, not just greys.
                   p.colour.x = RandomBetween(minimum.red, maximum.red);
                   p.colour.y = RandomBetween(minimum.green, maximum.green);
                   p.colour.z = RandomBetween(minimum.blue, maximum.blue);
                   p.colour.w = p.baseAlpha = RandomBetween(minimum.alpha, maximum.alpha);
                   float angle = RandomBetween(minimum.angle, maximum.angle) + rot;
                   float speed = RandomBetween(minimum.speed, maximum.speed) * s;
                   // Angles count from the positive y axis towards positive x: 0 gives (0, speed)
                   // and a quarter turn gives (speed, 0).
                   p.velocity = {std::sin(angle) * speed, std::cos(angle) * speed};
                   p.rotation = RandomBetween(minimum.rotation, maximum.rotation) + rot;
                   p.size = p.baseSize = RandomBetween(minimum.size, maximum.size) * s;
               });
}

std::unique_ptr<ParticleInitializer> RandomInitializer::Clone() const
{
    return std::make_unique<RandomInitializer>(*this);
}

RandomScale::RandomScale(float min, float max) : minimumSize(min), maximumSize(max) {}

// Replaces the size set before it, so it has to come after an initializer that sets one, such as
// BasicInitializer.
void RandomScale::Initialize(ParticleSystem& system, Emitters::ParticleEmitter& emitter, float, float)
{
    const float s = system.scale;
    ForEachNew(system, emitter,
               [&](Particle& p) { p.size = p.baseSize = RandomBetween(minimumSize, maximumSize) * s; });
}

std::unique_ptr<ParticleInitializer> RandomScale::Clone() const
{
    return std::make_unique<RandomScale>(*this);
}

RandomVelocity::RandomVelocity(float minAngle, float maxAngle, float minSpeed, float maxSpeed)
    : minimumAngle(minAngle), maximumAngle(maxAngle), minimumSpeed(minSpeed), maximumSpeed(maxSpeed)
{
}

void RandomVelocity::Initialize(ParticleSystem& system, Emitters::ParticleEmitter& emitter, float, float)
{
    const float s = system.scale;
    const float rot = system.rotation;
    ForEachNew(system, emitter,
               [&](Particle& p)
               {
                   float angle = RandomBetween(minimumAngle, maximumAngle) + rot;
                   float speed = RandomBetween(minimumSpeed, maximumSpeed) * s;
                   p.velocity = {std::sin(angle) * speed, std::cos(angle) * speed};
                   // Turns the particle to face its flight, undoing the sine and cosine above. The
                   // result is wrapped to between -pi and pi, so an angle of 4 with positive speed
                   // comes back as about -2.283. A negative speed makes it face the opposite way.
                   // The system's rotation is already in the angle and must not be added again.
                   p.rotation = std::atan2(p.velocity.x, p.velocity.y);
               });
}

std::unique_ptr<ParticleInitializer> RandomVelocity::Clone() const
{
    return std::make_unique<RandomVelocity>(*this);
}

SquareOffset::SquareOffset(float minX, float minY, float maxX, float maxY)
    : minimumX(minX), minimumY(minY), maximumX(maxX), maximumY(maxY)
{
}

void SquareOffset::Initialize(ParticleSystem& system, Emitters::ParticleEmitter& emitter, float, float)
{
    const float s = system.scale;
    ForEachNew(system, emitter,
               [&](Particle& p)
               {
                   float x = RandomBetween(minimumX, maximumX);
                   float y = RandomBetween(minimumY, maximumY);
                   // Adds to the position, so the emission point and earlier offsets are kept. The
                   // box is scaled but stays aligned with the axes when the system is rotated: at
                   // scale 2, a range of -1 to 1 reaches 2 units either way.
                   p.position = p.position + vec2{x * s, y * s};
               });
}

std::unique_ptr<ParticleInitializer> SquareOffset::Clone() const
{
    return std::make_unique<SquareOffset>(*this);
}

CircleOffset::CircleOffset(float minAngle, float minRadius, float maxAngle, float maxRadius)
    : minimumAngle(minAngle), minimumRadius(minRadius), maximumAngle(maxAngle), maximumRadius(maxRadius)
{
}

void CircleOffset::Initialize(ParticleSystem& system, Emitters::ParticleEmitter& emitter, float, float)
{
    const float s = system.scale;
    const float rot = system.rotation;
    ForEachNew(system, emitter,
               [&](Particle& p)
               {
                   float angle = RandomBetween(minimumAngle, maximumAngle) + rot;
                   // The radius is uniform, not the area, so particles gather towards the centre:
                   // from radius 0, about half of them land in the inner half of the radius, a
                   // quarter of the disc.
                   float radius = RandomBetween(minimumRadius, maximumRadius) * s;
                   p.position = p.position + vec2{std::sin(angle) * radius, std::cos(angle) * radius};
               });
}

std::unique_ptr<ParticleInitializer> CircleOffset::Clone() const
{
    return std::make_unique<CircleOffset>(*this);
}
} // namespace Graphics::Particles::Initializers
