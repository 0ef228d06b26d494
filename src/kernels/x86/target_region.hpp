// Compiles the code between HEXARRAY_TARGET_BEGIN("isa") and
// HEXARRAY_TARGET_END for that instruction set, templates included, so that
// a kernel's step instantiated there can use the intrinsics inline. Headers
// the region needs must be included before it: what a region declares is
// compiled for its instruction set wherever it is used.
#pragma once

#define HEXARRAY_PRAGMA(text) _Pragma(#text)
#if defined(__clang__)
#define HEXARRAY_TARGET_BEGIN(isa) \
    HEXARRAY_PRAGMA(clang attribute push(__attribute__((target(isa))), apply_to = function))
#define HEXARRAY_TARGET_END HEXARRAY_PRAGMA(clang attribute pop)
#else
#define HEXARRAY_TARGET_BEGIN(isa) HEXARRAY_PRAGMA(GCC push_options) HEXARRAY_PRAGMA(GCC target(isa))
#define HEXARRAY_TARGET_END HEXARRAY_PRAGMA(GCC pop_options)
#endif
