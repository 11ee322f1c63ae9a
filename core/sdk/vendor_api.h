#pragma once
// How the vendor libraries' functions and callbacks are declared: the
// callee-cleans convention of 32-bit Windows (other targets have only one),
// and, natively, visible in the stand-in shared libraries that define them.
#if defined(_WIN32) && !defined(_WIN64)
#define ZV_VENDOR_CALL __stdcall
#else
#define ZV_VENDOR_CALL
#endif

#if defined(_WIN32)
#define ZV_VENDOR_API
#else
#define ZV_VENDOR_API __attribute__((visibility("default")))
#endif
