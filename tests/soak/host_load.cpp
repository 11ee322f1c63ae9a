#include "tests/soak/host_load.h"

#include <cstdio>
#include <cstring>
#include <thread>

#include "standin/sim/stream_format.h"
#include "standin/sim/test_picture.h"

namespace soak {

namespace {

constexpr int loginTries = 5;
constexpr auto loginRetryPause = std::chrono::milliseconds(200);
constexpr std::size_t wrongExamplesKept = 8;
constexpr std::uint32_t shortBuffer = 16;
constexpr std::int32_t ptzCodes = 15;     // 0 to 14
constexpr std::int32_t presetCodes = 11;  // 15 to 25
constexpr std::int32_t imageTypes = 7;    // 0 resets, 1 to 6 set a parameter
constexpr std::int32_t levelSteps = 10;   // 1 to 10
constexpr std::int32_t badLevelStep = levelSteps + 1;
constexpr std::uint64_t badStepEvery = 16;

// The descriptor of a planar picture of the simulated device: its size, its
// pitches and its three planes, Y then the quarter planes, inside the bytes.
bool describesPicture(const FrameDescriptor& frame) {
    constexpr std::uintptr_t area = std::uintptr_t{zvsim::picture::width} * zvsim::picture::height;
    return frame.width == zvsim::picture::width && frame.height == zvsim::picture::height &&
           frame.pitchY == zvsim::picture::width && frame.pitchUV == zvsim::picture::width / 2 &&
           frame.planeY != 0 && frame.planeV == frame.planeY + area &&
           frame.planeU == frame.planeV + area / 4 && frame.audioData == 0;
}

bool describesAudio(const FrameDescriptor& frame) {
    return frame.planeY != 0 && frame.audioData == frame.planeY &&
           frame.planeV == zvsim::sim::audioBlockBytes && frame.width == 0 && frame.planeU == 0;
}

const char* const callNames[callKinds] = {
    "net_vendorGet",
    "net_login",
    "net_login (second session)",
    "net_hello",
    "net_deviceQuery",
    "net_deviceQuery (short buffer)",
    "net_realOpen",
    "net_realOpenXlate",
    "net_realPtzControl",
    "net_realPtzPresetAndCruise",
    "net_remoteControl",
    "net_remoteControl (bad step)",
    "net_realCapture",
    "net_rigisterDrawFun",
    "net_archiveOpen",
    "net_archivePlay",
    "net_archivePause",
    "net_archivePlayFast",
    "net_archivePlaySlow",
    "net_archiveStep",
    "net_archiveSeek",
    "net_archiveCapPic",
    "net_archiveGetCurPlayTime",
    "net_archiveGetState/SetState",
    "net_archiveClose",
    "net_init",
    "net_uninit",
};

std::size_t slotOf(Call call) { return static_cast<std::size_t>(call); }

}  // namespace

std::uint64_t StreamRun::frames() const {
    return pictures.load() + audioBlocks.load() + others.load();
}

RunPool::RunPool(std::size_t size) : runs(new StreamRun[size]), capacity(size) {}

StreamRun* RunPool::take() {
    const std::size_t index = next.fetch_add(1);
    return index < capacity ? &runs[index] : nullptr;
}

std::size_t RunPool::used() const {
    const std::size_t taken = next.load();
    return taken < capacity ? taken : capacity;
}

std::uint64_t RunPool::pictures() const {
    std::uint64_t sum = 0;
    for (std::size_t i = 0, n = used(); i < n; ++i)
        sum += runs[i].pictures.load(std::memory_order_relaxed);
    return sum;
}

// On the decoding library's thread: counts only, so that the host keeps up.
void ZV_STDCALL countFrame(const FrameDescriptor* frame, void* userData) {
    auto* run = static_cast<StreamRun*>(userData);
    if (run == nullptr) return;
    if (frame == nullptr) {
        run->malformed.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    bool formed = true;
    switch (frame->mediaKind) {
    case ZV_MEDIA_PICTURE:
        run->pictures.fetch_add(1, std::memory_order_relaxed);
        formed = describesPicture(*frame);
        break;
    case ZV_MEDIA_AUDIO:
        run->audioBlocks.fetch_add(1, std::memory_order_relaxed);
        formed = describesAudio(*frame);
        break;
    default: run->others.fetch_add(1, std::memory_order_relaxed); break;
    }
    if (!formed) run->malformed.fetch_add(1, std::memory_order_relaxed);
}

const char* callName(Call call) { return callNames[slotOf(call)]; }

void Tally::add(const Tally& other) {
    for (std::size_t i = 0; i < callKinds; ++i) {
        done[i] += other.done[i];
        refused[i] += other.refused[i];
        wrong[i] += other.wrong[i];
    }
    pictureResets += other.pictureResets;
    for (const std::string& example : other.wrongExamples)
        if (wrongExamples.size() < wrongExamplesKept) wrongExamples.push_back(example);
}

bool Gate::pass() {
    std::unique_lock<std::mutex> lock(mutex);
    if (holding) {
        ++parked;
        changed.notify_all();
        changed.wait(lock, [this] { return !holding; });
        --parked;
    }
    return !ending;
}

void Gate::rest(std::chrono::milliseconds pause) {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait_for(lock, pause, [this] { return holding || ending; });
}

void Gate::hold(int hosts) {
    std::unique_lock<std::mutex> lock(mutex);
    holding = true;
    changed.notify_all();
    changed.wait(lock, [this, hosts] { return parked == hosts; });
}

void Gate::release() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        holding = false;
    }
    changed.notify_all();
}

void Gate::end() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        ending = true;
        holding = false;
    }
    changed.notify_all();
}

HostLoad::HostLoad(const LoadSettings& loadSettings, RunPool& runPool)
    : settings(loadSettings), pool(runPool) {}

void HostLoad::judge(Tally& tally, Call call, bool done, bool documentedFailure,
                     long long result) const {
    const std::size_t slot = slotOf(call);
    if (done) {
        ++tally.done[slot];
    } else if (settings.faults && documentedFailure) {
        ++tally.refused[slot];
    } else {
        ++tally.wrong[slot];
        if (tally.wrongExamples.size() < wrongExamplesKept)
            tally.wrongExamples.push_back(std::string(callName(call)) + " gave " +
                                          std::to_string(result));
    }
}

bool HostLoad::logIn(Host& host) {
    for (int attempt = 0; attempt < loginTries; ++attempt) {
        host.login =
            net_login(settings.address.c_str(), settings.user.c_str(), settings.password.c_str());
        judge(host.tally, Call::login, host.login != nullptr, host.login == nullptr, 0);
        if (host.login != nullptr) return true;
        std::this_thread::sleep_for(loginRetryPause);
    }
    return false;
}

void HostLoad::logOut(Host& host) {
    net_logout(host.login);
    host.login = nullptr;
}

bool HostLoad::open(Host& host, Slot& slot) {
    if (host.login == nullptr) return false;
    StreamRun* run = host.spare != nullptr ? host.spare : pool.take();
    host.spare = nullptr;
    if (run == nullptr) {
        poolEmpty.store(true);
        return false;
    }
    run->channel = slot.channel;
    std::int32_t status = 99;
    ZvStreamHandle* stream =
        net_realOpen(host.login, slot.channel, 0, nullptr, countFrame, 0, &status, run);
    judge(host.tally, Call::realOpen, stream != nullptr && status == ZV_OPEN_DONE,
          stream == nullptr && status == ZV_OPEN_REFUSED, status);
    if (stream == nullptr) {
        host.spare = run;  // no callback was registered for it: it stays blank
        return false;
    }
    run->stream = reinterpret_cast<std::uintptr_t>(stream);
    slot.stream = stream;
    slot.run = run;
    return true;
}

void HostLoad::close(Slot& slot) {
    if (slot.stream == nullptr) return;
    net_realClose(slot.stream);
    slot.run->closedAs = closeCount.fetch_add(1) + 1;
    // Its ports are freed now; the stand-in counted by the record's address.
    slot.run->delivered = takeStreamFrames(records.recordOf(slot.run->stream));
    slot.stream = nullptr;
    slot.run = nullptr;
}

void HostLoad::closeAll(Host& host) {
    for (Slot& slot : host.slots) close(slot);
}

void HostLoad::openAll(Host& host) {
    for (Slot& slot : host.slots)
        if (slot.stream == nullptr) open(host, slot);
}

// The injected command fault reaches pan-tilt-zoom, presets and cruise
// tours, the picture commands and snapshots, not the drawing hook.
void HostLoad::cameraCommands(Host& host, Slot& slot) {
    Tally& tally = host.tally;
    const auto r = static_cast<std::int32_t>(host.rounds % 1000);
    const int ptz = net_realPtzControl(slot.stream, r % ptzCodes, r % 2);
    judge(tally, Call::ptzControl, ptz == ZV_DONE, ptz == ZV_FAILED, ptz);
    const int preset =
        net_realPtzPresetAndCruise(0, slot.stream, r % 2, 15 + r % presetCodes, 1, 1, 1);
    judge(tally, Call::presetAndCruise, preset != ZV_TRUTH_REFUSED, preset == ZV_TRUTH_REFUSED,
          preset);
    const std::int32_t type = r % imageTypes;
    const int image = net_remoteControl(host.login, slot.stream, type, 0, 0, 1 + r % levelSteps);
    // Type 0 resets the client's values and answers 0 whatever the library says.
    judge(tally, Call::remoteControl, image == ZV_DONE, image == ZV_FAILED && type != 0, image);
    if (type == 0) ++tally.pictureResets;
    if (host.rounds % badStepEvery == 0) {  // each is an error line in the plug-in's log
        const int badStep = net_remoteControl(host.login, slot.stream, 1, 0, 0, badLevelStep);
        judge(tally, Call::remoteControlBadStep, badStep == ZV_LEVEL_OUT_OF_RANGE, false, badStep);
    }
    // A refused snapshot answers the library's error code.
    const int shot =
        net_realCapture(host.login, slot.stream, host.snapshotFile.c_str(), slot.channel);
    judge(tally, Call::realCapture, shot == ZV_DONE, shot == static_cast<int>(faultErrorCode()),
          shot);
    const int draw = net_rigisterDrawFun(slot.stream, nullptr, nullptr);
    judge(tally, Call::drawFunction, draw == ZV_DONE, false, draw);
}

void HostLoad::playback(Host& host) {
    Tally& tally = host.tally;
    const Slot& slot = host.slots[host.rounds % host.slots.size()];
    char channel[16];
    std::snprintf(channel, sizeof(channel), "%d", static_cast<int>(slot.channel));
    const std::uint32_t start = settings.playbackStart;
    const std::uint32_t end = settings.playbackEnd;
    ZvStreamHandle* archive =
        net_archiveOpen(host.login, channel, 0, start, end, nullptr, nullptr, 0, &host);
    judge(tally, Call::archiveOpen, archive != nullptr, archive == nullptr, 0);
    if (archive == nullptr) return;
    auto transport = [&](Call call, int result) {
        judge(tally, call, result == ZV_TRANSPORT_ACCEPTED, result == ZV_TRANSPORT_REFUSED, result);
    };
    transport(Call::archivePlay, net_archivePlay(archive));
    transport(Call::archivePlayFast, net_archivePlayFast(archive));
    transport(Call::archivePlaySlow, net_archivePlaySlow(archive));
    transport(Call::archivePause, net_archivePause(archive));
    transport(Call::archiveStep, net_archiveStep(archive));
    transport(Call::archiveSeek,
              net_archiveSeek(archive, static_cast<std::int32_t>(start + (end - start) / 2)));
    transport(Call::archivePlay, net_archivePlay(archive));
    transport(Call::archiveCapPic, net_archiveCapPic(archive, host.captureFile.c_str()));
    const auto position = static_cast<std::uint32_t>(net_archiveGetCurPlayTime(archive));
    judge(tally, Call::archivePosition, position >= start && position <= end, false, position);
    const int got = net_archiveGetState();
    const int set = net_archiveSetState();
    judge(tally, Call::archiveState, got == ZV_ALWAYS_ZERO && set == ZV_ALWAYS_ZERO, false,
          got != 0 ? got : set);
    const int closed = net_archiveClose(archive);
    judge(tally, Call::archiveClose, closed == ZV_ALWAYS_ZERO, false, closed);
}

// A live stream drawn by the vendor library alone: opened, steered, closed.
void HostLoad::plainStream(Host& host) {
    const Slot& slot = host.slots[(host.rounds + 1) % host.slots.size()];
    ZvStreamHandle* plain = net_realOpenXlate(host.login, slot.channel, 0, nullptr, 0, 0, 0, 0, 0,
                                              0, 0, 0, 0, 0, &host);
    judge(host.tally, Call::realOpenXlate, plain != nullptr, plain == nullptr, 0);
    if (plain == nullptr) return;
    const int ptz = net_realPtzControl(plain, 9, 0);
    judge(host.tally, Call::ptzControl, ptz == ZV_DONE, ptz == ZV_FAILED, ptz);
    net_realClose(plain);
}

void HostLoad::round(Host& host) {
    Tally& tally = host.tally;
    if (host.login == nullptr && !logIn(host)) return;
    openAll(host);  // those whose open was refused before

    const char* tag = net_vendorGet();
    judge(tally, Call::vendorGet, tag != nullptr && std::strcmp(tag, "zv") == 0, false, 0);
    const int hello = net_hello(host.login);
    judge(tally, Call::hello, hello == ZV_DONE, hello == ZV_FAILED, hello);
    // A second session of the same host, dropped at once: a login a round
    // for the fault mode to refuse, and a record made and freed under load.
    ZvDeviceLogin* second =
        net_login(settings.address.c_str(), settings.user.c_str(), settings.password.c_str());
    judge(tally, Call::secondLogin, second != nullptr, second == nullptr, 0);
    net_logout(second);

    std::uint32_t length = 0;
    const auto capacity = static_cast<std::uint32_t>(host.catalogue.size());
    const int query =
        net_deviceQuery(host.login, 0, 0, 0, host.catalogue.data(), capacity, &length);
    const bool catalogue = query == ZV_DONE && length > 15 && length <= capacity &&
                           std::memcmp(host.catalogue.data(), "<value><struct>", 15) == 0;
    judge(tally, Call::deviceQuery, catalogue, query == ZV_FAILED, query);
    // Too small: the length is left as it was.
    constexpr std::uint32_t untouched = 7;
    length = untouched;
    const int tooShort =
        net_deviceQuery(host.login, 0, 0, 0, host.catalogue.data(), shortBuffer, &length);
    // The configuration is read before the text's size is known.
    judge(tally, Call::deviceQueryShort, tooShort == ZV_BUFFER_TOO_SMALL && length == untouched,
          tooShort == ZV_FAILED && length == untouched, tooShort);

    Slot& slot = host.slots[host.rounds % host.slots.size()];
    if (slot.stream != nullptr) cameraCommands(host, slot);
    playback(host);
    plainStream(host);
}

void HostLoad::run(Host& host, Gate& gate, std::chrono::milliseconds pause) {
    while (gate.pass()) {
        round(host);
        ++host.rounds;
        gate.rest(pause);
    }
}

}  // namespace soak
