#pragma once

#include <memory>

namespace Graphics::Particles
{
class ParticleSystem;
namespace Emitters
{
class ParticleEmitter;
}
} // namespace Graphics::Particles

namespace Graphics::Particles::Initializers
{
// Sets up the particles an emitter appended in the current step, partly at random. Angles are radians; a
// direction of angle a is (sin a, cos a), so angle 0 points along +y.
class ParticleInitializer
{
public:
    virtual ~ParticleInitializer() = default;
    virtual void Reset(ParticleSystem& system);
    // Treats every new particle of the emitter in turn.
    virtual void Initialize(ParticleSystem& system, Emitters::ParticleEmitter& emitter, float time,
                            float now) = 0;
    virtual std::unique_ptr<ParticleInitializer> Clone() const = 0;
};

// Fixed velocity, colour, life, rotation and size, scaled and turned by the system.
class BasicInitializer : public ParticleInitializer
{
public:
    BasicInitializer(float velocityX, float velocityY, float red, float green, float blue, float alpha,
                     float life, float rotation, float size);
    void Initialize(ParticleSystem& system, Emitters::ParticleEmitter& emitter, float time,
                    float now) override;
    std::unique_ptr<ParticleInitializer> Clone() const override;

    float velocityX, velocityY, red, green, blue, alpha, life, rotation, size;
};

// The values of one block of angle, speed, red, green, blue, alpha, life, rotation and size.
struct RandomBlock
{
    float angle, speed, red, green, blue, alpha, life, rotation, size;
};

// Every value drawn between the minimum and the maximum block.
class RandomInitializer : public ParticleInitializer
{
public:
    RandomInitializer(const RandomBlock& minimum, const RandomBlock& maximum);
    void Initialize(ParticleSystem& system, Emitters::ParticleEmitter& emitter, float time,
                    float now) override;
    std::unique_ptr<ParticleInitializer> Clone() const override;

    RandomBlock minimum, maximum;
};

// A random size, scaled by the system.
class RandomScale : public ParticleInitializer
{
public:
    RandomScale(float minimumSize, float maximumSize);
    void Initialize(ParticleSystem& system, Emitters::ParticleEmitter& emitter, float time,
                    float now) override;
    std::unique_ptr<ParticleInitializer> Clone() const override;

    float minimumSize, maximumSize;
};

// A random direction and speed; the particle turns to face its velocity.
class RandomVelocity : public ParticleInitializer
{
public:
    RandomVelocity(float minimumAngle, float maximumAngle, float minimumSpeed, float maximumSpeed);
    void Initialize(ParticleSystem& system, Emitters::ParticleEmitter& emitter, float time,
                    float now) override;
    std::unique_ptr<ParticleInitializer> Clone() const override;

    float minimumAngle, maximumAngle, minimumSpeed, maximumSpeed;
};

// A random offset inside a rectangle, scaled but not turned by the system.
class SquareOffset : public ParticleInitializer
{
public:
    SquareOffset(float minimumX, float minimumY, float maximumX, float maximumY);
    void Initialize(ParticleSystem& system, Emitters::ParticleEmitter& emitter, float time,
                    float now) override;
    std::unique_ptr<ParticleInitializer> Clone() const override;

    float minimumX, minimumY, maximumX, maximumY;
};

// A random offset in a ring sector, scaled and turned by the system.
class CircleOffset : public ParticleInitializer
{
public:
    CircleOffset(float minimumAngle, float minimumRadius, float maximumAngle, float maximumRadius);
    void Initialize(ParticleSystem& system, Emitters::ParticleEmitter& emitter, float time,
                    float now) override;
    std::unique_ptr<ParticleInitializer> Clone() const override;

    float minimumAngle, minimumRadius, maximumAngle, maximumRadius;
};

// A value between min and max drawn from the process-wide generator: min + r * (max - min) with
// r = k / 32767.
float RandomBetween(float min, float max);
} // namespace Graphics::Particles::Initializers
