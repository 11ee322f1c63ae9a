// The channel catalogue, three ways side by side in one run, at 1, 256, 4,096
// and 65,790 rows:
//   (a) net_deviceQuery through the built plug-in and the stand-ins;
//   (b) the plain writer: the same bytes written by a std::to_chars loop
//       straight into a preallocated buffer, after the same configuration read;
//   (c) xmlrpc-c's C API building and serializing the same array of structs
//       (names as UTF-8, which it requires), after the same configuration read.
// (a) and (b) run in alternate order round by round; (c) runs after them.
// The program then prints rows/s, the ratios, the peak heap over the text and
// the rows/s at 65,790 over 256 as a table, and writes it to results.md
// beside itself.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>
#include <xmlrpc-c/base.h>
#include <xmlrpc-c/util.h>

#include <array>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "bench/row_rate.h"
#include "core/sdk/hcnetsdk.h"
#include "standin/zvsim.h"
#include "tests/support/allocation_hook.h"
#include "tests/support/channel_device.h"
#include "zvplugin.h"

namespace {

using Clock = std::chrono::steady_clock;
using ChannelConfig = std::array<unsigned char, channelConfigLayout.size>;

// "Channel": GBK in the plug-in's text and the plain writer's, UTF-8 for xmlrpc-c.
constexpr std::string_view gbkChannel = "\xCD\xA8\xB5\xC0";
constexpr std::string_view utf8Channel = "\xE9\x80\x9A\xE9\x81\x93";

constexpr std::uint32_t hostCapacity = 1u << 26;  // above the 65,790 rows' 42.5 MB

// The same configuration read as the plug-in's; the script answers every
// login alike, so user 0 stands for the benchmark's.
bool readConfig(ChannelConfig& config) {
    std::uint32_t returned = 0;
    return NET_DVR_GetDVRConfig(0, zv::sdk::channelConfigCommand, 0, config.data(),
                                static_cast<std::uint32_t>(config.size()), &returned) != 0;
}

std::string_view address(const ChannelConfig& config, std::int32_t i) {
    const std::size_t offset = channelConfigLayout.entry(static_cast<std::size_t>(i));
    if (offset >= config.size()) return {};
    const auto* begin = reinterpret_cast<const char*>(config.data() + offset);
    return std::string_view(begin, strnlen(begin, config.size() - offset));
}

std::uint32_t channelBase(const ChannelConfig& config) {
    std::uint32_t base = 0;
    std::memcpy(&base, config.data() + channelConfigLayout.baseOffset, sizeof(base));
    return base;
}

// (b): the catalogue's bytes in one forward pass. Assumes what the benchmark
// scripts: addresses without characters to escape, and room enough.
class PlainWriter {
public:
    explicit PlainWriter(char* out) : start(out), at(out) {}

    template <std::size_t N>
    void put(const char (&text)[N]) {
        std::memcpy(at, text, N - 1);
        at += N - 1;
    }
    void put(std::string_view text) {
        std::memcpy(at, text.data(), text.size());
        at += text.size();
    }
    void number(std::int32_t value) { at = std::to_chars(at, at + 16, value).ptr; }
    std::uint32_t size() const { return static_cast<std::uint32_t>(at - start); }

private:
    char* start;
    char* at;
};

std::uint32_t writePlain(std::int32_t count, std::int32_t dockId, char* buffer) {
    ChannelConfig config{};
    if (!readConfig(config)) return 0;
    PlainWriter out(buffer);
    out.put("<value><struct><member><name>count</name><value><int>");
    out.number(count);
    out.put("</int></value></member>");
    if (count > 0) {
        const std::uint32_t base = channelBase(config);
        out.put("<member><name>rows</name><value><array><data>");
        for (std::int32_t i = 0; i < count; ++i) {
            out.put("<value><struct><member><name>channel</name><value><int>");
            out.number(i + 1);
            out.put(
                "</int></value></member><member><name>code</name><value></value></member>"
                "<member><name>dockId</name><value><int>");
            out.number(dockId);
            out.put(
                "</int></value></member><member><name>dome</name><value><int>1</int></value>"
                "</member><member><name>enabled</name><value><int>1</int></value></member>"
                "<member><name>id</name><value><int>");
            out.number(static_cast<std::int32_t>(base + static_cast<std::uint32_t>(i)));
            out.put("</int></value></member><member><name>ip</name><value>");
            out.put(address(config, i));
            out.put("</value></member><member><name>lable</name><value><int>");
            out.number(i + 1);
            out.put("</int></value></member><member><name>name</name><value>");
            out.put(gbkChannel);
            out.number(i + 1);
            out.put(
                "</value></member><member><name>protocol</name><value><int>0</int></value>"
                "</member></struct></value>");
        }
        out.put("</data></array></value></member>");
    }
    out.put("</struct></value>");
    return out.size();
}

// (c): xmlrpc-c builds the same array of structs, members added in the
// catalogue's order, and serializes it into a block of its own. Returns the
// text's size, 0 on a fault.
class XmlrpcC {
public:
    XmlrpcC() { xmlrpc_env_init(&env); }
    ~XmlrpcC() { xmlrpc_env_clean(&env); }
    XmlrpcC(const XmlrpcC&) = delete;
    XmlrpcC& operator=(const XmlrpcC&) = delete;

    std::size_t write(std::int32_t count, std::int32_t dockId) {
        ChannelConfig config{};
        if (!readConfig(config)) return 0;
        xmlrpc_value* root = xmlrpc_struct_new(&env);
        setInt(root, "count", count);
        if (count > 0) {
            const std::uint32_t base = channelBase(config);
            xmlrpc_value* rows = xmlrpc_array_new(&env);
            for (std::int32_t i = 0; i < count; ++i) {
                xmlrpc_value* row = xmlrpc_struct_new(&env);
                setInt(row, "channel", i + 1);
                setText(row, "code", {});
                setInt(row, "dockId", dockId);
                setInt(row, "dome", 1);
                setInt(row, "enabled", 1);
                setInt(row, "id", static_cast<std::int32_t>(base + static_cast<std::uint32_t>(i)));
                setText(row, "ip", address(config, i));
                setInt(row, "lable", i + 1);
                char name[32];
                std::memcpy(name, utf8Channel.data(), utf8Channel.size());
                char* end =
                    std::to_chars(name + utf8Channel.size(), name + sizeof(name), i + 1).ptr;
                setText(row, "name", std::string_view(name, static_cast<std::size_t>(end - name)));
                setInt(row, "protocol", 0);
                xmlrpc_array_append_item(&env, rows, row);
                xmlrpc_DECREF(row);
            }
            xmlrpc_struct_set_value(&env, root, "rows", rows);
            xmlrpc_DECREF(rows);
        }
        xmlrpc_mem_block* text = XMLRPC_MEMBLOCK_NEW(char, &env, 0);
        xmlrpc_serialize_value(&env, text, root);
        const std::size_t size = XMLRPC_MEMBLOCK_SIZE(char, text);
        benchmark::DoNotOptimize(XMLRPC_MEMBLOCK_CONTENTS(char, text));
        XMLRPC_MEMBLOCK_FREE(char, text);
        xmlrpc_DECREF(root);
        return env.fault_occurred ? 0 : size;
    }

private:
    void setInt(xmlrpc_value* row, const char* name, std::int32_t value) {
        xmlrpc_value* item = xmlrpc_int_new(&env, value);
        xmlrpc_struct_set_value(&env, row, name, item);
        xmlrpc_DECREF(item);
    }
    void setText(xmlrpc_value* row, const char* name, std::string_view text) {
        xmlrpc_value* item = xmlrpc_string_new_lp(&env, text.size(), text.data());
        xmlrpc_struct_set_value(&env, row, name, item);
        xmlrpc_DECREF(item);
    }

    xmlrpc_env env;
};

long minorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// What one size's last runs found, for the table.
struct Result {
    double queryRows = 0;  // rows/s of (a), (b) and (c)
    double plainRows = 0;
    double xmlrpcRows = 0;
    double peakOverText = 0;
    double allocationsPerRow = 0;
};
std::map<std::int32_t, Result> results;

// The stand-ins as a device with the given number of channels (addresses in
// the entries the record holds), the plug-in started and logged in to it.
class Device {
public:
    explicit Device(std::int32_t channels) {
        zvsim_startScript();
        zvsim_setLogging(0);
        scriptAddressedConfiguration();
        net_init();
        login = loginWithChannels(channels);
    }
    ~Device() {
        net_logout(login);
        net_uninit();
    }
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // The handle's value as the text holds it.
    std::int32_t dockId() const {
        return static_cast<std::int32_t>(
            static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(login)));
    }

    ZvDeviceLogin* login;
};

// The host's buffers of hostCapacity bytes, for the query and the plain writer: made
// and touched once for the whole program, so that neither a timed call nor
// the setup of each run pays for their pages.
char* hostBuffer(int which) {
    static std::vector<char> buffers[2] = {std::vector<char>(hostCapacity, '\0'),
                                           std::vector<char>(hostCapacity, '\0')};
    return buffers[which].data();
}

// Small catalogues run in batches, so that each timed span is well above the
// clock's resolution.
int batchFor(std::int32_t rows) { return rows >= 4096 ? 1 : 4096 / rows; }

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// (a) and (b) in alternate order round by round. The plain writer allocates nothing,
// so it leaves the heap as the query finds it.
void catalogueQueryAndPlainWriter(benchmark::State& state) {
    const auto rows = static_cast<std::int32_t>(state.range(0));
    const Device device(rows);
    if (device.login == nullptr) {
        state.SkipWithError("login failed");
        return;
    }
    char* const queryBuffer = hostBuffer(0);
    char* const plainBuffer = hostBuffer(1);
    std::uint32_t length = 0;
    const auto query = [&] {
        return net_deviceQuery(device.login, 0, 0, 0, queryBuffer, hostCapacity, &length);
    };

    // (b) gives (a)'s bytes exactly, checked once a run.
    if (query() != ZV_DONE) state.SkipWithError("the query failed");
    const std::uint32_t plainLength = writePlain(rows, device.dockId(), plainBuffer);
    if (std::string_view(queryBuffer, length) != std::string_view(plainBuffer, plainLength))
        state.SkipWithError("the plain writer's bytes differ from the query's");

    // Peak heap of one query: what the plug-in holds through operator new
    // (the allocation hook; the stand-ins' allocations are left out) above
    // what it held before, over the text's bytes. Untimed.
    const std::size_t heldBefore = allocation_hook::heldBytes();
    allocation_hook::arm();
    query();
    const long allocations = allocation_hook::disarm();
    const std::size_t queryPeak = allocation_hook::peakBytes() - heldBefore;
    if (allocation_hook::heldBytes() != heldBefore)
        state.SkipWithError("the counted query left bytes behind");

    const int batch = batchFor(rows);
    double querySeconds = 0;
    double plainSeconds = 0;
    long queryFaults = 0;
    long rounds = 0;
    for (auto _ : state) {
        double querySpan = 0;
        for (int k = 0; k < 2; ++k) {
            const bool queryTurn = (rounds + k) % 2 == 0;
            const long faultsBefore = minorFaults();
            const auto start = Clock::now();
            for (int n = 0; n < batch; ++n) {
                if (queryTurn) {
                    query();
                } else {
                    writePlain(rows, device.dockId(), plainBuffer);
                }
                benchmark::ClobberMemory();
            }
            const double span = secondsSince(start);
            if (queryTurn) {
                querySpan = span;
                querySeconds += span;
                queryFaults += minorFaults() - faultsBefore;
            } else {
                plainSeconds += span;
            }
        }
        ++rounds;
        state.SetIterationTime(querySpan);
    }

    const double calls = static_cast<double>(rounds) * batch;
    Result& result = results[rows];
    result.queryRows = rows * calls / querySeconds;
    result.plainRows = rows * calls / plainSeconds;
    result.peakOverText = static_cast<double>(queryPeak) / length;
    result.allocationsPerRow = static_cast<double>(allocations) / rows;
    state.counters["a_rows_per_s"] = result.queryRows;
    state.counters["b_rows_per_s"] = result.plainRows;
    state.counters["b_over_a"] = result.plainRows / result.queryRows;
    state.counters["peak_over_text"] = result.peakOverText;
    state.counters["a_allocations_per_row"] = result.allocationsPerRow;
    state.counters["text_bytes"] = length;
    state.counters["a_faults_per_call"] = static_cast<double>(queryFaults) / calls;
}

// (c), after every size of (a) and (b): what xmlrpc-c leaves in the heap
// (many small blocks freed) would slow the query down after it.
void catalogueXmlrpcC(benchmark::State& state) {
    const auto rows = static_cast<std::int32_t>(state.range(0));
    const Device device(rows);
    XmlrpcC xmlrpc;
    const std::size_t length = xmlrpc.write(rows, device.dockId());
    if (length == 0) state.SkipWithError("xmlrpc-c faulted");
    const int batch = batchFor(rows);
    double seconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        for (int n = 0; n < batch; ++n) xmlrpc.write(rows, device.dockId());
        const double span = secondsSince(start);
        seconds += span;
        state.SetIterationTime(span);
    }
    const double calls = static_cast<double>(state.iterations()) * batch;
    results[rows].xmlrpcRows = rows * calls / seconds;
    state.counters["c_rows_per_s"] = results[rows].xmlrpcRows;
    state.counters["text_bytes"] = static_cast<double>(length);
}

// The sizes, timed by the spans each run measures itself.
void catalogueSizes(benchmark::internal::Benchmark* run) {
    run->Arg(1)->Arg(256)->Arg(4096)->Arg(65790);
    run->UseManualTime()->MinTime(1.0)->Unit(benchmark::kMicrosecond);
}

BENCHMARK(catalogueQueryAndPlainWriter)->Apply(catalogueSizes);
BENCHMARK(catalogueXmlrpcC)->Apply(catalogueSizes);

std::string fixed(double value, int decimals = 2) {
    char text[32];
    std::snprintf(text, sizeof(text), "%.*f", decimals, value);
    return text;
}

std::string ratio(double over, double under, int decimals = 2) {
    return over > 0 && under > 0 ? fixed(over / under, decimals) : "-";
}

// The table, with each goal that this run could judge and whether it met it.
std::string table() {
    std::ostringstream out;
    out << "Rows/s of one thread; peak heap: the most bytes the plug-in held through operator "
           "new during one query (the allocation hook), over the text's bytes; allocations: "
           "operator new calls of that query.\n\n"
        << "| rows | (a) net_deviceQuery | (b) plain writer | (c) xmlrpc-c | (b)/(a) | (a)/(c) "
           "| peak heap / text | allocations / row |\n"
        << "|---:|---:|---:|---:|---:|---:|---:|---:|\n";
    for (const auto& [rows, r] : results)
        out << "| " << rows << " | " << rowRate(r.queryRows) << " | " << rowRate(r.plainRows)
            << " | " << rowRate(r.xmlrpcRows) << " | " << ratio(r.plainRows, r.queryRows, 1)
            << " | " << ratio(r.queryRows, r.xmlrpcRows, 1) << " | "
            << (r.queryRows > 0 ? fixed(r.peakOverText) : "-") << " | "
            << (r.queryRows > 0 ? fixed(r.allocationsPerRow) : "-") << " |\n";
    const Result small = results.count(256) != 0 ? results[256] : Result{};
    const Result large = results.count(65790) != 0 ? results[65790] : Result{};
    out << "\nrows/s at 65,790 over 256: (a) " << ratio(large.queryRows, small.queryRows)
        << ", (b) " << ratio(large.plainRows, small.plainRows) << ", (c) "
        << ratio(large.xmlrpcRows, small.xmlrpcRows) << "\n";

    std::vector<std::string> goals;
    const auto judge = [&](const char* goal, bool judged, bool met) {
        if (judged) goals.push_back(std::string(goal) + (met ? ": met" : ": NOT met"));
    };
    bool judged[3] = {};
    bool met[3] = {true, true, true};
    for (const auto& [rows, r] : results) {
        if (r.queryRows <= 0) continue;
        if (rows >= 256 && r.plainRows > 0) {
            judged[0] = true;
            met[0] = met[0] && r.plainRows <= 8 * r.queryRows;
        }
        if (rows >= 256 && r.xmlrpcRows > 0) {
            judged[1] = true;
            met[1] = met[1] && r.queryRows >= 10 * r.xmlrpcRows;
        }
        judged[2] = true;
        met[2] = met[2] && r.peakOverText <= 2.0;
    }
    judge("(b)/(a) <= 8 from 256 rows up", judged[0], met[0]);
    judge("(a)/(c) >= 10 from 256 rows up", judged[1], met[1]);
    judge("peak heap <= 2 x text", judged[2], met[2]);
    judge("(a) at 65,790 >= 0.85 x at 256", small.queryRows > 0 && large.queryRows > 0,
          large.queryRows >= 0.85 * small.queryRows);
    if (!goals.empty()) {
        out << "\nGoals: ";
        for (std::size_t i = 0; i < goals.size(); ++i) out << (i == 0 ? "" : "; ") << goals[i];
        out << "\n";
    }
    double load[3] = {};
    if (getloadavg(load, 3) == 3)
        out << "\nMachine load at the end (1, 5, 15 minutes): " << fixed(load[0]) << ", "
            << fixed(load[1]) << ", " << fixed(load[2]) << "\n";
    return out.str();
}

std::string besideProgram(const char* name) {
    std::vector<char> path(4096);
    const ssize_t size = readlink("/proc/self/exe", path.data(), path.size() - 1);
    std::string self = size > 0 ? std::string(path.data(), static_cast<std::size_t>(size)) : ".";
    const auto slash = self.rfind('/');
    return (slash == std::string::npos ? std::string(".") : self.substr(0, slash)) + "/" + name;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (results.empty()) return 0;
    const std::string text = table();
    std::printf("\n%s", text.c_str());
    const std::string path = besideProgram("results.md");
    std::ofstream file(path);
    file << "# Catalogue benchmark\n\n## Native\n\n" << text;
    std::printf("(written to %s)\n", path.c_str());
    return file ? 0 : 1;
}
