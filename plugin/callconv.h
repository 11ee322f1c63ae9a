#pragma once
// Calling conventions at the two boundaries of the plug-in.
// The vendor libraries and every callback they take use the callee-cleans
// convention of 32-bit Windows; the plug-in's own exports are caller-cleans.
// On other targets both collapse to the platform's only convention.
#if defined(_WIN32) && !defined(_WIN64)
#define ZV_STDCALL __stdcall
#define ZV_CDECL __cdecl
#else
#define ZV_STDCALL
#define ZV_CDECL
#endif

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
