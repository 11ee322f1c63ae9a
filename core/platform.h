#pragma once
// The few operating-system services the plug-in uses. This is the only place
// that knows which platform it runs on.
#include <cstddef>
#include <cstdint>

#if !defined(_WIN32)
#include <pthread.h>
#endif

namespace zv {

// Whether the runtime's formatted print follows C99 ("%lld", every digit of
// "%f"). On mingw only its own print does (the libstdc++ configuration turns
// it on), not msvcrt's.
#if defined(__MINGW32__) && !(defined(__USE_MINGW_ANSI_STDIO) && __USE_MINGW_ANSI_STDIO)
constexpr bool standardFormattedPrint = false;
#else
constexpr bool standardFormattedPrint = true;
#endif

// Local calendar fields, as the runtime's broken-down time holds them
// (year counted from 1900, month from 0).
struct LocalTime {
    int second = 0;
    int minute = 0;
    int hour = 0;
    int day = 0;
    int month = 0;
    int yearsSince1900 = 0;
};

// Writes one text to the debugger output.
void debugOutput(const char* text);

// Blocks the calling thread for the given number of milliseconds.
void sleepMs(unsigned milliseconds);

// Converts seconds since 1970-01-01 00:00:00 UTC to local calendar fields.
// Both targets use 64-bit time, so moments past 2038 convert; a moment
// before 1970 counts as a failure on every target.
bool toLocalTime(std::int64_t seconds, LocalTime& out);

// Converts local calendar fields to seconds since 1970, letting the runtime
// decide on daylight saving; out-of-range days carry into the next month.
// A moment before 1970 counts as a failure on every target.
bool fromLocalTime(const LocalTime& fields, std::int64_t& seconds);

// What reading an environment variable into a buffer gave.
enum class EnvironmentValue { missing, copied, tooLong };

// Copies the value of an environment variable of this process, terminated,
// into the buffer. On Windows the process block is read (what
// SetEnvironmentVariableA set), not the runtime's copy. `length`, if given,
// receives the value's length in bytes, also of one too long to copy.
EnvironmentValue environmentText(const char* name, char* buffer, std::size_t size,
                                 std::size_t* length = nullptr);

// The calendar fields of the current moment in UTC, to the millisecond.
struct UtcTime {
    int year = 0;
    int month = 0;  // from 1
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};
UtcTime utcNow();

// Converts seconds since 1970 to UTC calendar fields; false for a moment the
// runtime cannot convert.
bool toUtcTime(std::int64_t seconds, UtcTime& out);

// The version resource of a module this process has loaded, found by its
// file name ("HCNetSDK.dll"): its bytes stay valid while the module is
// loaded. False where there is none, and off Windows, where libraries carry
// no such resource.
bool loadedModuleVersion(const char* moduleName, const unsigned char*& data, std::size_t& size);

// The operating system's number of the calling thread.
std::uint64_t currentThreadId();

// A steady clock in microseconds, for measuring waits.
std::int64_t steadyMicroseconds();

// A file opened for appending. Its operations report success; the system's
// error code of the last failure is kept.
class AppendFile {
public:
    AppendFile() = default;
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;

    // Opens (creating it when missing) with others free to read, write,
    // rename and delete it; size() is then the file's size.
    bool open(const char* path);
    bool isOpen() const { return handle != closed; }
    // False for a device or a pipe (the null device, a console): such a file
    // has no size to cap and must never be renamed.
    bool isRegularFile() const { return regular; }
    // Writes all bytes at the end of the file in one call.
    bool write(const char* data, std::size_t size);
    void close();
    std::uint64_t size() const { return bytes; }
    std::uint32_t lastError() const { return error; }

private:
    static constexpr std::intptr_t closed = -1;
    std::intptr_t handle = closed;
    std::uint64_t bytes = 0;
    std::uint32_t error = 0;
    bool regular = false;
};

// A lock of the plug-in's own, not reentrant. Constant-initialised: a
// global one needs nothing to run when the library loads.
class Mutex {
public:
    constexpr Mutex() = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void lock() noexcept;
    void unlock() noexcept;

private:
    friend class Condition;
#if defined(_WIN32)
    void* lockState = nullptr;  // an SRWLOCK
#else
    pthread_mutex_t lockState = PTHREAD_MUTEX_INITIALIZER;
#endif
};

class MutexLock {
public:
    explicit MutexLock(Mutex& held) noexcept : mutex(held) { mutex.lock(); }
    ~MutexLock() { mutex.unlock(); }
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

private:
    Mutex& mutex;
};

// Threads wait here, their mutex released, until another thread wakes them.
// Constant-initialised like Mutex.
class Condition {
public:
    constexpr Condition() = default;
    Condition(const Condition&) = delete;
    Condition& operator=(const Condition&) = delete;

    // The caller holds the mutex; it holds it again on return, which may
    // also come without a wake: check the awaited state in a loop.
    void wait(Mutex& mutex) noexcept;
    void wakeAll() noexcept;

private:
#if defined(_WIN32)
    void* conditionState = nullptr;  // a CONDITION_VARIABLE
#else
    pthread_cond_t conditionState = PTHREAD_COND_INITIALIZER;
#endif
};

// A thread of the plug-in's own, for work that must not run on the thread
// that asked for it.
class Thread {
public:
    constexpr Thread() = default;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Runs entry() on a new thread; false when the system gives none.
    bool start(void (*entry)()) noexcept;
    bool running() const { return started; }
    // Waits until the thread has ended; nothing when none was started.
    void join() noexcept;

private:
#if defined(_WIN32)
    void* handle = nullptr;
#else
    pthread_t handle{};
#endif
    bool started = false;
};

// What the calling thread is doing inside the plug-in, one record a thread.
struct ThreadState {
    const char* logEntry = nullptr;   // the entry point that the field log's lines name
    const void* logStream = nullptr;  // the stream they name (a log::StreamScope)
    // The stream whose frame callback this thread is running, if any.
    const void* frameCallbackStream = nullptr;
};
ThreadState& threadState() noexcept;

// Renames a closed file, replacing what the new name held; false (with the
// system's error code) when the system refuses.
bool replaceFile(const char* from, const char* to, std::uint32_t& error);

}  // namespace zv
