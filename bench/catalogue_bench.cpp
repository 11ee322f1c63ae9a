// The channel catalogue: the tree-and-writer path against a plain single-pass
// writer that produces the same bytes into one reserved string.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "catalogue/device_query.h"
#include "core/device_login.h"
#include "standin/zvsim.h"
#include "tests/support/allocation_hook.h"
#include "tests/support/channel_device.h"

namespace {

zv::DeviceLogin deviceWith(std::int32_t channels) {
    zvsim_startScript();
    zvsim_setLogging(0);
    ChannelConfigRecord config(1);
    for (std::size_t i = 0; channelConfigLayout.entry(i) + 16 <= config.bytes.size(); ++i) {
        char ip[16];
        std::snprintf(ip, sizeof(ip), "10.0.%u.%u", static_cast<unsigned>(i / 250),
                      static_cast<unsigned>(i % 250 + 1));
        config.setEntry(i, ip);
    }
    config.script();
    zv::DeviceLogin login;
    login.sdkUserId = 0;
    login.channelCount = channels;
    return login;
}

void appendInt(std::string& out, const char* name, long long value) {
    char digits[32];
    const int n = std::snprintf(digits, sizeof(digits), "%lld", value);
    out += "<member><name>";
    out += name;
    out += "</name><value><int>";
    out.append(digits, static_cast<std::size_t>(n));
    out += "</int></value></member>";
}

void appendText(std::string& out, const char* name, const char* text, std::size_t size) {
    out += "<member><name>";
    out += name;
    out += "</name><value>";
    out.append(text, size);
    out += "</value></member>";
}

// The same catalogue text, written in one pass. Assumes the addresses need no escapes.
std::string singlePass(const zv::DeviceLogin& login, const unsigned char* config,
                       std::size_t reserve) {
    std::string out;
    out.reserve(reserve);
    const std::int32_t count = login.channelCount;
    const auto dockId = static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(&login));
    std::uint32_t base = 0;
    std::memcpy(&base, config + channelConfigLayout.baseOffset, sizeof(base));
    out += "<value><struct>";
    appendInt(out, "count", count);
    if (count > 0) {
        out += "<member><name>rows</name><value><array><data>";
        for (std::int32_t i = 0; i < count; ++i) {
            out += "<value><struct>";
            appendInt(out, "channel", i + 1);
            appendText(out, "code", "", 0);
            appendInt(out, "dockId", dockId);
            appendInt(out, "dome", 1);
            appendInt(out, "enabled", 1);
            appendInt(out, "id", static_cast<std::int32_t>(base + static_cast<std::uint32_t>(i)));
            const std::size_t offset = channelConfigLayout.entry(static_cast<std::size_t>(i));
            if (offset < channelConfigLayout.size) {
                const char* ip = reinterpret_cast<const char*>(config + offset);
                appendText(out, "ip", ip, strnlen(ip, channelConfigLayout.size - offset));
            } else {
                appendText(out, "ip", "", 0);
            }
            appendInt(out, "lable", i + 1);
            char name[128] = {};
            const int n = std::snprintf(name, sizeof(name), "\xCD\xA8\xB5\xC0%d", i + 1);
            appendText(out, "name", name, static_cast<std::size_t>(n));
            appendInt(out, "protocol", 0);
            out += "</struct></value>";
        }
        out += "</data></array></value></member>";
    }
    out += "</struct></value>";
    return out;
}

long minorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

void catalogue(benchmark::State& state) {
    const auto channels = static_cast<std::int32_t>(state.range(0));
    const zv::DeviceLogin login = deviceWith(channels);
    std::vector<unsigned char> config(channelConfigLayout.size);
    zvsim_output("NET_DVR_GetDVRConfig", config.data(), static_cast<int>(config.size()));

    const std::size_t capacity = 1u << 27;
    char* buffer = static_cast<char*>(std::malloc(capacity));  // the host's, not counted
    std::uint32_t length = 0;
    if (zv::queryDevice(login, buffer, capacity, &length) != 0) state.SkipWithError("query failed");
    const std::string reference = singlePass(login, config.data(), length);
    if (reference != std::string(buffer, length)) state.SkipWithError("texts differ");

    // Peak memory that the plug-in's code (not the stand-ins') holds on the
    // heap during one query. Only this query is watched, not the timed ones.
    allocation_hook::arm();
    zv::queryDevice(login, buffer, capacity, &length);
    allocation_hook::disarm();
    const auto queryPeak = allocation_hook::peakBytes();
    if (allocation_hook::heldBytes() != 0)
        state.SkipWithError("the counted query left bytes behind");

    // Page faults (fresh pages from the system) per query and per single
    // pass, over a few untimed rounds run like the timed ones.
    constexpr int faultRounds = 3;
    long treeFaults = 0;
    long singleFaults = 0;
    for (int round = 0; round < faultRounds; ++round) {
        const long before = minorFaults();
        zv::queryDevice(login, buffer, capacity, &length);
        const long between = minorFaults();
        std::string plain = singlePass(login, config.data(), length);
        benchmark::DoNotOptimize(plain.data());
        plain = std::string();
        treeFaults += between - before;
        singleFaults += minorFaults() - between;
    }

    double treeSeconds = 0;
    double singleSeconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        zv::queryDevice(login, buffer, capacity, &length);
        const auto middle = std::chrono::steady_clock::now();
        std::string plain = singlePass(login, config.data(), length);
        benchmark::DoNotOptimize(plain.data());
        const auto end = std::chrono::steady_clock::now();
        const double tree = std::chrono::duration<double>(middle - start).count();
        treeSeconds += tree;
        singleSeconds += std::chrono::duration<double>(end - middle).count();
        state.SetIterationTime(tree);
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["rows_per_s"] = channels * iterations / treeSeconds;
    state.counters["bytes_per_s"] = length * iterations / treeSeconds;
    state.counters["single_rows_per_s"] = channels * iterations / singleSeconds;
    state.counters["tree_over_single"] = treeSeconds / singleSeconds;
    state.counters["text_bytes"] = length;
    state.counters["peak_over_text"] = static_cast<double>(queryPeak) / length;
    state.counters["tree_faults"] = static_cast<double>(treeFaults) / faultRounds;
    state.counters["single_faults"] = static_cast<double>(singleFaults) / faultRounds;
    std::free(buffer);
}

BENCHMARK(catalogue)->Arg(1)->Arg(256)->Arg(4096)->Arg(65790)->UseManualTime()->Unit(
    benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
