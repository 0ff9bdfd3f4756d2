// The one-shot particle effects of the graphics system.
#include "Graphics/GraphicsSystem.h"
#include "Graphics/Particles/Emitters.h"
#include "Graphics/Particles/Initializers.h"
#include "Graphics/Particles/Terminators.h"
#include "Graphics/Particles/Updaters.h"

#include <numbers>

namespace Graphics
{
void GraphicsSystem::SpawnParticles(const vec2& position, const vec4& colour, int32_t count, float minSpeed,
                                    float maxSpeed, float size, float life, float fade)
{
    using namespace Particles;
    // A negative count would be an enormous capacity; it makes an empty effect.
    uint32_t capacity = count > 0 ? static_cast<uint32_t>(count) : 0u;
    auto effect = std::make_unique<ParticleSystem>(capacity, life + fade);
    effect->position = position;
    effect->SetEmitter(std::make_unique<Emitters::EmitOnce>(*effect, capacity));
    effect->AddInitializer(std::make_unique<Initializers::BasicInitializer>(
        0.0f, 0.0f, colour.x, colour.y, colour.z, colour.w, life, 0.0f, size));
    constexpr float pi = std::numbers::pi_v<float>;
    effect->AddInitializer(std::make_unique<Initializers::RandomVelocity>(-pi, pi, minSpeed, maxSpeed));
    auto move = std::make_unique<Updaters::PositionUpdater>();
    move->runWhileDying = true;
    effect->AddUpdater(std::move(move));
    auto hue = std::make_unique<Updaters::HueUpdater>();
    hue->runWhileDying = true;
    effect->AddUpdater(std::move(hue));
    effect->SetTerminator(std::make_unique<Terminators::FadeOut>(fade));
    // The burst exists from the moment of the call.
    effect->Reset();
    oneShotEffects.push_back(std::move(effect));
}
} // namespace Graphics
