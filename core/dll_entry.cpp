// The entry point of each of the project's DLLs: the C runtime's own, and
// after it, when the DLL is freed while the process goes on, what the
// statically linked runtime keeps is given back.
//
// winpthreads takes a thread-local-storage index on its first use and, for
// each thread that asks for its own identity (every pthread_once does), a
// record with an event and a duplicate of the thread's handle. A thread that
// ends while the DLL is loaded closes its two and leaves its record in a pool
// for the next thread; the index, the pool and the freeing thread's record
// stay for good, and so do the lock of its keys (a contended one holds two
// semaphores: GCC's thread_local takes a key) and libstdc++'s emergency pool
// for exceptions; the records of mutexes never destroyed (runtime_mutexes.cpp)
// too. Each load and unload of a DLL would cost the host process an index (of
// 1,088), two handles or more and some 20 KiB. This entry runs after the C
// runtime has run every static destructor, so nothing of the DLL asks for
// them again.
#include <pthread.h>
#include <windows.h>

#include <cstdlib>

#include "core/runtime_mutexes.h"

namespace __gnu_cxx {
// libstdc++'s own: frees the emergency pool for exceptions thrown without memory.
void __freeres();
}  // namespace __gnu_cxx

extern "C" {

BOOL WINAPI DllMainCRTStartup(HANDLE module, DWORD reason, LPVOID reserved);

// winpthreads' own, made visible in the copy of its thread module that the
// build links: the index of each thread's record, the pool of records, the
// call that takes one from it (or makes one), the table of thread ids, the
// lock of the keys (its table of destructors, _pthread_key_dest, is public).
extern DWORD _pthread_tls;
extern void* pthr_root;
void* pop_pthread_mem();
extern void* idList;
extern pthread_rwlock_t _pthread_key_lock;
// winpthreads' thread-detach routine: closes the calling thread's event and
// handle and puts its record in the pool.
extern const PIMAGE_TLS_CALLBACK __xl_f;

BOOL WINAPI zvDllEntry(HANDLE module, DWORD reason, LPVOID reserved) {
    const BOOL result = DllMainCRTStartup(module, reason, reserved);
    // At process exit (reserved set) the system takes everything back itself.
    if (reason == DLL_PROCESS_DETACH && reserved == nullptr && _pthread_tls != TLS_OUT_OF_INDEXES) {
        __xl_f(module, DLL_THREAD_DETACH, nullptr);
        TlsFree(_pthread_tls);
        _pthread_tls = TLS_OUT_OF_INDEXES;
        // Taking a record registers its id: the table goes last.
        while (pthr_root != nullptr) {
            void* const record = pop_pthread_mem();
            if (record == nullptr) break;
            std::free(record);
        }
        std::free(idList);
        idList = nullptr;
        pthread_rwlock_destroy(&_pthread_key_lock);
        std::free(reinterpret_cast<void*>(_pthread_key_dest));
        _pthread_key_dest = nullptr;
        __gnu_cxx::__freeres();
        // Last: every lock above may have used a mutex.
        zv::releaseRuntimeMutexes();
    }
    return result;
}

}  // extern "C"
