#pragma once
// The stand-ins' own interface between their two libraries: the network
// library (HCNetSDK) keeps the call log, the script, the resource counts and
// the fault mode's settings; the decoding library (PlayCtrl) reaches them
// through these functions. Tests use standin/zvsim.h.
#include "standin/zvsim.h"

#ifdef __cplusplus
extern "C" {
#endif

// A record or text a call passed by address, copied into the log.
typedef struct ZvsimBlob {
    const void* data;
    int32_t size;  // -1: the pointer was null
} ZvsimBlob;

// One argument of a call: the parameter's name in the vendor's declaration.
typedef struct ZvsimArg {
    const char* name;  // a string literal of the stand-in
    int64_t value;     // addresses as numbers
} ZvsimArg;

ZVSIM_API int zvsim_scripted(void);  // 1 in script mode

// Marks the calling thread as running stand-in code (see zvsim_inStandin).
ZVSIM_API void zvsim_enter(void);
ZVSIM_API void zvsim_leave(void);

// Adds the call to the log while logging is on (see zvsim_setLogging).
ZVSIM_API void zvsim_record(const char* function, const ZvsimArg* args, int argCount,
                            const ZvsimBlob* blobs, int blobCount);
// The script's answer for the call (queued, keyed, set), else fallback.
ZVSIM_API int64_t zvsim_result(const char* function, int64_t key, int64_t fallback);
// Copies the script's output record for the function; returns the bytes copied.
ZVSIM_API int zvsim_output(const char* function, void* out, int capacity);
ZVSIM_API void zvsim_resourceChanged(const char* resource, int delta);
// Runs after every zvsim_startScript and zvsim_simulate, for script state
// kept outside the recorder.
ZVSIM_API void zvsim_onClear(void (*hook)(void));

// One generator of fault decisions (standin/faults.h): it decides no fault
// and draws nothing while the rate is 0 or the kind is switched off.
typedef struct ZvsimFaultGenerator {
    uint64_t identity;  // the object and purpose it decides for
    uint64_t state;
    uint32_t generation;  // the zvsim_setFaults it was seeded for
} ZvsimFaultGenerator;
// 1: inject a fault of the kind now (it is counted).
ZVSIM_API int zvsim_decideFault(ZvsimFaultGenerator* generator, int kind);
// 0 to bound - 1, from the generator's sequence.
ZVSIM_API uint32_t zvsim_pickNumber(ZvsimFaultGenerator* generator, uint32_t bound);
// 0 for the first object of the purpose since the last zvsim_setFaults, then 1, 2, ...
ZVSIM_API uint64_t zvsim_faultSerial(uint32_t purpose);

#ifdef __cplusplus
}
#endif
