#pragma once
// How the plug-in's exports are defined. Includes nothing, so that it moves
// with the export layer. The calling convention is the public header's.
#if defined(_WIN32)
#define ZV_SHARED_API
#else
// Native shared libraries are built with hidden visibility; the entry points
// that other modules call are marked visible.
#define ZV_SHARED_API __attribute__((visibility("default")))
#endif

// An export that is another export's entry point under a second name. GCC
// wants the alias to repeat the nothrow it infers for the target; clang reads
// nothrow as a noexcept that the C declaration lacks.
#if defined(__clang__)
#define ZV_ALIAS_OF(target) __attribute__((alias(target)))
#else
#define ZV_ALIAS_OF(target) __attribute__((alias(target), nothrow))
#endif
