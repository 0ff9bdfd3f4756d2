#include "Graphics/Particles/Emitters.h"

#include "Graphics/Particles/ParticleSystem.h"

#include <algorithm>
#include <cmath>

namespace Graphics::Particles::Emitters
{
ParticleEmitter::ParticleEmitter(const ParticleSystem& system)
    : newParticles(std::make_unique_for_overwrite<uint32_t[]>(system.MaxParticles())),
      capacity(system.MaxParticles())
{
}

ParticleEmitter::ParticleEmitter(const ParticleEmitter& other)
    : newParticles(std::make_unique_for_overwrite<uint32_t[]>(other.capacity)), capacity(other.capacity)
{
}

bool ParticleEmitter::EmitParticle(ParticleSystem& system)
{
    if (newCount >= capacity)
        return false;
    uint32_t index = system.AliveCount();
    Particle* p = system.Append();
    if (p == nullptr)
        return false;
    p->position = system.position;
    p->velocity = {0.0f, 0.0f};
    p->colour = {1.0f, 1.0f, 1.0f, 1.0f};
    p->baseAlpha = 1.0f;
    p->life = 10.0f;
    p->maxLife = 10.0f;
    p->rotation = system.rotation;
    p->size = system.scale;
    p->baseSize = system.scale;
    newParticles[newCount++] = index;
    return true;
}

EmitConstant::EmitConstant(const ParticleSystem& system, float rate)
    : ParticleEmitter(system), interval(rate > 0.0f ? 1.0f / rate : -1.0f), countdown(interval)
{
}

uint32_t EmitConstant::Start(ParticleSystem&)
{
    newCount = 0;
    return 0;
}

uint32_t EmitConstant::Emit(ParticleSystem& system, float dt, float, float)
{
    newCount = 0;
    if (!(interval >= 0.0f))
        return 0;
    countdown -= dt;
    // One particle per elapsed interval while the pool has room, so a step never emits more than the free
    // room.
    while (countdown < 0.0f && EmitParticle(system))
    {
        float next = countdown + interval;
        if (!(next > countdown))
        {
            // The interval no longer moves the countdown (an infinite rate, or one far below the
            // countdown's magnitude): the pool fills this step and the countdown starts afresh.
            while (EmitParticle(system))
            {
            }
            countdown = 0.0f;
            break;
        }
        countdown = next;
    }
    if (countdown < 0.0f)
        PassIntervals();
    return newCount;
}

void EmitConstant::PassIntervals()
{
    // The intervals that elapse at a full pool pass without particles, added one by one as when the pool
    // has room, unless there are too many: then all at once.
    constexpr int kMostAdded = 1 << 16;
    if (-static_cast<double>(countdown) / interval <= kMostAdded)
    {
        for (int added = 0; countdown < 0.0f && added <= kMostAdded; ++added)
            countdown += interval;
        if (countdown >= 0.0f)
            return;
    }
    double steps = std::ceil(-static_cast<double>(countdown) / interval);
    double passed = countdown + steps * interval;
    // An interval of 0 (an infinite rate) gives no number here: the countdown starts afresh.
    countdown = passed >= 0.0 ? static_cast<float>(passed) : 0.0f;
}

std::unique_ptr<ParticleEmitter> EmitConstant::Clone() const
{
    return std::unique_ptr<ParticleEmitter>(new EmitConstant(*this));
}

EmitOnce::EmitOnce(const ParticleSystem& system, uint32_t requested)
    : ParticleEmitter(system),
      count(
          static_cast<uint32_t>(std::min<uint64_t>(requested, static_cast<uint32_t>(system.MaxParticles()))))
{
}

uint32_t EmitOnce::Start(ParticleSystem& system)
{
    newCount = 0;
    while (system.AliveCount() < count)
    {
        if (!EmitParticle(system))
            break;
    }
    return newCount;
}

uint32_t EmitOnce::Emit(ParticleSystem&, float, float, float)
{
    newCount = 0;
    return 0;
}

std::unique_ptr<ParticleEmitter> EmitOnce::Clone() const
{
    return std::unique_ptr<ParticleEmitter>(new EmitOnce(*this));
}

EmitPulse::EmitPulse(const ParticleSystem& system) : ParticleEmitter(system) {}

uint32_t EmitPulse::Start(ParticleSystem&)
{
    newCount = 0;
    return 0;
}

uint32_t EmitPulse::Emit(ParticleSystem& system, float, float, float)
{
    newCount = 0;
    while (system.pendingPulses > 0)
    {
        if (system.AliveCount() >= system.MaxParticles())
        {
            // The pool stays full for the rest of the step: every remaining pulse is used up at once.
            system.pendingPulses = 0;
            break;
        }
        --system.pendingPulses;
        EmitParticle(system);
    }
    return newCount;
}

std::unique_ptr<ParticleEmitter> EmitPulse::Clone() const
{
    return std::unique_ptr<ParticleEmitter>(new EmitPulse(*this));
}
} // namespace Graphics::Particles::Emitters
