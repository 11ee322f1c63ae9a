#include "core/platform.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

#if defined(_WIN32)
#include <process.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>
// Natively the debugger output is provided by the stand-in libraries, which
// keep the text for tests to read.
extern "C" void OutputDebugStringA(const char* text);
#endif

namespace zv {

namespace {

std::tm toTm(const LocalTime& fields) {
    std::tm tm{};
    tm.tm_sec = fields.second;
    tm.tm_min = fields.minute;
    tm.tm_hour = fields.hour;
    tm.tm_mday = fields.day;
    tm.tm_mon = fields.month;
    tm.tm_year = fields.yearsSince1900;
    tm.tm_isdst = -1;
    return tm;
}

UtcTime fromTm(const std::tm& tm, int millisecond) {
    UtcTime time;
    time.year = tm.tm_year + 1900;
    time.month = tm.tm_mon + 1;
    time.day = tm.tm_mday;
    time.hour = tm.tm_hour;
    time.minute = tm.tm_min;
    time.second = tm.tm_sec;
    time.millisecond = millisecond;
    return time;
}

thread_local ThreadState state;

}  // namespace

ThreadState& threadState() noexcept { return state; }

void debugOutput(const char* text) { OutputDebugStringA(text); }

#if defined(_WIN32)

void sleepMs(unsigned milliseconds) { Sleep(milliseconds); }

bool toLocalTime(std::int64_t seconds, LocalTime& out) {
    const __time64_t value = seconds;
    std::tm tm{};
    if (_localtime64_s(&tm, &value) != 0) return false;
    out = {tm.tm_sec, tm.tm_min, tm.tm_hour, tm.tm_mday, tm.tm_mon, tm.tm_year};
    return true;
}

bool fromLocalTime(const LocalTime& fields, std::int64_t& seconds) {
    std::tm tm = toTm(fields);
    const __time64_t value = _mktime64(&tm);
    if (value < 0) return false;
    seconds = value;
    return true;
}

EnvironmentValue environmentText(const char* name, char* buffer, std::size_t size,
                                 std::size_t* length) {
    if (length != nullptr) *length = 0;
    if (size == 0 || size > 0x7FFFFFFF) return EnvironmentValue::tooLong;
    SetLastError(ERROR_SUCCESS);
    const DWORD got = GetEnvironmentVariableA(name, buffer, static_cast<DWORD>(size));
    // 0: not set, or set to an empty text; size or more: it did not fit, and
    // got is the size it needs, the terminator included.
    if (got == 0) {
        buffer[0] = '\0';
        return GetLastError() == ERROR_SUCCESS ? EnvironmentValue::copied
                                               : EnvironmentValue::missing;
    }
    if (length != nullptr) *length = got < size ? got : got - 1;
    return got < size ? EnvironmentValue::copied : EnvironmentValue::tooLong;
}

UtcTime utcNow() {
    SYSTEMTIME now;
    GetSystemTime(&now);
    UtcTime time;
    time.year = now.wYear;
    time.month = now.wMonth;
    time.day = now.wDay;
    time.hour = now.wHour;
    time.minute = now.wMinute;
    time.second = now.wSecond;
    time.millisecond = now.wMilliseconds;
    return time;
}

bool toUtcTime(std::int64_t seconds, UtcTime& out) {
    const __time64_t value = seconds;
    std::tm tm{};
    if (_gmtime64_s(&tm, &value) != 0) return false;
    out = fromTm(tm, 0);
    return true;
}

std::uint64_t currentThreadId() { return GetCurrentThreadId(); }

bool loadedModuleVersion(const char* moduleName, const unsigned char*& data, std::size_t& size) {
    HMODULE module = GetModuleHandleA(moduleName);
    if (module == nullptr) return false;
    // The version resource is resource 1 of type RT_VERSION (16).
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(16));
    if (found == nullptr) return false;
    HGLOBAL loaded = LoadResource(module, found);
    const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (bytes == nullptr) return false;
    data = static_cast<const unsigned char*>(bytes);
    size = SizeofResource(module, found);
    return true;
}

std::int64_t steadyMicroseconds() {
    LARGE_INTEGER count;
    LARGE_INTEGER frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    const std::int64_t ticks = count.QuadPart;
    const std::int64_t perSecond = frequency.QuadPart;
    return ticks / perSecond * 1000000 + ticks % perSecond * 1000000 / perSecond;
}

bool AppendFile::open(const char* path) {
    close();
    const HANDLE file =
        CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = GetLastError();
        return false;
    }
    LARGE_INTEGER size;
    bytes = GetFileSizeEx(file, &size) ? static_cast<std::uint64_t>(size.QuadPart) : 0;
    regular = GetFileType(file) == FILE_TYPE_DISK;
    handle = reinterpret_cast<std::intptr_t>(file);
    return true;
}

bool AppendFile::write(const char* data, std::size_t size) {
    if (handle == closed) return false;
    DWORD written = 0;
    if (!WriteFile(reinterpret_cast<HANDLE>(handle), data, static_cast<DWORD>(size), &written,
                   nullptr)) {
        error = GetLastError();
        return false;
    }
    bytes += written;
    return written == size;
}

void AppendFile::close() {
    if (handle == closed) return;
    CloseHandle(reinterpret_cast<HANDLE>(handle));
    handle = closed;
    bytes = 0;
    regular = false;
}

static_assert(sizeof(SRWLOCK) == sizeof(void*) && sizeof(CONDITION_VARIABLE) == sizeof(void*),
              "the lock and the condition keep their state in one pointer");

void Mutex::lock() noexcept { AcquireSRWLockExclusive(reinterpret_cast<PSRWLOCK>(&lockState)); }
void Mutex::unlock() noexcept { ReleaseSRWLockExclusive(reinterpret_cast<PSRWLOCK>(&lockState)); }

void Condition::wait(Mutex& mutex) noexcept {
    SleepConditionVariableSRW(reinterpret_cast<PCONDITION_VARIABLE>(&conditionState),
                              reinterpret_cast<PSRWLOCK>(&mutex.lockState), INFINITE, 0);
}
void Condition::wakeAll() noexcept {
    WakeAllConditionVariable(reinterpret_cast<PCONDITION_VARIABLE>(&conditionState));
}

namespace {
unsigned __stdcall threadEntry(void* entry) {
    reinterpret_cast<void (*)()>(entry)();
    return 0;
}
}  // namespace

bool Thread::start(void (*entry)()) noexcept {
    if (started) return false;
    // The runtime's own start, so that its per-thread data is set up.
    const std::uintptr_t created =
        _beginthreadex(nullptr, 0, threadEntry, reinterpret_cast<void*>(entry), 0, nullptr);
    if (created == 0) return false;
    handle = reinterpret_cast<void*>(created);
    started = true;
    return true;
}

void Thread::join() noexcept {
    if (!started) return;
    WaitForSingleObject(static_cast<HANDLE>(handle), INFINITE);
    CloseHandle(static_cast<HANDLE>(handle));
    handle = nullptr;
    started = false;
}

bool replaceFile(const char* from, const char* to, std::uint32_t& error) {
    if (MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING)) return true;
    error = GetLastError();
    return false;
}

#else

void sleepMs(unsigned milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

bool toLocalTime(std::int64_t seconds, LocalTime& out) {
    // The Windows runtime refuses moments before 1970; so does this target.
    if (seconds < 0) return false;
    const std::time_t value = static_cast<std::time_t>(seconds);
    std::tm tm{};
    if (localtime_r(&value, &tm) == nullptr) return false;
    out = {tm.tm_sec, tm.tm_min, tm.tm_hour, tm.tm_mday, tm.tm_mon, tm.tm_year};
    return true;
}

bool fromLocalTime(const LocalTime& fields, std::int64_t& seconds) {
    std::tm tm = toTm(fields);
    const std::time_t value = std::mktime(&tm);
    if (value < 0) return false;
    seconds = value;
    return true;
}

EnvironmentValue environmentText(const char* name, char* buffer, std::size_t size,
                                 std::size_t* length) {
    if (length != nullptr) *length = 0;
    if (size == 0) return EnvironmentValue::tooLong;
    const char* value = std::getenv(name);
    buffer[0] = '\0';
    if (value == nullptr) return EnvironmentValue::missing;
    const std::size_t valueLength = std::strlen(value);
    if (length != nullptr) *length = valueLength;
    if (valueLength >= size) return EnvironmentValue::tooLong;
    std::memcpy(buffer, value, valueLength + 1);
    return EnvironmentValue::copied;
}

UtcTime utcNow() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm tm{};
    gmtime_r(&now.tv_sec, &tm);
    return fromTm(tm, static_cast<int>(now.tv_nsec / 1000000));
}

bool toUtcTime(std::int64_t seconds, UtcTime& out) {
    const std::time_t value = static_cast<std::time_t>(seconds);
    std::tm tm{};
    if (gmtime_r(&value, &tm) == nullptr) return false;
    out = fromTm(tm, 0);
    return true;
}

std::uint64_t currentThreadId() { return static_cast<std::uint64_t>(syscall(SYS_gettid)); }

bool loadedModuleVersion(const char*, const unsigned char*&, std::size_t&) { return false; }

std::int64_t steadyMicroseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

bool AppendFile::open(const char* path) {
    close();
    const int file = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (file < 0) {
        error = static_cast<std::uint32_t>(errno);
        return false;
    }
    struct stat status {};
    const bool known = fstat(file, &status) == 0;
    bytes = known ? static_cast<std::uint64_t>(status.st_size) : 0;
    regular = known && S_ISREG(status.st_mode);
    handle = file;
    return true;
}

bool AppendFile::write(const char* data, std::size_t size) {
    if (handle == closed) return false;
    const ssize_t written = ::write(static_cast<int>(handle), data, size);
    if (written < 0) {
        error = static_cast<std::uint32_t>(errno);
        return false;
    }
    bytes += static_cast<std::uint64_t>(written);
    return static_cast<std::size_t>(written) == size;
}

void AppendFile::close() {
    if (handle == closed) return;
    ::close(static_cast<int>(handle));
    handle = closed;
    bytes = 0;
    regular = false;
}

void Mutex::lock() noexcept { pthread_mutex_lock(&lockState); }
void Mutex::unlock() noexcept { pthread_mutex_unlock(&lockState); }

void Condition::wait(Mutex& mutex) noexcept {
    pthread_cond_wait(&conditionState, &mutex.lockState);
}
void Condition::wakeAll() noexcept { pthread_cond_broadcast(&conditionState); }

namespace {
void* threadEntry(void* entry) {
    reinterpret_cast<void (*)()>(entry)();
    return nullptr;
}
}  // namespace

bool Thread::start(void (*entry)()) noexcept {
    if (started) return false;
    if (pthread_create(&handle, nullptr, threadEntry, reinterpret_cast<void*>(entry)) != 0)
        return false;
    started = true;
    return true;
}

void Thread::join() noexcept {
    if (!started) return;
    pthread_join(handle, nullptr);
    started = false;
}

bool replaceFile(const char* from, const char* to, std::uint32_t& error) {
    if (std::rename(from, to) == 0) return true;
    error = static_cast<std::uint32_t>(errno);
    return false;
}

#endif

}  // namespace zv
