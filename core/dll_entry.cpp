// The entry point of each of the project's DLLs: the C runtime's own, and
// after it, when the DLL is freed while the process goes on, what the
// statically linked threading runtime (winpthreads) keeps is given back.
//
// winpthreads takes a thread-local-storage index on its first use and, for
// each thread that asks for its own identity (every pthread_once does), an
// event and a duplicate of the thread's handle. A thread that ends while the
// DLL is loaded gives its two back; the index and the freeing thread's two
// handles it keeps for good, so each load and unload of a DLL would cost the
// host process an index (of 1,088) and two handles. This entry runs after the
// C runtime has run every static destructor, so nothing of the DLL asks for
// them again.
#include <windows.h>

namespace __gnu_cxx {
// libstdc++'s own: frees the emergency pool for exceptions thrown without memory.
void __freeres();
}  // namespace __gnu_cxx

extern "C" {

BOOL WINAPI DllMainCRTStartup(HANDLE module, DWORD reason, LPVOID reserved);

// winpthreads' index of each thread's record; the build links a copy of its
// thread module in which this one variable is made visible.
extern DWORD _pthread_tls;
// winpthreads' thread-detach routine: closes the calling thread's event and
// handle and lets go of its record.
extern const PIMAGE_TLS_CALLBACK __xl_f;

BOOL WINAPI zvDllEntry(HANDLE module, DWORD reason, LPVOID reserved) {
    const BOOL result = DllMainCRTStartup(module, reason, reserved);
    // At process exit (reserved set) the system takes everything back itself.
    if (reason == DLL_PROCESS_DETACH && reserved == nullptr && _pthread_tls != TLS_OUT_OF_INDEXES) {
        __xl_f(module, DLL_THREAD_DETACH, nullptr);
        TlsFree(_pthread_tls);
        _pthread_tls = TLS_OUT_OF_INDEXES;
        __gnu_cxx::__freeres();
    }
    return result;
}

}  // extern "C"
