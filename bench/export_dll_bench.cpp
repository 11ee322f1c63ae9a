// The exports' own cost through plug-in DLLs side by side, with the field
// log off, for the 32-bit product under Wine:
//
//   bench_export_dll LABEL=PATH [LABEL=PATH] [--rounds=N]
//
// Loads each DLL by its path (the stand-ins come from this program's own
// folder, in script mode with their call log off, so every DLL reaches the
// same ones) and times net_login, net_logout, net_hello, net_archiveSeek,
// net_archiveGetCurPlayTime and net_archiveClose in interleaved rounds: each
// round times a batch of calls of one export through every DLL, the order
// alternating from round to round. A call that needs something open (a
// close, a logout) gets it from untimed calls before the batch. Prints the
// median nanoseconds a call per DLL and the first DLL's over the second's.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/plugin_dll.h"
#include "standin/zvsim.h"
#include "zvplugin.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int batch = 64;
constexpr double costGoal = 1.3;  // the first DLL's median over the second's, at most
constexpr char address[] = "zv://192.0.2.10:8000";
constexpr std::uint32_t rangeStart = 1719835200u;
constexpr std::uint32_t rangeEnd = 1719838800u;

struct Plugin : PluginDll {
    ZvNetHelloFn hello = nullptr;
    ZvNetArchiveOpenFn archiveOpen = nullptr;
    ZvNetArchiveCloseFn archiveClose = nullptr;
    ZvNetArchiveSeekFn archiveSeek = nullptr;
    ZvNetArchiveGetCurPlayTimeFn archivePosition = nullptr;
    ZvStreamHandle* playback = nullptr;
};

bool load(Plugin& plugin) {
    if (!loadPluginDll(plugin)) return false;
    const HMODULE m = plugin.module;
    if (!resolveExport(m, "net_hello", plugin.hello) ||
        !resolveExport(m, "net_archiveOpen", plugin.archiveOpen) ||
        !resolveExport(m, "net_archiveClose", plugin.archiveClose) ||
        !resolveExport(m, "net_archiveSeek", plugin.archiveSeek) ||
        !resolveExport(m, "net_archiveGetCurPlayTime", plugin.archivePosition)) {
        std::fprintf(stderr, "%s lacks an export\n", plugin.path.c_str());
        return false;
    }
    return true;
}

ZvStreamHandle* openPlayback(const Plugin& plugin) {
    return plugin.archiveOpen(plugin.device, "1", 0, rangeStart, rangeEnd, nullptr, nullptr, 0,
                              nullptr);
}

// One batch of one export through one DLL: nanoseconds a call.
using Batch = double (*)(Plugin& plugin);

template <typename Calls>
double timed(Calls&& calls) {
    const auto start = Clock::now();
    calls();
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count() / batch;
}

double loginBatch(Plugin& plugin) {
    ZvDeviceLogin* logins[batch];
    const double ns = timed([&] {
        for (auto& login : logins) login = plugin.login(address, "admin", "secret");
    });
    for (auto* login : logins) plugin.logout(login);
    return ns;
}

double logoutBatch(Plugin& plugin) {
    ZvDeviceLogin* logins[batch];
    for (auto& login : logins) login = plugin.login(address, "admin", "secret");
    return timed([&] {
        for (auto* login : logins) plugin.logout(login);
    });
}

double helloBatch(Plugin& plugin) {
    return timed([&] {
        for (int n = 0; n < batch; ++n) plugin.hello(plugin.device);
    });
}

double seekBatch(Plugin& plugin) {
    return timed([&] {
        for (int n = 0; n < batch; ++n)
            plugin.archiveSeek(plugin.playback, static_cast<std::int32_t>(rangeStart) + n);
    });
}

double positionBatch(Plugin& plugin) {
    return timed([&] {
        for (int n = 0; n < batch; ++n) plugin.archivePosition(plugin.playback);
    });
}

double closeBatch(Plugin& plugin) {
    ZvStreamHandle* streams[batch];
    for (auto& stream : streams) stream = openPlayback(plugin);
    return timed([&] {
        for (auto* stream : streams) plugin.archiveClose(stream);
    });
}

struct Export {
    const char* name;
    Batch run;
};

const Export exports[] = {
    {"net_archiveSeek", seekBatch},
    {"net_archiveClose", closeBatch},
    {"net_archiveGetCurPlayTime", positionBatch},
    {"net_hello", helloBatch},
    {"net_login", loginBatch},
    {"net_logout", logoutBatch},
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

int usage(const char* program) {
    std::fprintf(stderr, "usage: %s LABEL=PATH [LABEL=PATH] [--rounds=N]\n", program);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<Plugin> plugins;
    int rounds = 200;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.rfind("--rounds=", 0) == 0) {
            rounds = std::max(1, std::atoi(argument.c_str() + 9));
        } else if (Plugin plugin; takeLabelledPath(argument, plugin)) {
            plugins.push_back(plugin);
        } else {
            return usage(argv[0]);
        }
    }
    if (plugins.empty() || plugins.size() > 2) return usage(argv[0]);

    // The log stays off: this program sets none of its variables, and one set
    // by the caller would make the figures meaningless.
    if (GetEnvironmentVariableA("ZV_LOG", nullptr, 0) != 0) {
        std::fprintf(stderr, "ZV_LOG is set: the costs are measured with the log off\n");
        return 2;
    }
    zvsim_startScript();
    zvsim_setLogging(0);
    for (Plugin& plugin : plugins) {
        if (!load(plugin)) return 1;
        plugin.init();
        plugin.device = plugin.login(address, "admin", "secret");
        plugin.playback = plugin.device != nullptr ? openPlayback(plugin) : nullptr;
        if (plugin.playback == nullptr) {
            std::fprintf(stderr, "%s: no login or no playback\n", plugin.label.c_str());
            return 1;
        }
    }
    if (plugins.size() == 2 && plugins[0].module == plugins[1].module) {
        std::fprintf(stderr, "both paths load the same module\n");
        return 1;
    }

    std::printf("| export |");
    for (const Plugin& plugin : plugins) std::printf(" %s ns a call |", plugin.label.c_str());
    if (plugins.size() == 2)
        std::printf(" %s / %s |", plugins[0].label.c_str(), plugins[1].label.c_str());
    std::printf("\n|---|");
    for (std::size_t k = 0; k < plugins.size() + (plugins.size() == 2 ? 1 : 0); ++k)
        std::printf("---:|");
    std::printf("\n");
    bool met = true;
    for (const Export& measured : exports) {
        for (Plugin& plugin : plugins) measured.run(plugin);  // warm up
        std::vector<std::vector<double>> perCall(plugins.size());
        for (int round = 0; round < rounds; ++round) {
            for (std::size_t k = 0; k < plugins.size(); ++k) {
                const std::size_t which = (k + static_cast<std::size_t>(round)) % plugins.size();
                perCall[which].push_back(measured.run(plugins[which]));
            }
        }
        std::printf("| %s |", measured.name);
        std::vector<double> medians;
        for (const auto& values : perCall) medians.push_back(median(values));
        for (const double value : medians) std::printf(" %.0f |", value);
        if (plugins.size() == 2) {
            const double ratio = medians[0] / medians[1];
            std::printf(" %.2f |", ratio);
            if (ratio > costGoal) met = false;
        }
        std::printf("\n");
    }
    for (Plugin& plugin : plugins) {
        plugin.archiveClose(plugin.playback);
        plugin.logout(plugin.device);
        plugin.uninit();
    }
    std::printf("\n%d rounds of %d calls each\n", rounds, batch);
    if (plugins.size() == 2)
        std::printf("Goal: %s at most %.1f x %s for every export: %s\n", plugins[0].label.c_str(),
                    costGoal, plugins[1].label.c_str(), met ? "met" : "NOT met");
    return 0;
}
