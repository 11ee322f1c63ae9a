#pragma once
// The host side of the soak: decoded live streams whose frames the host's
// callback counts, and the host threads that meanwhile probe the device,
// read the catalogue, steer the cameras, take snapshots and play back. Every
// export's result is judged against its documented results.
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tests/soak/fault_control.h"
#include "tests/soak/statistics_log.h"
#include "zvplugin.h"

namespace soak {

// One open of one decoded live stream, as the host's frame callback sees it.
struct StreamRun {
    std::atomic<std::uint64_t> pictures{0};
    std::atomic<std::uint64_t> audioBlocks{0};
    std::atomic<std::uint64_t> others{0};
    std::atomic<std::uint64_t> malformed{0};  // a descriptor that does not describe the frame
    std::uint64_t stream = 0;                 // the record's address, once opened
    std::int32_t channel = 0;
    std::uint64_t closedAs = 0;  // the order of its close, from 1; 0 while open
    FrameCounts delivered;       // what the stand-in handed over for it, once closed

    std::uint64_t frames() const;
};

// Every run of the soak, made before the first sample so that the host's own
// bookkeeping does not grow the heap that is watched.
class RunPool {
public:
    explicit RunPool(std::size_t capacity);
    StreamRun* take();  // null once the pool is used up
    std::size_t used() const;
    StreamRun& operator[](std::size_t index) { return runs[index]; }
    const StreamRun& operator[](std::size_t index) const { return runs[index]; }
    std::uint64_t pictures() const;  // so far, over every run

private:
    std::unique_ptr<StreamRun[]> runs;
    std::size_t capacity;
    std::atomic<std::size_t> next{0};
};

// The frame callback handed to net_realOpen; userData is the StreamRun.
void ZV_STDCALL countFrame(const FrameDescriptor* frame, void* userData);

// The exports the soak calls, each judged by its own result family.
enum class Call {
    vendorGet,
    login,
    secondLogin,  // a login made and dropped again within a round
    hello,
    deviceQuery,
    deviceQueryShort,  // into a buffer too small for the catalogue
    realOpen,
    realOpenXlate,
    ptzControl,
    presetAndCruise,
    remoteControl,
    remoteControlBadStep,
    realCapture,
    drawFunction,
    archiveOpen,
    archivePlay,
    archivePause,
    archivePlayFast,
    archivePlaySlow,
    archiveStep,
    archiveSeek,
    archiveCapPic,
    archivePosition,
    archiveState,
    archiveClose,
    init,
    uninit,
};
constexpr std::size_t callKinds = static_cast<std::size_t>(Call::uninit) + 1;
const char* callName(Call call);

// How the results of one thread's calls went.
struct Tally {
    std::array<std::uint64_t, callKinds> done{};
    std::array<std::uint64_t, callKinds> refused{};  // a documented failure (faults only)
    std::array<std::uint64_t, callKinds> wrong{};    // neither
    std::vector<std::string> wrongExamples;          // the first few
    // Picture resets (type 0), which answer 0 even when the library refuses.
    std::uint64_t pictureResets = 0;

    void add(const Tally& other);
};

// Where host threads wait while the soak's control thread closes and reopens
// a quarter of the streams and takes its sample.
class Gate {
public:
    // Host side: waits while the gate is held; false once the soak ends.
    bool pass();
    // Host side: waits up to `pause`, less when a hold or the end comes.
    void rest(std::chrono::milliseconds pause);
    // Control side: holds the gate once `hosts` threads wait at it.
    void hold(int hosts);
    void release();
    void end();

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool holding = false;
    bool ending = false;
    int parked = 0;
};

struct LoadSettings {
    bool faults = false;  // the failures the stand-ins inject are then allowed
    std::string address;
    std::string user;
    std::string password;
    int firstChannel = 1;
    std::uint32_t playbackStart = 0;
    std::uint32_t playbackEnd = 0;
};

struct Slot {
    ZvStreamHandle* stream = nullptr;
    StreamRun* run = nullptr;
    std::int32_t channel = 0;
};

// One host thread's login and decoded streams, and what its calls gave.
struct Host {
    int index = 0;
    ZvDeviceLogin* login = nullptr;
    std::vector<Slot> slots;
    StreamRun* spare = nullptr;  // taken for an open that was refused, used again
    Tally tally;
    std::vector<char> catalogue;
    std::string snapshotFile;
    std::string captureFile;
    std::uint64_t rounds = 0;
};

class HostLoad {
public:
    HostLoad(const LoadSettings& settings, RunPool& pool);

    // Logs in (a few tries); false when the device kept refusing.
    bool logIn(Host& host);
    void logOut(Host& host);
    // Opens the slot's decoded stream; false when refused (the slot stays empty).
    bool open(Host& host, Slot& slot);
    void close(Slot& slot);
    void closeAll(Host& host);
    // Opens every empty slot.
    void openAll(Host& host);
    // One round of the host's other work.
    void round(Host& host);
    // Runs rounds until the gate ends.
    void run(Host& host, Gate& gate, std::chrono::milliseconds pause);

    bool faultsOn() const { return settings.faults; }
    std::uint64_t closes() const { return closeCount.load(); }
    bool poolUsedUp() const { return poolEmpty.load(); }

    // Judges one result: done, a documented failure (allowed with faults on)
    // or wrong; `result` is shown for a wrong one.
    void judge(Tally& tally, Call call, bool done, bool documentedFailure, long long result) const;

private:
    void cameraCommands(Host& host, Slot& slot);
    void playback(Host& host);
    void plainStream(Host& host);

    const LoadSettings settings;
    RunPool& pool;
    std::atomic<std::uint64_t> closeCount{0};
    std::atomic<bool> poolEmpty{false};
    RecordAddresses records;
};

}  // namespace soak
