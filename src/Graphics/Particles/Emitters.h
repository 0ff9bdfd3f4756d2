#pragma once

#include <cstdint>
#include <memory>

namespace Graphics::Particles
{
class ParticleSystem;
}

namespace Graphics::Particles::Emitters
{
// Decides how many particles a step adds and appends them with the emission defaults. Built for one
// system: its list of the step's new particles has room for that system's whole capacity.
class ParticleEmitter
{
public:
    explicit ParticleEmitter(const ParticleSystem& system);
    virtual ~ParticleEmitter() = default;
    ParticleEmitter& operator=(const ParticleEmitter&) = delete;

    // The burst of a reset; the number of particles appended.
    virtual uint32_t Start(ParticleSystem& system) = 0;
    // The particles of one step; the number appended.
    virtual uint32_t Emit(ParticleSystem& system, float dt, float time, float now) = 0;
    // The same class and settings with an empty list of its own.
    virtual std::unique_ptr<ParticleEmitter> Clone() const = 0;

    // Appends one particle at the system's placement with the defaults (white, life 10, size the scale);
    // false when the pool is full.
    bool EmitParticle(ParticleSystem& system);

    // The pool indices of the particles appended by the last Start or Emit, in order.
    uint32_t NewCount() const { return newCount; }
    uint32_t NewParticle(uint32_t i) const { return newParticles[i]; }
    uint64_t Capacity() const { return capacity; }

protected:
    // The settings of `other`, an empty list of the same capacity.
    ParticleEmitter(const ParticleEmitter& other);

    std::unique_ptr<uint32_t[]> newParticles;
    uint32_t newCount = 0;
    uint64_t capacity = 0;
};

// One particle per elapsed interval of 1 / rate seconds; a rate of 0 or below never emits.
class EmitConstant : public ParticleEmitter
{
public:
    EmitConstant(const ParticleSystem& system, float rate);

    uint32_t Start(ParticleSystem& system) override;
    uint32_t Emit(ParticleSystem& system, float dt, float time, float now) override;
    std::unique_ptr<ParticleEmitter> Clone() const override;

    float interval; // seconds; -1 for a rate of 0 or below (1 / -inf would be -0, which passes)
    float countdown;

private:
    // Brings a negative countdown back to 0 or above, whole intervals at a time.
    void PassIntervals();
};

// Tops the pool up to `count` particles in Start; emits nothing in the steps.
class EmitOnce : public ParticleEmitter
{
public:
    // The count is limited to the capacity.
    EmitOnce(const ParticleSystem& system, uint32_t count);

    uint32_t Start(ParticleSystem& system) override;
    uint32_t Emit(ParticleSystem& system, float dt, float time, float now) override;
    std::unique_ptr<ParticleEmitter> Clone() const override;

    uint32_t count;
};

// One particle per pending pulse of the system; a pulse that meets a full pool is used up without one.
class EmitPulse : public ParticleEmitter
{
public:
    explicit EmitPulse(const ParticleSystem& system);

    uint32_t Start(ParticleSystem& system) override;
    uint32_t Emit(ParticleSystem& system, float dt, float time, float now) override;
    std::unique_ptr<ParticleEmitter> Clone() const override;
};
} // namespace Graphics::Particles::Emitters
