// The fault mode's settings and counts, shared by both stand-in libraries,
// and the generators' arithmetic (splitmix64).
#include "standin/faults.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr const char* kindNames[ZVSIM_FAULT_KINDS] = {
    "input", "port",    "stream-open", "live-open",  "playback-open", "command", "header",
    "quiet", "no-info", "login",       "work-state", "config",        "cleanup", "transport"};

constexpr std::uint32_t defaultSeed = 1;
constexpr std::size_t purposes = 16;  // more than standin/faults.h names

std::uint64_t mix(std::uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::uint64_t next(std::uint64_t& state) {
    state += 0x9E3779B97F4A7C15ull;
    return mix(state);
}

bool readNumber(const char* name, unsigned long long high, std::uint32_t& value) {
    const char* text = std::getenv(name);
    if (text == nullptr || *text < '0' || *text > '9') return false;
    errno = 0;
    char* end = nullptr;
    const unsigned long long number = std::strtoull(text, &end, 10);
    if (errno != 0 || *end != '\0' || number > high) return false;
    value = static_cast<std::uint32_t>(number);
    return true;
}

// "all", or kind names separated by commas; false when a name is unknown.
bool readKinds(const char* name, std::uint32_t& kinds) {
    const char* text = std::getenv(name);
    if (text == nullptr) return false;
    const std::string list = text;
    if (list == "all") {
        kinds = ZVSIM_FAULT_ALL_KINDS;
        return true;
    }
    std::uint32_t found = 0;
    std::size_t begin = 0;
    for (;;) {
        const std::size_t comma = list.find(',', begin);
        const std::string word = list.substr(begin, comma - begin);
        int kind = 0;
        while (kind < ZVSIM_FAULT_KINDS && word != kindNames[kind]) ++kind;
        if (kind == ZVSIM_FAULT_KINDS) return false;
        found |= 1u << kind;
        if (comma == std::string::npos) break;
        begin = comma + 1;
    }
    kinds = found;
    return true;
}

struct FaultState {
    FaultState();

    std::atomic<std::uint32_t> rate{0};
    std::atomic<std::uint32_t> kinds{ZVSIM_FAULT_ALL_KINDS};
    std::atomic<std::uint32_t> generation{1};  // a fresh generator holds 0
    std::atomic<std::uint32_t> seed{defaultSeed};
    std::array<std::atomic<std::uint64_t>, ZVSIM_FAULT_KINDS> counts{};
    std::array<std::atomic<std::uint64_t>, purposes> serials{};
    std::mutex mutex;  // one zvsim_setFaults at a time, and reseeding against it
};

void setFaults(FaultState& s, std::uint32_t seed, std::uint32_t rate) {
    std::lock_guard<std::mutex> lock(s.mutex);
    s.rate.store(0);  // no decision under a half-made setting
    for (auto& count : s.counts) count.store(0);
    for (auto& serial : s.serials) serial.store(0);
    s.seed.store(seed);
    s.generation.fetch_add(1);
    s.rate.store(rate < ZVSIM_FAULT_RATE_MAX ? rate : ZVSIM_FAULT_RATE_MAX);
}

FaultState::FaultState() {
    std::uint32_t value = 0;
    std::uint32_t startSeed = defaultSeed;
    readNumber("ZVSIM_FAULT_SEED", 0xFFFFFFFFull, startSeed);
    if (readNumber("ZVSIM_FAULT_RATE", ZVSIM_FAULT_RATE_MAX, value))
        setFaults(*this, startSeed, value);
    else
        seed.store(startSeed);
    if (readKinds("ZVSIM_FAULT_KINDS", value)) kinds.store(value);
}

FaultState& state() {
    static FaultState* instance = new FaultState;  // lives until the process ends
    return *instance;
}

}  // namespace

namespace zvsim {

SharedDice& networkDice() {
    static auto* dice = new SharedDice(DiceRole::networkLibrary);  // lives until the process ends
    return *dice;
}

}  // namespace zvsim

extern "C" {

ZVSIM_API void zvsim_setFaults(uint32_t seed, uint32_t ratePerMillion) {
    setFaults(state(), seed, ratePerMillion);
}

ZVSIM_API void zvsim_setFaultKinds(uint32_t kinds) {
    state().kinds.store(kinds & ZVSIM_FAULT_ALL_KINDS);
}

ZVSIM_API uint32_t zvsim_faultSeed(void) { return state().seed.load(); }
ZVSIM_API uint32_t zvsim_faultRate(void) { return state().rate.load(); }
ZVSIM_API uint32_t zvsim_faultKinds(void) { return state().kinds.load(); }

ZVSIM_API uint64_t zvsim_faultCount(int kind) {
    FaultState& s = state();
    if (kind >= 0 && kind < ZVSIM_FAULT_KINDS)
        return s.counts[static_cast<std::size_t>(kind)].load();
    if (kind != ZVSIM_FAULT_KINDS) return 0;
    std::uint64_t all = 0;
    for (const auto& count : s.counts) all += count.load();
    return all;
}

ZVSIM_API const char* zvsim_faultName(int kind) {
    return kind >= 0 && kind < ZVSIM_FAULT_KINDS ? kindNames[kind] : nullptr;
}

ZVSIM_API int zvsim_rollFault(ZvsimDice* dice, int kind) {
    FaultState& s = state();
    const std::uint32_t rate = s.rate.load();
    if (rate == 0 || dice == nullptr || kind < 0 || kind >= ZVSIM_FAULT_KINDS ||
        (s.kinds.load() & (1u << kind)) == 0)
        return 0;
    if (dice->generation != s.generation.load()) {
        std::lock_guard<std::mutex> lock(s.mutex);
        dice->generation = s.generation.load();
        dice->state = mix(dice->identity ^ mix(s.seed.load() + 0x632BE59BD9B4E019ull));
    }
    if (next(dice->state) % ZVSIM_FAULT_RATE_MAX >= rate) return 0;
    s.counts[static_cast<std::size_t>(kind)].fetch_add(1);
    return 1;
}

ZVSIM_API uint64_t zvsim_faultSerial(uint32_t purpose) {
    return state().serials[purpose % purposes].fetch_add(1);
}

ZVSIM_API uint32_t zvsim_rollNumber(ZvsimDice* dice, uint32_t bound) {
    if (dice == nullptr || bound == 0) return 0;
    return static_cast<std::uint32_t>(next(dice->state) % bound);
}

}  // extern "C"
