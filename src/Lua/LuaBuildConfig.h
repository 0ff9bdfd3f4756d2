// Forced into every Lua source file, which is compiled as C++.
//
// Lua's errors are thrown as a pointer to its own jump record and caught only as that type, so any
// other exception (the engine's fatal error) passes through lua_pcall, lua_resume and a script's pcall.
//
// A yield leaves through _longjmp instead: unwinding an exception on every wait() costs many times
// the rest of a resume. Jumping skips destructors, so this is sound only while no object with a
// non-trivial destructor is alive in any frame between the yield and the resume that catches it.
// Those frames are Lua's own (no destructors) and the C function that yields; one called without
// a continuation cannot be yielded across (Lua raises an error instead). So every engine function
// that calls lua_yield or lua_yieldk keeps only trivial locals alive at that call and makes the call
// its last act (Lua::Wait is the only one). Errors, the engine's exceptions and yields across a
// script's pcall or from nested coroutines behave as with exceptions alone.
//
// math.random draws from the engine's generator, which follows the Windows runtime's sequence.
#pragma once

#include "Platform/Random.h"

#include <setjmp.h>

#define LUAI_THROW(L, c)                                                                                     \
    do                                                                                                       \
    {                                                                                                        \
        if ((c)->status == LUA_YIELD)                                                                        \
            _longjmp((c)->b, 1);                                                                             \
        throw(c);                                                                                            \
    } while (0)
#define LUAI_TRY(L, c, a)                                                                                    \
    try                                                                                                      \
    {                                                                                                        \
        if (_setjmp((c)->b) == 0)                                                                            \
        {                                                                                                    \
            a                                                                                                \
        }                                                                                                    \
    }                                                                                                        \
    catch (struct lua_longjmp*)                                                                              \
    {                                                                                                        \
        if ((c)->status == 0)                                                                                \
            (c)->status = -1;                                                                                \
    }
#define luai_jmpbuf jmp_buf

#define l_rand() (::Platform::Rand())
#define l_srand(x) (::Platform::SeedRandom(static_cast<unsigned int>(x)))
#define L_RANDMAX ::Platform::kRandMax

// The string hash seed is a constant, so that the traversal order of string keys (pairs, next) is the
// same in every run and a demo replays to the same state. lstate.c mixes the value of luai_makeseed with
// the addresses of a heap block, a local, a global and a function, which address-space randomisation
// changes from run to run: the early return leaves out that mixing.
#define QS_LUA_HASH_SEED 0x5175656Cu
#define luai_makeseed()                                                                                      \
    QS_LUA_HASH_SEED;                                                                                        \
    return QS_LUA_HASH_SEED
