// zvsoak: the long mixed-load soak of the plug-in against the simulated
// device. 64 decoded live streams with audio at 25 pictures a second, on 4
// host threads that meanwhile probe the device, read the catalogue, steer the
// cameras, take snapshots and play back with every transport call. Every
// cycle (30 s) a quarter of the streams is closed, its login dropped and made
// again, and the streams reopened; at that point the process's memory,
// handles and threads and the stand-ins' open records are sampled.
//
// It passes when every frame the stand-in delivered reached the host's
// callback or was counted by the plug-in as a frame without frame
// information (per stream, from the plug-in's statistics lines), the memory
// shows no upward trend after the first cycle, the records return to what
// the host holds at each sample and to zero at the end, no kind of handle
// grows over the cycles beyond one step, the handles (but the locks' own
// objects) and the threads return to their counts before the first login
// once net_uninit has run, every export gave one of its documented results (with faults off:
// success) and every injected fault shows in the results of the exports it
// reaches, and, in a clean run of ten minutes or more without a sanitizer,
// the pictures per second reach 90% of 64 x 25.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "standin/sim/test_picture.h"
#include "standin/zvsim.h"
#include "tests/soak/fault_control.h"
#include "tests/soak/host_load.h"
#include "tests/soak/process_probe.h"
#include "tests/soak/soak_report.h"
#include "tests/soak/statistics_log.h"
#include "zvplugin.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace soak;

constexpr std::uint32_t defaultFaultRate = 10000;  // per million: 1%
constexpr double requiredRateShare = 0.9;
constexpr double rateRequiredFromSeconds = 600;
constexpr double slopeLimitBytes = 1024;  // per cycle, natively and of the heaps' busy bytes
// Over the cycles a kind of handle may step up once by the allowance (the
// objects a lock makes at its first contention and keeps, the records the
// thread library keeps at a new high of threads) and rise by the limit a
// cycle. A leak of one object a close rises by some 16 a cycle (a quarter of
// the decoded streams) or, with the plain streams' closes, some 250.
constexpr double handleStepAllowance = 24;
constexpr double handleSlopeLimit = 2;
// The heaps' busy bytes under Wine: a step of a few KiB as the stand-ins'
// queues and buffers reach their largest sizes, which a one-minute run's two
// cycles cannot tell from a trend, then the native limit a cycle.
constexpr double heapStepAllowanceBytes = 8192;
constexpr double workingSetShareLimit = 0.01;  // per ten minutes
constexpr auto roundPause = std::chrono::milliseconds(500);
constexpr std::size_t catalogueCapacity = 1 << 18;
constexpr std::size_t mismatchesShown = 10;
// A stream that delivers no picture in this time is silent: ten frames.
constexpr auto silenceWindow = std::chrono::milliseconds(400);
constexpr int settleAttempts = 10;
// The memory figure is the least of a few readings at the sample: a leak
// raises that floor, frames in flight do not.
constexpr int memoryReadings = 5;
constexpr auto memoryReadingPause = std::chrono::milliseconds(100);
const char* const pluginLogName = "plugin.log";

struct Options {
    double seconds = 600;
    double cycleSeconds = 30;
    int streams = 64;
    int hosts = 4;
    bool faults = false;
    std::uint32_t rate = defaultFaultRate;
    bool seedGiven = false;
    std::uint32_t seed = 0;
    int warmups = 8;
    std::string out = ".";
};

void usage() {
    std::printf(
        "usage: zvsoak [--minutes M | --seconds S] [--cycle SECONDS] [--faults] [--rate PPM]\n"
        "              [--seed N] [--streams N] [--hosts N] [--warmup N] [--out FOLDER]\n"
        "  --minutes, --seconds  how long the load runs (default 10 minutes)\n"
        "  --cycle               seconds between two samples (default 30); each closes and\n"
        "                        reopens a quarter of the streams and drops a login\n"
        "  --faults              the stand-ins inject faults (default rate 10000 per million)\n"
        "  --rate                fault rate per million decisions\n"
        "  --seed                the fault seed of an earlier run, to replay it (implies "
        "--faults)\n"
        "  --streams, --hosts    decoded streams (default 64) over host threads (default 4)\n"
        "  --warmup              quarters closed and reopened, a second apart, before the\n"
        "                        first sample (default 8): the memory's warming up\n"
        "  --out                 folder of the plug-in's log, the data and the plot script\n");
}

bool number(const char* text, double low, double high, double& value) {
    char* end = nullptr;
    const double parsed = std::strtod(text, &end);
    if (end == text || *end != '\0' || !(parsed >= low && parsed <= high)) return false;
    value = parsed;
    return true;
}

bool parseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--faults") {
            o.faults = true;
            continue;
        }
        if (name == "--help") return false;
        if (i + 1 >= argc) return false;
        const char* value = argv[++i];
        double n = 0;
        if (name == "--minutes" && number(value, 0.05, 100000, n)) {
            o.seconds = n * 60;
        } else if (name == "--seconds" && number(value, 3, 6000000, n)) {
            o.seconds = n;
        } else if (name == "--cycle" && number(value, 1, 3600, n)) {
            o.cycleSeconds = n;

        } else if (name == "--rate" && number(value, 0, 1000000, n)) {
            o.rate = static_cast<std::uint32_t>(n);
        } else if (name == "--seed" && number(value, 0, 4294967295.0, n)) {
            o.seed = static_cast<std::uint32_t>(n);
            o.seedGiven = true;
            o.faults = true;
        } else if (name == "--streams" && number(value, 1, 250, n)) {
            o.streams = static_cast<int>(n);
        } else if (name == "--hosts" && number(value, 1, 64, n)) {
            o.hosts = static_cast<int>(n);
        } else if (name == "--warmup" && number(value, 0, 1000, n)) {
            o.warmups = static_cast<int>(n);
        } else if (name == "--out") {
            o.out = value;
        } else {
            return false;
        }
    }
    return o.streams % o.hosts == 0;
}

std::string inFolder(const Options& o, const char* name) {
    if (o.out.empty() || o.out == ".") return name;
    const char last = o.out.back();
    return o.out + (last == '/' || last == '\\' ? "" : "/") + name;
}

void setDefault(const char* name, const std::string& value) {
    if (!environmentSet(name)) setEnvironment(name, value.c_str());
}

std::string environmentOr(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : fallback;
}

double kibibytes(double bytes) { return bytes / 1024.0; }

void printCensus(const MemoryCensus& c) {
    if (!c.taken) return;
    std::printf(
        "  census KiB: private %.0f (stacks %.0f in %lld, heaps %.0f, heaps' free %.0f), mapped "
        "%.0f, image %.0f, outside the regions %.0f\n",
        kibibytes(static_cast<double>(c.privateResident)),
        kibibytes(static_cast<double>(c.stacksResident)), static_cast<long long>(c.stacks),
        kibibytes(static_cast<double>(c.heapsResident)),
        kibibytes(static_cast<double>(c.heapsFree)),
        kibibytes(static_cast<double>(c.mappedResident)),
        kibibytes(static_cast<double>(c.imageResident)),
        kibibytes(static_cast<double>(c.outsideRegions)));
}

// Each census figure's least-squares slope per cycle, beside the working
// set's: which kind of region the working set's growth is in.
void printCensusTrend(const std::vector<Sample>& cycles) {
    if (cycles.empty() || !cycles.front().census.taken) return;
    std::printf("census trend (KiB per cycle):");
    for (const CensusFigure& figure : censusFigures) {
        const Trend trend =
            trendOf(cycles, [&figure](const Sample& s) { return figure.bytes(s.census); });
        std::printf(" %s %.1f;", figure.name, trend.slopePerCycle / 1024);
    }
    std::printf("\n");
}

// What went wrong, each with a line for the report.
class Verdict {
public:
    void fail(const std::string& what) {
        failures.push_back(what);
        std::printf("FAIL: %s\n", what.c_str());
    }
    void check(bool ok, const std::string& what) {
        if (!ok) fail(what);
    }
    bool passed() const { return failures.empty(); }
    std::size_t count() const { return failures.size(); }

private:
    std::vector<std::string> failures;
};

struct OpenCounts {
    int logins, live, playbacks, ports;
};

OpenCounts openCounts() {
    return {zvsim_openCount("login"), zvsim_openCount("live"), zvsim_openCount("playback"),
            zvsim_openCount("port")};
}

class Soak {
public:
    explicit Soak(const Options& options)
        : o(options),
          cycles(static_cast<int>(std::lround(o.seconds / o.cycleSeconds))),
          streamsPerHost(o.streams / o.hosts),
          // With faults, room for every stream to be reopened once a cycle.
          pool(static_cast<std::size_t>(o.streams + o.hosts + o.warmups * streamsPerHost +
                                        (cycles + 1) *
                                            (streamsPerHost + (o.faults ? o.streams : 0)))),
          load(loadSettings(), pool) {
        samples.reserve(static_cast<std::size_t>(cycles) + 4);
    }

    int run();

private:
    LoadSettings loadSettings() const;
    void prepareHosts();
    // Logs every host in, opens its streams and starts its thread.
    void startLoad();
    // Stops the host threads, closes every stream and logs every host out.
    void stopLoad();
    void sample(const char* label, Clock::time_point start, Clock::time_point at);
    void checkHeld(const char* when, bool allPortsHeld);
    void checkHandleTrends();
    std::vector<Sample> cycleSamples() const;  // the samples but the start's
    // True once every slot's stream delivers pictures and holds its port.
    bool settleStreams(int index);
    // Samples, closes a quarter of the streams and drops its login, logs in
    // again and reopens them.
    void cycle(int index, Clock::time_point start);
    // Closes the host's streams and drops its login, logs in again and
    // reopens them; `when` names the point for the check between.
    void reopenQuarter(Host& host, const char* when);
    // Before the first sample, reopens as the cycles make them, so that the
    // allocators and the thread stacks have reached their working size.
    void warmUp();
    void finish();
    void checkStreams();
    void checkResults();
    void checkMemory();
    void checkRate();
    void report();

    const Options o;
    const int cycles;
    const int streamsPerHost;
    RunPool pool;
    HostLoad load;
    std::unique_ptr<Gate> gate;  // one for each run of the host threads
    std::vector<std::thread> threads;
    std::vector<Host> hosts;
    std::vector<Sample> samples;
    Sample baseline;
    Sample final;
    Tally controlTally;  // the control thread's own calls
    struct {
        std::uint64_t withoutInfo = 0;
        std::uint64_t decoderRefusals = 0;
    } faultsSeen;  // from the plug-in's statistics lines
    std::uint64_t lastPictures = 0;
    Clock::time_point lastSampleAt;
    std::uint64_t revived = 0;  // silent streams closed and opened again
    int unsettled = 0;          // samples taken with a stream silent or without its port
    double cpuAtStart = 0;
    double cpuSeconds = 0;
    double runSeconds = 0;
    Verdict verdict;
};

LoadSettings Soak::loadSettings() const {
    LoadSettings s;
    s.faults = o.faults;
    s.address = "zv://" + environmentOr("ZVSIM_ADDRESS", "127.0.0.1:8000");
    s.user = environmentOr("ZVSIM_USER", "admin");
    s.password = environmentOr("ZVSIM_PASSWORD", "zvsim");
    s.firstChannel = std::atoi(environmentOr("ZVSIM_CHANNEL_BASE", "1").c_str());
    // An hour of recordings from 2014-05-13 16:53:20 UTC.
    s.playbackStart = 1400000000u;
    s.playbackEnd = 1400003600u;
    return s;
}

void Soak::prepareHosts() {
    hosts.resize(static_cast<std::size_t>(o.hosts));
    for (int h = 0; h < o.hosts; ++h) {
        Host& host = hosts[static_cast<std::size_t>(h)];
        host.index = h;
        host.catalogue.resize(catalogueCapacity);
        host.snapshotFile = inFolder(o, ("snapshot-" + std::to_string(h) + ".jpg").c_str());
        host.captureFile = inFolder(o, ("capture-" + std::to_string(h) + ".jpg").c_str());
        host.slots.resize(static_cast<std::size_t>(streamsPerHost));
        for (int i = 0; i < streamsPerHost; ++i)
            host.slots[static_cast<std::size_t>(i)].channel =
                loadSettings().firstChannel + h * streamsPerHost + i;
    }
}

void Soak::sample(const char* label, Clock::time_point start, Clock::time_point at) {
    Sample s;
    std::snprintf(s.label, sizeof(s.label), "%s", label);
    s.seconds = std::chrono::duration<double>(at - start).count();
    const OpenCounts counts = openCounts();
    s.logins = counts.logins;
    s.live = counts.live;
    s.playbacks = counts.playbacks;
    s.ports = counts.ports;
    const std::uint64_t pictures = pool.pictures();
    if (!samples.empty()) {
        const double span = std::chrono::duration<double>(at - lastSampleAt).count();
        if (span > 0) s.picturesPerSecond = static_cast<double>(pictures - lastPictures) / span;
    }
    lastPictures = pictures;
    lastSampleAt = at;
    s.process = sampleProcess();
    for (int i = 1; i < memoryReadings; ++i) {
        std::this_thread::sleep_for(memoryReadingPause);
        const ProcessSample again = sampleProcess();
        s.process.memoryBytes = std::min(s.process.memoryBytes, again.memoryBytes);
        s.process.heapBytes = std::min(s.process.heapBytes, again.heapBytes);
    }
    s.census = memoryCensus();
    samples.push_back(s);
}

// The stand-ins hold what the host holds: its logins, its decoded streams
// (the plain ones and the playbacks are closed within each round) and, for
// each decoded stream that has had its header, one decoder port.
void Soak::checkHeld(const char* when, bool allPortsHeld) {
    int logins = 0, live = 0;
    for (const Host& host : hosts) {
        if (host.login != nullptr) ++logins;
        for (const Slot& slot : host.slots)
            if (slot.stream != nullptr) ++live;
    }
    const OpenCounts held = openCounts();
    const bool portsMatch = allPortsHeld ? held.ports == live : held.ports <= live;
    if (held.logins == logins && held.live == live && held.playbacks == 0 && portsMatch) return;
    char text[256];
    std::snprintf(text, sizeof(text),
                  "%s: the stand-ins hold logins %d, live %d, playback %d, ports %d; the host "
                  "holds logins %d, live %d, playback 0, ports %s %d",
                  when, held.logins, held.live, held.playbacks, held.ports, logins, live,
                  allPortsHeld ? "=" : "<=", live);
    verdict.fail(text);
}

void Soak::startLoad() {
    for (Host& host : hosts) {
        if (!load.logIn(host)) verdict.fail("no login at the start");
        load.openAll(host);
    }
    gate = std::make_unique<Gate>();
    for (Host& host : hosts)
        threads.emplace_back([this, &host] { load.run(host, *gate, roundPause); });
}

void Soak::stopLoad() {
    gate->end();
    for (std::thread& thread : threads) thread.join();
    threads.clear();
    gate.reset();
    for (Host& host : hosts) {
        load.closeAll(host);
        if (host.login != nullptr) load.logOut(host);
    }
}

// A host's watchdog: every stream must deliver pictures. Without faults one
// that does not is a failure; with them (a quiet stream, one without a
// decoder port, an open that was refused) it is closed and opened again, and
// the sample waits until every slot delivers and holds its decoder port (a
// second header moves a stream to a new port), so that every sample sees the
// same streams. False when that state did not come.
bool Soak::settleStreams(int index) {
    for (int attempt = 0; attempt < settleAttempts; ++attempt) {
        std::vector<std::uint64_t> before;
        for (const Host& host : hosts)
            for (const Slot& slot : host.slots)
                before.push_back(slot.run != nullptr ? slot.run->pictures.load() : 0);
        std::this_thread::sleep_for(silenceWindow);
        int silent = 0, live = 0;
        std::size_t at = 0;
        for (Host& host : hosts) {
            for (Slot& slot : host.slots) {
                const bool delivered =
                    slot.run != nullptr && slot.run->pictures.load() > before[at];
                ++at;
                if (delivered) {
                    ++live;
                    continue;
                }
                ++silent;
                if (!load.faultsOn()) continue;
                load.close(slot);
                load.open(host, slot);
                ++revived;
            }
        }
        if (silent == 0 && openCounts().ports == live) return true;
        if (!load.faultsOn()) {
            verdict.fail("cycle " + std::to_string(index) + ": " + std::to_string(silent) +
                         " streams delivered no picture");
            return false;
        }
    }
    ++unsettled;
    return false;
}

// Sampled with every stream of the cycle before open and every host thread
// waiting, so that each cycle's sample sees the same state.
void Soak::cycle(int index, Clock::time_point start) {
    gate->hold(o.hosts);
    char when[48];
    std::snprintf(when, sizeof(when), "cycle %d", index);
    // Every stream that delivers has had its header and holds a port.
    settleStreams(index);
    checkHeld(when, !load.faultsOn());
    sample(std::to_string(index).c_str(), start, Clock::now());
    std::snprintf(when, sizeof(when), "cycle %d, a quarter closed", index);
    reopenQuarter(hosts[static_cast<std::size_t>((index - 1) % o.hosts)], when);
    gate->release();
}

void Soak::reopenQuarter(Host& host, const char* when) {
    load.closeAll(host);
    load.logOut(host);
    checkHeld(when, !load.faultsOn());
    load.logIn(host);
    load.openAll(host);
}

void Soak::warmUp() {
    for (int w = 0; w < o.warmups; ++w) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        gate->hold(o.hosts);
        reopenQuarter(hosts[static_cast<std::size_t>(w % o.hosts)], "warming up, a quarter closed");
        gate->release();
    }
}

int Soak::run() {
    const std::string log = inFolder(o, pluginLogName);
    std::remove(log.c_str());
    setDefault("ZV_LOG", "info");
    setDefault("ZV_LOG_FILE", log);
    setDefault("ZV_LOG_MAX_KB", "4194304");
    setDefault("ZVSIM_CHANNELS", std::to_string(o.streams));

    std::printf(
        "zvsoak: %s build, %d decoded streams on %d host threads, %.0f s in %d cycles of "
        "%.0f s\n",
        buildName(), o.streams, o.hosts, o.seconds, cycles, o.cycleSeconds);
    std::printf("memory figure: %s\n", memoryMeasureName());
    std::printf("plug-in log: %s\n", environmentOr("ZV_LOG_FILE", "").c_str());
    if (cycles < 2) {
        std::printf("FAIL: the memory trend needs at least two cycles\n");
        return 1;
    }
    if (o.faults) {
        std::uint32_t seed = o.seed;
        if (!o.seedGiven) seed = std::random_device{}();
        std::printf("faults: seed %u, rate %u per million (replay: --seed %u --rate %u)\n", seed,
                    o.rate, seed, o.rate);
        setFaults(seed, o.rate);
    } else {
        std::printf("faults: off\n");
    }
    std::fflush(stdout);

    const int started = net_init();
    load.judge(controlTally, Call::init, started == ZV_ALWAYS_ZERO, false, started);
    prepareHosts();
    primeSystemObjects();
    // What must be back once net_uninit has run.
    baseline.process = sampleProcess();
    std::snprintf(baseline.label, sizeof(baseline.label), "before login");

    startLoad();
    warmUp();
    cpuAtStart = processorSeconds();
    const Clock::time_point start = Clock::now();
    sample("start", start, start);
    for (int c = 1; c <= cycles; ++c) {
        std::this_thread::sleep_until(start +
                                      std::chrono::duration_cast<Clock::duration>(
                                          std::chrono::duration<double>(c * o.cycleSeconds)));
        cycle(c, start);
        std::printf(
            "cycle %d of %d: memory %.3f MiB, heap %.3f MiB, handles %lld, threads %lld, live %d, "
            "pictures/s %.1f\n",
            c, cycles, static_cast<double>(samples.back().process.memoryBytes) / 1048576.0,
            static_cast<double>(samples.back().process.heapBytes) / 1048576.0,
            static_cast<long long>(samples.back().process.handles),
            static_cast<long long>(samples.back().process.threads), samples.back().live,
            samples.back().picturesPerSecond);
        printCensus(samples.back().census);
        std::printf("  handles by kind: %s\n",
                    handleKindsText(samples.back().process.handleKinds).c_str());
        std::fflush(stdout);
    }
    runSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    cpuSeconds = processorSeconds() - cpuAtStart;
    stopLoad();
    finish();
    checkStreams();
    checkResults();
    checkMemory();
    checkRate();
    report();
    std::printf("%s\n", verdict.passed() ? "PASS" : "FAILED");
    return verdict.passed() ? 0 : 1;
}

void Soak::finish() {
    checkHeld("at the end", true);
    const int stopped = net_uninit();
    load.judge(controlTally, Call::uninit, stopped != ZV_TRUTH_REFUSED, stopped == ZV_TRUTH_REFUSED,
               stopped);
    final.process = sampleProcess();
    std::snprintf(final.label, sizeof(final.label), "after uninit");
    const OpenCounts left = openCounts();
    final.logins = left.logins;
    final.live = left.live;
    final.playbacks = left.playbacks;
    final.ports = left.ports;
    verdict.check(left.logins == 0 && left.live == 0 && left.playbacks == 0 && left.ports == 0,
                  "the stand-ins still hold records after net_uninit");
    // The objects that locks make on their first contention stay with the
    // locks (a leaked one rises over the samples: checkHandleTrends); every
    // other handle must be gone again.
    const ProcessSample& before = baseline.process;
    const ProcessSample& after = final.process;
    std::printf(
        "handles before the first login: %lld (locks' auto-reset events and semaphores "
        "%lld); after net_uninit: %lld (locks' %lld)\n",
        static_cast<long long>(before.handles), static_cast<long long>(before.lockObjects),
        static_cast<long long>(after.handles), static_cast<long long>(after.lockObjects));
    std::printf("handles by kind before the first login: %s\nafter net_uninit: %s\n",
                handleKindsText(before.handleKinds).c_str(),
                handleKindsText(after.handleKinds).c_str());
    verdict.check(after.handles >= 0 &&
                      after.handles - after.lockObjects == before.handles - before.lockObjects,
                  "handles after net_uninit are not those before the first login");
    verdict.check(after.threads >= 0 && after.threads == before.threads,
                  "threads after net_uninit: " + std::to_string(after.threads) +
                      ", before the first login: " + std::to_string(before.threads));
    verdict.check(!load.poolUsedUp(), "more stream opens than the soak made room for");
    checkHandleTrends();
}

// Each kind of handle by its trend over the cycles' samples (the start's
// streams may not all hold their ports yet): a leak of one object a close,
// a login or a round rises with the cycles, while the objects the locks keep
// and those of the streams open at each sample stay level.
void Soak::checkHandleTrends() {
    const std::vector<Sample> cyclesOnly = cycleSamples();
    std::set<std::string> kinds;
    for (const Sample& s : cyclesOnly)
        for (const HandleKinds::Kind& kind : s.process.handleKinds) kinds.insert(kind.name);
    const double span = cyclesOnly.empty() ? 0 : static_cast<double>(cyclesOnly.size()) - 1;
    const double allowed = handleStepAllowance + handleSlopeLimit * span;
    std::printf("handles' growth over %.0f cycles (allowed %.0f: a step of %.0f, %.0f a cycle):",
                span, allowed, handleStepAllowance, handleSlopeLimit);
    std::vector<std::string> rising;
    for (const std::string& kind : kinds) {
        const Trend trend = trendOf(cyclesOnly, [&kind](const Sample& s) {
            return static_cast<double>(s.process.handleKinds.countOf(kind));
        });
        const double growth = trend.slopePerCycle * span;
        std::printf(" %s %.1f;", kind.c_str(), growth);
        char text[192];
        std::snprintf(
            text, sizeof(text),
            "handles of kind %s grow by %.1f over %.0f cycles (%.1f a cycle; allowed %.0f)",
            kind.c_str(), growth, span, trend.slopePerCycle, allowed);
        if (growth > allowed) rising.push_back(text);
    }
    std::printf("\n");
    for (const std::string& text : rising) verdict.fail(text);
}

// Every frame the host's callback counted for a stream is what the plug-in's
// statistics line of that stream says it delivered, and what the stand-in
// handed over with frame information for that stream; the stand-in's frames
// without it are those the plug-in's line counts as dropped.
void Soak::checkStreams() {
    std::vector<StreamStatistics> lines;
    const std::string log = environmentOr("ZV_LOG_FILE", pluginLogName);
    if (!readStatistics(log, lines)) {
        verdict.fail("the plug-in's log " + log + " cannot be read");
        return;
    }
    std::map<std::uint64_t, std::deque<const StreamStatistics*>> byStream;
    for (const StreamStatistics& line : lines) byStream[line.stream].push_back(&line);
    std::vector<const StreamRun*> closed;
    for (std::size_t i = 0; i < pool.used(); ++i)
        if (pool[i].closedAs != 0) closed.push_back(&pool[i]);
    std::sort(closed.begin(), closed.end(),
              [](const StreamRun* a, const StreamRun* b) { return a->closedAs < b->closedAs; });

    std::uint64_t hostFrames = 0, hostPictures = 0, withoutInfo = 0, malformed = 0;
    FrameCounts standin;
    std::uint64_t packets = 0, headers = 0, withoutPort = 0, refusals = 0, atClose = 0;
    double longestWait = 0;
    std::size_t mismatches = 0, missing = 0;
    for (const StreamRun* run : closed) {
        hostFrames += run->frames();
        hostPictures += run->pictures.load();
        malformed += run->malformed.load();
        auto& queue = byStream[run->stream];
        if (queue.empty()) {
            ++missing;
            continue;
        }
        const StreamStatistics& s = *queue.front();
        queue.pop_front();
        const FrameCounts& d = run->delivered;
        standin.pictures += d.pictures;
        standin.audioBlocks += d.audioBlocks;
        standin.others += d.others;
        standin.withoutInfo += d.withoutInfo;
        withoutInfo += s.withoutInfo;
        packets += s.packets;
        headers += s.headers;
        withoutPort += s.droppedWithoutPort;
        refusals += s.decoderRefusals;
        atClose += s.droppedAtClose;
        longestWait = std::max(longestWait, s.longestWaitMs);
        const bool plugin = s.pictures == run->pictures.load() &&
                            s.audioBlocks == run->audioBlocks.load() &&
                            s.others == run->others.load() && s.framesDelivered == run->frames();
        const bool stand = d.pictures == run->pictures.load() &&
                           d.audioBlocks == run->audioBlocks.load() &&
                           d.others == run->others.load() && d.withoutInfo == s.withoutInfo;
        if (plugin && stand) continue;
        if (++mismatches <= mismatchesShown)
            std::printf(
                "stream 0x%llx (channel %d, close %llu): pictures, audio blocks, other, "
                "without information: host %llu %llu %llu -, plug-in %llu %llu %llu "
                "%llu, stand-in %llu %llu %llu %llu\n",
                static_cast<unsigned long long>(run->stream), run->channel,
                static_cast<unsigned long long>(run->closedAs),
                static_cast<unsigned long long>(run->pictures.load()),
                static_cast<unsigned long long>(run->audioBlocks.load()),
                static_cast<unsigned long long>(run->others.load()),
                static_cast<unsigned long long>(s.pictures),
                static_cast<unsigned long long>(s.audioBlocks),
                static_cast<unsigned long long>(s.others),
                static_cast<unsigned long long>(s.withoutInfo),
                static_cast<unsigned long long>(d.pictures),
                static_cast<unsigned long long>(d.audioBlocks),
                static_cast<unsigned long long>(d.others),
                static_cast<unsigned long long>(d.withoutInfo));
    }
    std::size_t unmatched = 0;
    for (const auto& entry : byStream) unmatched += entry.second.size();

    std::printf("\ndecoded streams closed: %zu, statistics lines: %zu\n", closed.size(),
                lines.size());
    std::printf(
        "plug-in: packets %llu, headers %llu, dropped without a port %llu, decoder "
        "refusals %llu, dropped at close %llu, longest wait %.3f ms\n",
        static_cast<unsigned long long>(packets), static_cast<unsigned long long>(headers),
        static_cast<unsigned long long>(withoutPort), static_cast<unsigned long long>(refusals),
        static_cast<unsigned long long>(atClose), longestWait);
    std::printf(
        "host callback: frames %llu (pictures %llu); plug-in dropped without frame "
        "information %llu\n",
        static_cast<unsigned long long>(hostFrames), static_cast<unsigned long long>(hostPictures),
        static_cast<unsigned long long>(withoutInfo));
    verdict.check(missing == 0,
                  std::to_string(missing) + " closed streams have no statistics line");
    verdict.check(unmatched == 0,
                  std::to_string(unmatched) + " statistics lines belong to no stream of the soak");
    verdict.check(mismatches == 0,
                  std::to_string(mismatches) +
                      " streams: the host's frames differ from the plug-in's or the stand-in's");
    verdict.check(malformed == 0,
                  std::to_string(malformed) + " frames reached the host with a wrong descriptor");
    verdict.check(hostPictures > 0, "no picture reached the host");
    // Every port is freed by now: the totals hold every stream's frames.
    const FrameCounts all = framesDelivered();
    const std::uint64_t delivered = all.pictures + all.audioBlocks + all.others;
    std::printf(
        "stand-in: frames delivered %llu (pictures %llu), without frame information "
        "%llu\n",
        static_cast<unsigned long long>(delivered), static_cast<unsigned long long>(all.pictures),
        static_cast<unsigned long long>(all.withoutInfo));
    verdict.check(delivered == hostFrames && all.withoutInfo == withoutInfo,
                  "the stand-in delivered " + std::to_string(delivered) + " frames and " +
                      std::to_string(all.withoutInfo) +
                      " without frame information; the host got " + std::to_string(hostFrames) +
                      ", the plug-in dropped " + std::to_string(withoutInfo));
    faultsSeen.withoutInfo = withoutInfo;
    faultsSeen.decoderRefusals = refusals;
}

void Soak::checkResults() {
    Tally all = controlTally;
    for (const Host& host : hosts) all.add(host.tally);
    std::printf("\n%-32s %10s %10s %8s\n", "export", "done", "refused", "wrong");
    std::uint64_t wrong = 0;
    for (std::size_t i = 0; i < callKinds; ++i) {
        std::printf("%-32s %10llu %10llu %8llu\n", callName(static_cast<Call>(i)),
                    static_cast<unsigned long long>(all.done[i]),
                    static_cast<unsigned long long>(all.refused[i]),
                    static_cast<unsigned long long>(all.wrong[i]));
        wrong += all.wrong[i];
    }
    for (const std::string& example : all.wrongExamples)
        std::printf("  wrong: %s\n", example.c_str());
    verdict.check(wrong == 0, std::to_string(wrong) + " results outside their export's " +
                                  (load.faultsOn() ? "documented results" : "success results"));
    std::uint64_t rounds = 0;
    for (const Host& host : hosts) rounds += host.rounds;
    std::printf("host rounds: %llu; silent streams reopened: %llu; samples not settled: %d\n",
                static_cast<unsigned long long>(rounds), static_cast<unsigned long long>(revived),
                unsettled);
    if (!load.faultsOn()) return;
    std::printf("\ninjected faults:\n");
    for (const FaultCount& fault : faultCounts())
        std::printf("  %-16s %10llu\n", fault.kind.c_str(),
                    static_cast<unsigned long long>(fault.count));
    // Each injected open and command failure reached the host as its result.
    auto refused = [&all](Call call) { return all.refused[static_cast<std::size_t>(call)]; };
    const std::uint64_t liveOpens = refused(Call::realOpen) + refused(Call::realOpenXlate);
    verdict.check(liveOpens == faultCount(Fault::liveOpen),
                  "refused live opens " + std::to_string(liveOpens) + ", injected " +
                      std::to_string(faultCount(Fault::liveOpen)));
    verdict.check(refused(Call::archiveOpen) == faultCount(Fault::playbackOpen),
                  "refused playback opens " + std::to_string(refused(Call::archiveOpen)) +
                      ", injected " + std::to_string(faultCount(Fault::playbackOpen)));
    // A refused picture reset still answers 0: those are the only ones unseen.
    const std::uint64_t commands = refused(Call::ptzControl) + refused(Call::presetAndCruise) +
                                   refused(Call::remoteControl) + refused(Call::realCapture);
    const std::uint64_t injected = faultCount(Fault::command);
    verdict.check(commands <= injected && injected <= commands + all.pictureResets,
                  "refused camera commands " + std::to_string(commands) + " (and " +
                      std::to_string(all.pictureResets) + " picture resets), injected " +
                      std::to_string(injected));
    verdict.check(faultsSeen.withoutInfo == faultCount(Fault::noInfo),
                  "frames dropped without frame information " +
                      std::to_string(faultsSeen.withoutInfo) + ", injected " +
                      std::to_string(faultCount(Fault::noInfo)));
    verdict.check(faultsSeen.decoderRefusals >= faultCount(Fault::input),
                  "decoder refusals " + std::to_string(faultsSeen.decoderRefusals) + ", injected " +
                      std::to_string(faultCount(Fault::input)));
    // The device session's calls: each refusal one injected fault.
    const auto exact = [this](const char* what, std::uint64_t seen, Fault kind) {
        verdict.check(seen == faultCount(kind), std::string("refused ") + what + " " +
                                                    std::to_string(seen) + ", injected " +
                                                    std::to_string(faultCount(kind)));
    };
    exact("logins", refused(Call::login) + refused(Call::secondLogin), Fault::login);
    exact("liveness probes", refused(Call::hello), Fault::workState);
    exact("catalogue reads", refused(Call::deviceQuery) + refused(Call::deviceQueryShort),
          Fault::config);
    exact("stops", refused(Call::uninit), Fault::cleanup);
    // net_archivePlay sends the normal speed after the resume and reports
    // the resume alone: a fault of the second is unseen, one a play at most.
    std::uint64_t transport = 0;
    for (const Call call :
         {Call::archivePlay, Call::archivePause, Call::archivePlayFast, Call::archivePlaySlow,
          Call::archiveStep, Call::archiveSeek, Call::archiveCapPic})
        transport += refused(call);
    const std::uint64_t plays =
        all.done[static_cast<std::size_t>(Call::archivePlay)] + refused(Call::archivePlay);
    const std::uint64_t injectedTransport = faultCount(Fault::transport);
    verdict.check(transport <= injectedTransport && injectedTransport <= transport + plays,
                  "refused transport commands " + std::to_string(transport) + " (and " +
                      std::to_string(plays) + " plays), injected " +
                      std::to_string(injectedTransport));
}

std::vector<Sample> Soak::cycleSamples() const {
    std::vector<Sample> cyclesOnly;
    for (const Sample& s : samples)
        if (std::strcmp(s.label, "start") != 0) cyclesOnly.push_back(s);
    return cyclesOnly;
}

void Soak::checkMemory() {
    // From the first cycle on: the first cycle's own growth is warming up.
    const std::vector<Sample> cyclesOnly = cycleSamples();
    const Trend trend = memoryTrend(cyclesOnly);
    if (memoryMeasure() == MemoryMeasure::workingSet) {
        // The working set moves in the heap's page-sized steps: a run of ten
        // minutes or more is judged per ten minutes, a shorter one holds its
        // growth over its own span to the limit, since one step between two
        // samples, projected to ten minutes, says nothing of a trend.
        const double cyclesPerTenMinutes = 600.0 / o.cycleSeconds;
        const double span = static_cast<double>(cyclesOnly.size()) - 1;
        const Trend heap = trendOf(
            cyclesOnly, [](const Sample& s) { return static_cast<double>(s.process.heapBytes); });
        const double heapGrowth = heap.slopePerCycle * span;
        const double heapAllowed = heapStepAllowanceBytes + slopeLimitBytes * span;
        const double horizon =
            o.seconds >= 600 ? cyclesPerTenMinutes : std::min(cyclesPerTenMinutes, span);
        const double share = trend.mean > 0 ? trend.slopePerCycle * horizon / trend.mean : 0;
        const double perTenMinutes =
            trend.mean > 0 ? trend.slopePerCycle * cyclesPerTenMinutes / trend.mean : 0;
        std::printf(
            "\nmemory trend: %.1f KiB per cycle, %.3f%% of the mean %.1f MiB per ten minutes; "
            "judged over %.0f cycles: %.3f%% (limit %.1f%%); the heap's busy bytes %.1f bytes "
            "per cycle, %.0f over %.0f cycles (allowed %.0f: a step of %.0f, %.0f a cycle)\n",
            trend.slopePerCycle / 1024, perTenMinutes * 100, trend.mean / 1048576.0, horizon,
            share * 100, workingSetShareLimit * 100, heap.slopePerCycle, heapGrowth, span,
            heapAllowed, heapStepAllowanceBytes, slopeLimitBytes);
        printCensusTrend(cyclesOnly);
        verdict.check(share < workingSetShareLimit, "the working set grows");
        verdict.check(heapGrowth < heapAllowed, "the heap's busy bytes grow");
    } else {
        std::printf("\nmemory trend: %.1f bytes per cycle (limit %.0f), mean %.1f MiB\n",
                    trend.slopePerCycle, slopeLimitBytes, trend.mean / 1048576.0);
        verdict.check(trend.slopePerCycle < slopeLimitBytes, "the heap grows");
    }
}

void Soak::checkRate() {
    const double target = static_cast<double>(o.streams) * zvsim::picture::framesPerSecond;
    const Sample& first = samples.front();
    const Sample& last = samples.back();
    double pictures = 0;
    for (std::size_t i = 1; i < samples.size(); ++i)
        pictures += samples[i].picturesPerSecond * (samples[i].seconds - samples[i - 1].seconds);
    const double rate =
        last.seconds > first.seconds ? pictures / (last.seconds - first.seconds) : 0;
    const bool required =
        !o.faults && !underAddressSanitizer() && o.seconds >= rateRequiredFromSeconds;
    std::printf("pictures per second: %.1f of %.0f (%.1f%%)%s\n", rate, target, 100 * rate / target,
                required ? ", at least 90% required" : ", reported only");
    std::printf("processor: %.1f s over %.1f s of load (%.0f%% of one core)\n", cpuSeconds,
                runSeconds, runSeconds > 0 ? 100 * cpuSeconds / runSeconds : 0);
    if (required) verdict.check(rate >= requiredRateShare * target, "too few pictures per second");
}

void Soak::report() {
    std::printf("\n");
    std::vector<Sample> rows;
    rows.push_back(baseline);
    rows.insert(rows.end(), samples.begin(), samples.end());
    rows.push_back(final);
    printTable(rows);
    const std::string data = inFolder(o, "samples.dat");
    const std::string script = inFolder(o, "plot.gp");
    char title[160];
    std::snprintf(title, sizeof(title), "zvsoak %s, %s: %s, handles and threads", buildName(),
                  load.faultsOn() ? "faults" : "clean", memoryMeasureName());
    verdict.check(writeData(data, samples), "cannot write " + data);
    verdict.check(writePlotScript(script, "samples.dat", "soak.png", title),
                  "cannot write " + script);
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parseOptions(argc, argv, options)) {
        usage();
        return 2;
    }
    Soak soak(options);
    return soak.run();
}
