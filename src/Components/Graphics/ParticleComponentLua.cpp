// The "Particle" script type: plug-ins chosen by kind names.
#include "Components/ComponentScriptType.h"
#include "Components/Graphics/ParticleComponent.h"
#include "Graphics/Particles/Emitters.h"
#include "Graphics/Particles/Initializers.h"
#include "Graphics/Particles/Terminators.h"
#include "Graphics/Particles/Updaters.h"
#include "Lua/StackHelpers.h"

#include "lauxlib.h"
#include "lua.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>

namespace Components::Graphics
{
namespace
{
using namespace ::Graphics::Particles;

// N numbers from argument 3 on, read in argument order so that the first bad one is reported.
template <size_t N> std::array<float, N> Numbers(lua_State* L)
{
    // Argument 1 is the component and 2 the kind name, so the values start at 3: Numbers<4> reads
    // arguments 3 to 6.
    std::array<float, N> values;
    for (size_t i = 0; i < N; ++i)
        values[i] = Lua::CheckFloat(L, 3 + static_cast<int>(i));
    return values;
}

bool Is(const char* kind, const char* name)
{
    return std::strcmp(kind, name) == 0;
}

// Numeric arguments are checked before the emitter is built, so a bad one raises its Lua error
// before the system is handed anything.
int SetEmitter(lua_State* L)
{
    ParticleComponent* component = ParticleComponent::CheckLua(L);
    const char* kind = luaL_checkstring(L, 2);
    ParticleSystem& system = component->system;
    if (Is(kind, "Constant"))
        system.SetEmitter(std::make_unique<Emitters::EmitConstant>(system, Lua::CheckFloat(L, 3)));
    else if (Is(kind, "Once"))
    {
        // Taken as unsigned 32 bits, so -1 asks for the whole capacity; the emitter limits it.
        auto count = static_cast<uint32_t>(luaL_checkinteger(L, 3));
        // The cast keeps the low 32 bits: -1 arrives as 4294967295, and 4294967301 as 5.
        system.SetEmitter(std::make_unique<Emitters::EmitOnce>(system, count));
    }
    else if (Is(kind, "Pulse"))
        system.SetEmitter(std::make_unique<Emitters::EmitPulse>(system));
    else
        return luaL_error(L, "Emitter type: %s not found", kind);
    return 0;
}

int SetInitializer(lua_State* L)
{
    ParticleComponent* component = ParticleComponent::CheckLua(L);
    const char* kind = luaL_checkstring(L, 2);
    // Stays empty until a kind has matched and its arguments have been read; an unknown kind or a
    // bad number raises an error before AddInitializer is reached.
    std::unique_ptr<Initializers::ParticleInitializer> initializer;
    if (Is(kind, "RandomVelocity"))
    {
        // Each range is given as a pair here, minimum then maximum, unlike the Circle offset,
        // which takes both minimums first.
        auto [minAngle, maxAngle, minSpeed, maxSpeed] = Numbers<4>(L);
        initializer = std::make_unique<Initializers::RandomVelocity>(minAngle, maxAngle, minSpeed, maxSpeed);
    }
    else if (Is(kind, "RandomScale"))
    {
        auto [minSize, maxSize] = Numbers<2>(L);
        initializer = std::make_unique<Initializers::RandomScale>(minSize, maxSize);
    }
    else if (Is(kind, "Random"))
    {
        // Arguments 3 to 11 form the minimum block and 12 to 20 the maximum, in the same field
        // order; all eighteen are required.
        std::array<float, 18> v = Numbers<18>(L);
        Initializers::RandomBlock minimum{v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]};
        Initializers::RandomBlock maximum{v[9], v[10], v[11], v[12], v[13], v[14], v[15], v[16], v[17]};
        initializer = std::make_unique<Initializers::RandomInitializer>(minimum, maximum);
    }
    else if (Is(kind, "Basic"))
    {
        auto [vx, vy] = Numbers<2>(L);
        // Absent or nil optional arguments take their defaults: white, life 10, rotation 0, size 1.
        const float defaults[7] = {1.0f, 1.0f, 1.0f, 1.0f, 10.0f, 0.0f, 1.0f};
        float v[7];
        // The optional values are arguments 5 to 11: colour in 5 to 8, life in 9, rotation in 10,
        // size in 11. Passing nil for 5 to 8 and then 2 gives a white particle with life 2,
        // rotation 0 and size 1.
        for (int i = 0; i < 7; ++i)
            v[i] = Lua::OptFloat(L, 5 + i, defaults[i]);
        initializer = std::make_unique<Initializers::BasicInitializer>(vx, vy, v[0], v[1], v[2], v[3], v[4],
                                                                       v[5], v[6]);
    }
    else
        return luaL_error(L, "Initializer type: %s not found", kind);
    component->system.AddInitializer(std::move(initializer));
    return 0;
}

// An offset is itself an initializer and goes through the same AddInitializer call as those of
// SetInitializer, so the order of the script's calls is the order in which the system receives
// them.
int SetOffset(lua_State* L)
{
    ParticleComponent* component = ParticleComponent::CheckLua(L);
    const char* kind = luaL_checkstring(L, 2);
    std::unique_ptr<Initializers::ParticleInitializer> offset;
    if (Is(kind, "Square"))
    {
        auto [minX, minY, maxX, maxY] = Numbers<4>(L);
        offset = std::make_unique<Initializers::SquareOffset>(minX, minY, maxX, maxY);
    }
    else if (Is(kind, "Circle"))
    {
        // Both minimums come before both maximums: 0, 5, 3, 10 means angles from 0 to 3 and radii
        // from 5 to 10.
        auto [minAngle, minRadius, maxAngle, maxRadius] = Numbers<4>(L);
        offset = std::make_unique<Initializers::CircleOffset>(minAngle, minRadius, maxAngle, maxRadius);
    }
    else
        return luaL_error(L, "Offset type:%s not found", kind);
    component->system.AddInitializer(std::move(offset));
    return 0;
}

// AddUpdater, SetUpdater and SetUpdater0 to SetUpdater9: each call appends one updater.
int AddUpdater(lua_State* L)
{
    ParticleComponent* component = ParticleComponent::CheckLua(L);
    const char* kind = luaL_checkstring(L, 2);
    // Filled by the matching branch only. Position takes no argument, Vortex takes three numbers,
    // Force two, and the remaining kinds one.
    std::unique_ptr<Updaters::ParticleUpdater> updater;
    if (Is(kind, "Drag"))
        updater = std::make_unique<Updaters::DragUpdater>(Lua::CheckFloat(L, 3));
    else if (Is(kind, "Position"))
        updater = std::make_unique<Updaters::PositionUpdater>();
    else if (Is(kind, "Vortex"))
    {
        auto [x, y, strength] = Numbers<3>(L);
        updater = std::make_unique<Updaters::VortexUpdater>(x, y, strength);
    }
    else if (Is(kind, "FadeIn"))
        updater = std::make_unique<Updaters::FadeInUpdater>(Lua::CheckFloat(L, 3));
    else if (Is(kind, "ScaleIn"))
        updater = std::make_unique<Updaters::ScaleInUpdater>(Lua::CheckFloat(L, 3));
    else if (Is(kind, "LinearScale"))
        updater = std::make_unique<Updaters::LinearScaleUpdater>(Lua::CheckFloat(L, 3));
    else if (Is(kind, "Force"))
    {
        auto [x, y] = Numbers<2>(L);
        updater = std::make_unique<Updaters::ForceUpdater>(x, y);
    }
    else
        return luaL_error(L, "Updater type: %s not found", kind);
    // Set for every kind alike. It must follow the chain, where an unknown kind has already raised
    // its error, and precede the move below, which leaves this pointer empty.
    updater->runWhileDying = true;
    component->system.AddUpdater(std::move(updater));
    return 0;
}

// FadeOut and ScaleOut require a number as argument 3, while Basic reads nothing beyond the kind.
int SetTerminator(lua_State* L)
{
    ParticleComponent* component = ParticleComponent::CheckLua(L);
    const char* kind = luaL_checkstring(L, 2);
    ParticleSystem& system = component->system;
    if (Is(kind, "Basic"))
        system.SetTerminator(std::make_unique<Terminators::BasicTerminator>());
    else if (Is(kind, "FadeOut"))
        system.SetTerminator(std::make_unique<Terminators::FadeOut>(Lua::CheckFloat(L, 3)));
    else if (Is(kind, "ScaleOut"))
        system.SetTerminator(std::make_unique<Terminators::ScaleOut>(Lua::CheckFloat(L, 3)));
    else
        return luaL_error(L, "Terminator type: %s not found", kind);
    return 0;
}

// Names match exactly, including case; an unknown one raises an error and leaves the current mode
// in place.
int SetBlendMode(lua_State* L)
{
    ParticleComponent* component = ParticleComponent::CheckLua(L);
    const char* name = luaL_checkstring(L, 2);
    if (Is(name, "Normal"))
        component->system.blendMode = Normal;
    else if (Is(name, "Additive"))
        component->system.blendMode = Additive;
    else if (Is(name, "Subtractive"))
        component->system.blendMode = Subtractive;
    else
        return luaL_error(L, "BlendMode:%s not found", name);
    return 0;
}

int SetFrames(lua_State* L)
{
    // Checks argument 1 even when no paths follow, since the loop would then never do so.
    ParticleComponent::CheckLua(L);
    int count = lua_gettop(L);
    for (int i = 2; i <= count; ++i)
    {
        // Each path is checked just before it is loaded, so a bad argument 4 raises its error
        // after the images of arguments 2 and 3 have been added.
        const char* path = luaL_checkstring(L, i);
        // Loading runs no script, but look the component up again rather than trust an old pointer.
        ParticleComponent* component = ParticleComponent::CheckLua(L);
        component->frames.AddFrame(path);
        // Takes the front of the list rather than the newest entry, so adding further frames does
        // not switch the texture. It comes after AddFrame because front() needs at least one
        // element.
        component->system.texture = component->frames.bitmaps.front();
    }
    return 0;
}

// Adds to the pulses still pending instead of replacing them; a negative count lowers the total,
// which may go below zero.
int Pulse(lua_State* L)
{
    ParticleComponent* component = ParticleComponent::CheckLua(L);
    lua_Integer count = luaL_checkinteger(L, 2);
    // Saturating, so that piling up pulses never overflows.
    constexpr lua_Integer kMax = std::numeric_limits<int32_t>::max();
    constexpr lua_Integer kMin = std::numeric_limits<int32_t>::min();
    // The count is clamped to the 32-bit range before the addition, so the wider sum cannot
    // overflow even for the largest Lua integer.
    lua_Integer sum = static_cast<lua_Integer>(component->system.pendingPulses) +
                      (count > kMax ? kMax : (count < kMin ? kMin : count));
    // The sum is clamped again to fit the field: 2147483000 pending plus 1000 gives 2147484000,
    // which is stored as 2147483647.
    component->system.pendingPulses = static_cast<int32_t>(sum > kMax ? kMax : (sum < kMin ? kMin : sum));
    return 0;
}

// AddUpdater, SetUpdater and the ten numbered names share one function that never learns which
// name was called, so the digit selects no slot and calling SetUpdater3 twice adds two updaters.
const luaL_Reg kParticleMethods[] = {
    {"SetEmitter", SetEmitter},
    {"SetInitializer", SetInitializer},
    {"SetOffset", SetOffset},
    {"AddUpdater", AddUpdater},
    {"SetUpdater", AddUpdater},
    {"SetUpdater0", AddUpdater},
    {"SetUpdater1", AddUpdater},
    {"SetUpdater2", AddUpdater},
    {"SetUpdater3", AddUpdater},
    {"SetUpdater4", AddUpdater},
    {"SetUpdater5", AddUpdater},
    {"SetUpdater6", AddUpdater},
    {"SetUpdater7", AddUpdater},
    {"SetUpdater8", AddUpdater},
    {"SetUpdater9", AddUpdater},
    {"SetTerminator", SetTerminator},
    {"SetBlendMode", SetBlendMode},
    {"SetFrames", SetFrames},
    {"Pulse", Pulse},
    {nullptr, nullptr},
};
} // namespace

ParticleComponent* ParticleComponent::CheckLua(lua_State* L)
{
    // A failed check raises a Lua error and does not return, which is why the methods above use
    // the pointer without testing it for null.
    return Lua::CheckComponent<ParticleComponent>(L, "Particle handle has no space",
                                                  "Particle component is null");
}

void ParticleComponent::RegisterLua(lua_State* L)
{
    // The list has no __index entry, so a newly created metatable becomes its own __index and
    // method lookups on a component find these functions.
    Lua::RegisterComponentType(L, "Particle", kParticleMethods);
}
} // namespace Components::Graphics
