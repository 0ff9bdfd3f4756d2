/*
 * Decides in each step whether a dead particle leaves the pool, and until then fades or shrinks it
 * by its life, which keeps falling below 0 and so doubles as the timer.
 */
#include "Graphics/Particles/Terminators.h"

namespace Graphics::Particles::Terminators
{
void ParticleTerminator::Reset(ParticleSystem&) {}

bool BasicTerminator::Terminate(ParticleSystem&, Particle&, float, float, float)
{
    return true;
}

std::unique_ptr<ParticleTerminator> BasicTerminator::Clone() const
{
    return std::make_unique<BasicTerminator>(*this);
}

FadeOut::FadeOut(float fadeDuration) : duration(fadeDuration == 0.0f ? 0.0001f : fadeDuration) {}

bool FadeOut::Terminate(ParticleSystem&, Particle& p, float, float, float)
{
    // With a duration of 2, a life of -0.5 leaves 0.75 of the base alpha; 0 is reached at -2.
    p.colour.w = (p.life / duration + 1.0f) * p.baseAlpha;
    return p.life < -duration;
}

std::unique_ptr<ParticleTerminator> FadeOut::Clone() const
{
    return std::make_unique<FadeOut>(*this);
}

bool ScaleOut::Terminate(ParticleSystem&, Particle& p, float, float, float)
{
    if (duration != 0.0f)
        p.size = (p.life / duration + 1.0f) * p.baseSize;
    return p.life < -duration;
}

std::unique_ptr<ParticleTerminator> ScaleOut::Clone() const
{
    return std::make_unique<ScaleOut>(*this);
}
} // namespace Graphics::Particles::Terminators
