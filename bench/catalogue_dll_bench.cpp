// The catalogue through plug-in DLLs side by side, for the 32-bit product
// under Wine:
//
//   bench_catalogue_dll LABEL=PATH [LABEL=PATH] [--seconds=S] [--same-tree]
//
// Loads each DLL by its path (the stand-ins come from this program's own
// folder, so every DLL reaches the same ones), logs in to the same scripted
// device through each, checks that all give the same text (but for the
// handle's value in it), and times net_deviceQuery at 1, 256, 4,096 and 65,790
// rows in interleaved rounds: each round calls every DLL once, and the order
// alternates from round to round. Prints a table of rows/s, the first DLL's
// over the second's, and the spread of single calls. --same-tree: the two
// DLLs are one tree built two ways, and the goal is that the first loses no
// speed at any size (not that it is faster than an older release).
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/plugin_dll.h"
#include "bench/row_rate.h"
#include "standin/zvsim.h"
#include "tests/support/channel_device.h"
#include "zvplugin.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::int32_t sizes[] = {1, 256, 4096, 65790};
constexpr std::uint32_t hostCapacity = 1u << 26;

struct Plugin : PluginDll {
    ZvNetDeviceQueryFn query = nullptr;
    // Per size: seconds in all, calls, and the shortest and longest call.
    std::vector<double> seconds;
    std::vector<double> calls;
    std::vector<double> shortest;
    std::vector<double> longest;
};

bool load(Plugin& plugin) {
    if (!loadPluginDll(plugin)) return false;
    if (!resolveExport(plugin.module, "net_deviceQuery", plugin.query)) {
        std::fprintf(stderr, "%s lacks a catalogue export\n", plugin.path.c_str());
        return false;
    }
    return true;
}

// The text with this login's handle value in the dockId members replaced,
// so that the texts of different DLLs compare.
std::string withoutHandle(const std::string& text, const ZvDeviceLogin* login) {
    const std::string dockId = "<name>dockId</name><value><int>" +
                               std::to_string(static_cast<std::int32_t>(static_cast<std::uint32_t>(
                                   reinterpret_cast<std::uintptr_t>(login)))) +
                               "</int>";
    std::string neutral;
    std::size_t from = 0;
    for (std::size_t at = text.find(dockId); at != std::string::npos;
         at = text.find(dockId, from)) {
        neutral.append(text, from, at - from).append("<name>dockId</name><value><int>#</int>");
        from = at + dockId.size();
    }
    return neutral.append(text, from, std::string::npos);
}

std::string milliseconds(double shortest, double longest) {
    char text[48];
    std::snprintf(text, sizeof(text), "%.3f-%.3f", shortest * 1e3, longest * 1e3);
    return text;
}

int usage(const char* program) {
    std::fprintf(stderr, "usage: %s LABEL=PATH [LABEL=PATH] [--seconds=S] [--same-tree]\n",
                 program);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<Plugin> plugins;
    double secondsPerSize = 2.0;  // per DLL, at least
    bool sameTree = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.rfind("--seconds=", 0) == 0) {
            secondsPerSize = std::atof(argument.c_str() + 10);
        } else if (argument == "--same-tree") {
            sameTree = true;
        } else if (Plugin plugin; takeLabelledPath(argument, plugin)) {
            plugins.push_back(plugin);
        } else {
            return usage(argv[0]);
        }
    }
    if (plugins.empty() || plugins.size() > 2) {
        return usage(argv[0]);
    }

    zvsim_startScript();
    zvsim_setLogging(0);
    scriptAddressedConfiguration();

    for (Plugin& plugin : plugins) {
        if (!load(plugin)) return 1;
        plugin.init();
    }
    if (plugins.size() == 2 && plugins[0].module == plugins[1].module) {
        std::fprintf(stderr, "both paths load the same module\n");
        return 1;
    }

    std::vector<char> buffer(hostCapacity, '\0');  // the host's, shared, its pages touched
    std::uint32_t length = 0;
    for (const std::int32_t rows : sizes) {
        scriptChannelCount(rows);
        std::string first;
        for (Plugin& plugin : plugins) {
            plugin.device = plugin.login("zv://192.0.2.10:8000", "admin", "secret");
            if (plugin.device == nullptr || plugin.query(plugin.device, 0, 0, 0, buffer.data(),
                                                         hostCapacity, &length) != ZV_DONE) {
                std::fprintf(stderr, "%s: the catalogue of %d rows failed\n", plugin.label.c_str(),
                             static_cast<int>(rows));
                return 1;
            }
            const std::string text =
                withoutHandle(std::string(buffer.data(), length), plugin.device);
            if (first.empty()) {
                first = text;
            } else if (text != first) {
                std::fprintf(stderr, "%s and %s give different texts at %d rows\n",
                             plugins[0].label.c_str(), plugin.label.c_str(),
                             static_cast<int>(rows));
                return 1;
            }
        }

        // Small catalogues in batches, well above the clock's resolution.
        const int batch = rows >= 4096 ? 1 : 4096 / rows;
        std::vector<double> seconds(plugins.size(), 0.0);
        std::vector<double> shortest(plugins.size(), 1e9);
        std::vector<double> longest(plugins.size(), 0.0);
        long rounds = 0;
        while (rounds < 5 || *std::min_element(seconds.begin(), seconds.end()) < secondsPerSize) {
            for (std::size_t k = 0; k < plugins.size(); ++k) {
                const std::size_t which = (k + static_cast<std::size_t>(rounds)) % plugins.size();
                Plugin& plugin = plugins[which];
                const auto start = Clock::now();
                for (int n = 0; n < batch; ++n)
                    plugin.query(plugin.device, 0, 0, 0, buffer.data(), hostCapacity, &length);
                const double span = std::chrono::duration<double>(Clock::now() - start).count();
                seconds[which] += span;
                shortest[which] = std::min(shortest[which], span / batch);
                longest[which] = std::max(longest[which], span / batch);
            }
            ++rounds;
        }
        for (std::size_t k = 0; k < plugins.size(); ++k) {
            plugins[k].seconds.push_back(seconds[k]);
            plugins[k].calls.push_back(static_cast<double>(rounds) * batch);
            plugins[k].shortest.push_back(shortest[k]);
            plugins[k].longest.push_back(longest[k]);
            plugins[k].logout(plugins[k].device);
        }
    }
    for (Plugin& plugin : plugins) plugin.uninit();

    const auto rowsPerSecond = [](const Plugin& plugin, std::size_t size) {
        return sizes[size] * plugin.calls[size] / plugin.seconds[size];
    };
    std::printf("| rows |");
    for (const Plugin& plugin : plugins) std::printf(" %s rows/s |", plugin.label.c_str());
    if (plugins.size() == 2)
        std::printf(" %s / %s |", plugins[0].label.c_str(), plugins[1].label.c_str());
    for (const Plugin& plugin : plugins) std::printf(" %s ms a call |", plugin.label.c_str());
    std::printf("\n|---:|");
    for (std::size_t k = 0; k < 2 * plugins.size() + (plugins.size() == 2 ? 1 : 0); ++k)
        std::printf("---:|");
    std::printf("\n");
    for (std::size_t size = 0; size < std::size(sizes); ++size) {
        std::printf("| %d |", static_cast<int>(sizes[size]));
        for (const Plugin& plugin : plugins)
            std::printf(" %s |", rowRate(rowsPerSecond(plugin, size)).c_str());
        if (plugins.size() == 2)
            std::printf(" %.2f |",
                        rowsPerSecond(plugins[0], size) / rowsPerSecond(plugins[1], size));
        for (const Plugin& plugin : plugins)
            std::printf(" %s |", milliseconds(plugin.shortest[size], plugin.longest[size]).c_str());
        std::printf("\n");
    }
    // sizes[1] is 256 rows, sizes[3] 65,790.
    std::printf("\nrows/s at 65,790 over 256:");
    for (std::size_t k = 0; k < plugins.size(); ++k)
        std::printf("%s %s %.2f", k == 0 ? "" : ",", plugins[k].label.c_str(),
                    rowsPerSecond(plugins[k], 3) / rowsPerSecond(plugins[k], 1));
    std::printf("\n");
    if (plugins.size() == 2) {
        const auto verdict = [](bool met) { return met ? "met" : "NOT met"; };
        const bool flat = rowsPerSecond(plugins[0], 3) >= 0.85 * rowsPerSecond(plugins[0], 1);
        std::string first;
        if (sameTree) {
            bool noLoss = true;
            for (std::size_t size = 0; size < std::size(sizes); ++size)
                noLoss =
                    noLoss && rowsPerSecond(plugins[0], size) >= rowsPerSecond(plugins[1], size);
            first = plugins[0].label + " >= 1.00 x " + plugins[1].label +
                    " at every size: " + verdict(noLoss);
        } else {
            const bool faster =
                rowsPerSecond(plugins[0], 1) >= 2.5 * rowsPerSecond(plugins[1], 1) &&
                rowsPerSecond(plugins[0], 3) >= 2.5 * rowsPerSecond(plugins[1], 3);
            first = plugins[0].label + " >= 2.5 x " + plugins[1].label +
                    " at 256 and 65,790 rows: " + verdict(faster);
        }
        std::printf("\nGoals: %s; %s at 65,790 >= 0.85 x at 256: %s\n", first.c_str(),
                    plugins[0].label.c_str(), verdict(flat));
    }
    return 0;
}
