// Forced into every Lua source file, which is compiled as C++.
//
// Lua's errors are thrown as a pointer to its own jump record and caught only as that type, so any
// other exception (the engine's fatal error) passes through lua_pcall, lua_resume and a script's pcall.
// math.random draws from the engine's generator, which follows the Windows runtime's sequence.
#pragma once

#include "Platform/Random.h"

#define LUAI_THROW(L, c) throw(c)
#define LUAI_TRY(L, c, a)                                                                                    \
    try                                                                                                      \
    {                                                                                                        \
        a                                                                                                    \
    }                                                                                                        \
    catch (struct lua_longjmp*)                                                                              \
    {                                                                                                        \
        if ((c)->status == 0)                                                                                \
            (c)->status = -1;                                                                                \
    }
#define luai_jmpbuf int

#define l_rand() (::Platform::Rand())
#define l_srand(x) (::Platform::SeedRandom(static_cast<unsigned int>(x)))
#define L_RANDMAX ::Platform::kRandMax
