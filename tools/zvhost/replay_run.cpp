#include "tools/zvhost/replay_run.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <thread>
#include <vector>

#include "core/recording/recorded_events.h"
#include "core/recording/recording_reader.h"
#include "core/sdk/recorded_names.h"

namespace zvhost {

namespace {

using zv::recording::ArgKind;
using zv::recording::RecordKind;

// One recorded export call, its arguments kept.
struct ExportStep {
    std::uint64_t timeUs = 0;
    std::string function;
    std::int64_t result = 0;
    struct Arg {
        ArgKind kind;
        std::uint64_t number;
        std::string bytes;
    };
    std::map<std::string, Arg> args;
    // For a live close: the frames the recorded host had received from that
    // stream by then.
    std::uint64_t framesBefore = 0;

    std::int64_t number(const char* name) const {
        const auto found = args.find(name);
        return found != args.end() ? static_cast<std::int64_t>(found->second.number) : 0;
    }
    bool hasText(const char* name) const {
        const auto found = args.find(name);
        return found != args.end() && found->second.kind == ArgKind::text;
    }
    std::string text(const char* name) const {
        const auto found = args.find(name);
        return found != args.end() ? found->second.bytes : std::string();
    }
};

// The exports whose result is a record or a text: compared as given or not.
bool givesPointer(const std::string& function) {
    static const std::set<std::string> pointers = {"net_login", "net_realOpen", "net_realOpenXlate",
                                                   "net_archiveOpen", "net_vendorGet"};
    return pointers.count(function) != 0;
}

template <typename Each>
bool eachRecord(const std::string& path, std::string& problem, Each each) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        problem = "cannot read " + path;
        return false;
    }
    zv::recording::FileSource source(file);
    zv::recording::RecordingReader reader(source);
    zv::recording::Record record;
    zv::recording::ReadStatus status;
    while ((status = reader.next(record)) == zv::recording::ReadStatus::record) each(record);
    std::fclose(file);
    if (status != zv::recording::ReadStatus::end) problem = reader.explain();
    return status != zv::recording::ReadStatus::notRecording &&
           status != zv::recording::ReadStatus::newerVersion;
}

// The export calls, and the time of the recording's last whole record.
std::vector<ExportStep> exportSteps(const std::string& path, std::uint64_t& lastUs) {
    std::vector<ExportStep> steps;
    std::vector<zv::recording::Argument> args;
    std::string ignored;
    // A decoded open takes its port before the open's own record is written.
    std::int64_t portTaken = -1;
    std::map<std::int32_t, std::int64_t> streamOfPort;
    std::map<std::int64_t, std::uint64_t> framesOfStream;
    eachRecord(path, ignored, [&](const zv::recording::Record& record) {
        lastUs = std::max(lastUs, record.timeUs);
        const zv::recording::PayloadReader payload(record.payload, record.size);
        if (static_cast<RecordKind>(record.kind) == RecordKind::vendorCall) {
            zv::recording::VendorCall vendor;
            if (decode(payload, vendor, args) && vendor.function == zv::sdk::getPortName &&
                vendor.result != 0)
                for (std::size_t i = 0; i < vendor.argCount; ++i)
                    if (vendor.args[i].name == "givenPort") portTaken = vendor.args[i].signedValue;
            return;
        }
        if (static_cast<RecordKind>(record.kind) == RecordKind::decodedFrame) {
            zv::recording::DecodedFrame frame;
            if (!decode(payload, frame)) return;
            const auto use = streamOfPort.find(frame.port);
            if (use != streamOfPort.end()) ++framesOfStream[use->second];
            return;
        }
        if (static_cast<RecordKind>(record.kind) != RecordKind::exportCall) return;
        zv::recording::ExportCall call;
        if (!decode(payload, call, args)) return;
        ExportStep step;
        step.timeUs = record.timeUs;
        step.function = std::string(call.function);
        step.result = call.result;
        for (std::size_t i = 0; i < call.argCount; ++i) {
            const auto& a = call.args[i];
            const std::uint64_t number = a.kind == ArgKind::signedNumber
                                             ? static_cast<std::uint64_t>(a.signedValue)
                                             : a.unsignedValue;
            step.args.emplace(std::string(a.name),
                              ExportStep::Arg{a.kind, number, std::string(a.bytes)});
        }
        if ((step.function == "net_realOpen" || step.function == "net_realOpenXlate") &&
            step.result != 0 && portTaken >= 0)
            streamOfPort[static_cast<std::int32_t>(portTaken)] = step.result;
        if (step.function == "net_realClose") {
            step.framesBefore = framesOfStream[step.number("stream")];
            for (auto use = streamOfPort.begin(); use != streamOfPort.end();)
                use = use->second == step.number("stream") ? streamOfPort.erase(use) : ++use;
        }
        portTaken = -1;
        steps.push_back(std::move(step));
    });
    return steps;
}

// Each replayed live stream's frames, counted through the user value.
void ZV_STDCALL countFrame(const FrameDescriptor*, void* user) {
    if (user != nullptr) static_cast<std::atomic<std::uint64_t>*>(user)->fetch_add(1);
}
void ZV_STDCALL noDrawing(std::int32_t, void*, void*) {}

// The live records the recorded host held, by the addresses it recorded,
// and those still open.
class Handles {
public:
    enum Kind { login, live, archive };

    void keep(std::int64_t recorded, void* given, Kind kind) {
        if (recorded == 0 || given == nullptr) return;
        known[recorded] = given;
        open[given] = kind;
    }
    template <typename Record>
    Record* find(std::int64_t recorded) const {
        const auto found = known.find(recorded);
        return found != known.end() ? static_cast<Record*>(found->second) : nullptr;
    }
    void closed(const void* given) { open.erase(given); }

    // What a host cut short still held: streams closed, then logins.
    void release(const PluginApi& p) {
        for (const auto& [given, kind] : open) {
            auto* stream = static_cast<ZvStreamHandle*>(const_cast<void*>(given));
            if (kind == live) p.realClose(stream);
            if (kind == archive) p.archiveClose(stream);
        }
        for (const auto& [given, kind] : open)
            if (kind == login) p.logout(static_cast<ZvDeviceLogin*>(const_cast<void*>(given)));
        open.clear();
    }

    // The frame count a replayed live stream reports to; stays until the end.
    std::atomic<std::uint64_t>* newCounter() {
        counters.push_back(std::make_unique<std::atomic<std::uint64_t>>(0));
        return counters.back().get();
    }
    void countWith(const void* given, std::atomic<std::uint64_t>* counter) {
        if (given != nullptr) counterOf[given] = counter;
    }
    std::atomic<std::uint64_t>* counter(const void* given) const {
        const auto found = counterOf.find(given);
        return found != counterOf.end() ? found->second : nullptr;
    }

private:
    std::vector<std::unique_ptr<std::atomic<std::uint64_t>>> counters;
    std::map<const void*, std::atomic<std::uint64_t>*> counterOf;
    std::map<std::int64_t, void*> known;
    std::map<const void*, Kind> open;
};

std::string inFolder(const std::string& folder, const std::string& recorded) {
    const auto slash = recorded.find_last_of("\\/");
    return folder + (slash == std::string::npos ? recorded : recorded.substr(slash + 1));
}

void runStep(const ExportStep& s, const PluginApi& p, Handles& handles, const std::string& folder) {
    const std::string& f = s.function;
    auto login = [&] { return handles.find<ZvDeviceLogin>(s.number("login")); };
    auto stream = [&] { return handles.find<ZvStreamHandle>(s.number("stream")); };
    auto n32 = [&](const char* name) { return static_cast<std::int32_t>(s.number(name)); };
    auto callback = [&] { return s.number("frameCallback") != 0 ? countFrame : nullptr; };
    if (f == "net_init") {
        p.init();
    } else if (f == "net_uninit") {
        p.uninit();
    } else if (f == "net_vendorGet") {
        p.vendorGet();
    } else if (f == "net_login") {
        // The password was never recorded; the replayed device takes any.
        const std::string address = s.text("address"), user = s.text("user");
        handles.keep(s.result,
                     p.login(s.hasText("address") ? address.c_str() : nullptr,
                             s.hasText("user") ? user.c_str() : nullptr, "replayed"),
                     Handles::login);
    } else if (f == "net_logout") {
        handles.closed(login());
        p.logout(login());
    } else if (f == "net_hello") {
        p.hello(login());
    } else if (f == "net_deviceQuery") {
        std::vector<char> buffer(static_cast<std::size_t>(
            std::min<std::int64_t>(std::max<std::int64_t>(s.number("capacity"), 0), 64 << 20)));
        std::uint32_t length = 0;
        p.deviceQuery(login(), 0, 0, 0, s.number("buffer") != 0 ? buffer.data() : nullptr,
                      static_cast<std::uint32_t>(buffer.size()),
                      s.number("length") != 0 ? &length : nullptr);
    } else if (f == "net_realOpen") {
        std::int32_t status = 0;
        std::atomic<std::uint64_t>* frames = handles.newCounter();
        void* given = p.realOpen(login(), n32("channel"), 0, nullptr, callback(), 0,
                                 s.number("status") != 0 ? &status : nullptr, frames);
        handles.keep(s.result, given, Handles::live);
        handles.countWith(given, frames);
    } else if (f == "net_realOpenXlate") {
        handles.keep(s.result,
                     p.realOpenXlate(login(), n32("channel"), 0, nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                     0, nullptr),
                     Handles::live);
    } else if (f == "net_realClose") {
        // The recorded packets reach a busy machine later than they reached
        // the site: the close waits (for a while) for the frames the recorded
        // host had received, so that the comparison is of the recording, not
        // of this machine's load.
        if (const auto* frames = handles.counter(stream())) {
            const auto waitEnd = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (frames->load() + 1 < s.framesBefore &&
                   std::chrono::steady_clock::now() < waitEnd)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        handles.closed(stream());
        p.realClose(stream());
    } else if (f == "net_realPtzControl") {
        p.realPtzControl(stream(), n32("code"), n32("value"));
    } else if (f == "net_realPtzPresetAndCruise") {
        p.realPtzPresetAndCruise(0, stream(), n32("selector"), n32("code"), n32("value"),
                                 n32("cruiseRoute"), n32("cruisePoint"));
    } else if (f == "net_remoteControl") {
        p.remoteControl(login(), stream(), n32("type"), n32("target"), 0, n32("levelStep"));
    } else if (f == "net_realCapture") {
        const std::string file = inFolder(folder, s.text("fileName"));
        p.realCapture(login(), stream(), s.hasText("fileName") ? file.c_str() : nullptr,
                      n32("channel"));
    } else if (f == "net_rigisterDrawFun") {
        p.rigisterDrawFun(
            stream(), s.number("drawCallback") != 0 ? reinterpret_cast<void*>(noDrawing) : nullptr,
            nullptr);
    } else if (f == "net_archiveOpen") {
        const std::string channel = s.text("channel");
        handles.keep(s.result,
                     p.archiveOpen(login(), s.hasText("channel") ? channel.c_str() : nullptr, 0,
                                   static_cast<std::uint32_t>(s.number("startTime")),
                                   static_cast<std::uint32_t>(s.number("endTime")), nullptr,
                                   callback(), 0, nullptr),
                     Handles::archive);
    } else if (f == "net_archiveClose") {
        handles.closed(stream());
        p.archiveClose(stream());
    } else if (f == "net_archiveSeek") {
        p.archiveSeek(stream(), n32("seekTime"));
    } else if (f == "net_archiveGetState") {
        p.archiveGetState();
    } else if (f == "net_archiveSetState") {
        p.archiveSetState();
    } else if (f == "net_archivePlay") {
        p.archivePlay(stream());
    } else if (f == "net_archivePause") {
        p.archivePause(stream());
    } else if (f == "net_archivePlayFast") {
        p.archivePlayFast(stream());
    } else if (f == "net_archivePlaySlow") {
        p.archivePlaySlow(stream());
    } else if (f == "net_archiveStep") {
        p.archiveStep(stream());
    } else if (f == "net_archiveCapPic") {
        const std::string file = inFolder(folder, s.text("fileName"));
        p.archiveCapPic(stream(), s.hasText("fileName") ? file.c_str() : nullptr);
    } else if (f == "net_archiveGetCurPlayTime") {
        p.archiveGetCurPlayTime(stream());
    }
}

std::string shown(const std::string& function, std::int64_t result) {
    if (givesPointer(function)) return result != 0 ? "a record" : "null";
    return std::to_string(result);
}

void runAll(const std::vector<ExportStep>& steps, const PluginApi& plugin,
            const std::string& folder, Handles& handles) {
    const auto start = std::chrono::steady_clock::now();
    for (const ExportStep& step : steps) {
        // At the recorded pace: a live view lasts as long as it did.
        std::this_thread::sleep_until(start +
                                      std::chrono::microseconds(step.timeUs - steps[0].timeUs));
        runStep(step, plugin, handles, folder);
    }
}

}  // namespace

bool readRecordedRun(const std::string& path, RecordedRun& run) {
    std::vector<zv::recording::Argument> args;
    std::map<std::int32_t, std::size_t> streamOfPort;  // the port's current use
    return eachRecord(path, run.problem, [&](const zv::recording::Record& record) {
        const zv::recording::PayloadReader payload(record.payload, record.size);
        switch (static_cast<RecordKind>(record.kind)) {
        case RecordKind::exportCall: {
            zv::recording::ExportCall call;
            if (decode(payload, call, args))
                run.exports.push_back(
                    {std::string(call.function),
                     givesPointer(std::string(call.function)) ? call.result != 0 : call.result});
            break;
        }
        case RecordKind::vendorCall: {
            zv::recording::VendorCall call;
            if (!decode(payload, call, args)) break;
            run.vendorCalls.push_back({std::string(call.function), call.result});
            if (call.function == zv::sdk::getPortName && call.result != 0)
                for (std::size_t i = 0; i < call.argCount; ++i)
                    if (call.args[i].name == "givenPort") {
                        streamOfPort[static_cast<std::int32_t>(call.args[i].signedValue)] =
                            run.framesPerStream.size();
                        run.framesPerStream.push_back(0);
                    }
            break;
        }
        case RecordKind::decodedFrame: {
            zv::recording::DecodedFrame frame;
            if (!decode(payload, frame)) break;
            const auto use = streamOfPort.find(frame.port);
            if (use != streamOfPort.end()) ++run.framesPerStream[use->second];
            break;
        }
        default: break;
        }
    });
}

bool runRecordedExports(const std::string& recording, const PluginApi& plugin,
                        const std::string& folder) {
    std::uint64_t lastUs = 0;
    const std::vector<ExportStep> steps = exportSteps(recording, lastUs);
    Handles handles;
    if (steps.empty() || steps.back().function != "net_uninit") {
        // Cut short: what the vendor side did up to the last whole record
        // happens before the closing call.
        const auto start = std::chrono::steady_clock::now();
        if (!steps.empty()) runAll(steps, plugin, folder, handles);
        if (!steps.empty() && lastUs > steps[0].timeUs)
            std::this_thread::sleep_until(start +
                                          std::chrono::microseconds(lastUs - steps[0].timeUs));
        handles.release(plugin);
        plugin.uninit();
        return false;
    }
    runAll(steps, plugin, folder, handles);
    return true;
}

int compareRuns(const RecordedRun& recorded, RecordedRun replayed, bool closedByReplay,
                std::ostream& out) {
    // What the replay added to close a host cut short is not the host's:
    // calls beyond the recorded counts are left out.
    if (closedByReplay && replayed.exports.size() > recorded.exports.size())
        replayed.exports.resize(recorded.exports.size());
    int differences = 0;
    char line[200];
    auto row = [&](const std::string& what, const std::string& was, const std::string& is) {
        std::snprintf(line, sizeof line, "  %-34s %-18s %-18s\n", what.c_str(), was.c_str(),
                      is.c_str());
        out << line;
        ++differences;
    };
    out << "Export results                       recorded           replayed\n";
    const std::size_t exports = std::max(recorded.exports.size(), replayed.exports.size());
    for (std::size_t i = 0; i < exports; ++i) {
        const RecordedRun::Call* was = i < recorded.exports.size() ? &recorded.exports[i] : nullptr;
        const RecordedRun::Call* is = i < replayed.exports.size() ? &replayed.exports[i] : nullptr;
        if (was != nullptr && is != nullptr && was->function == is->function &&
            was->result == is->result)
            continue;
        row("#" + std::to_string(i + 1) + " " + (was ? was->function : is->function),
            was ? was->function + " " + shown(was->function, was->result) : "-",
            is ? is->function + " " + shown(is->function, is->result) : "-");
    }
    // Per function, in order: the decoder's calls run on the stream's own
    // thread, whose order among the host's calls is the timing's.
    out << "Vendor calls                         recorded           replayed\n";
    std::map<std::string, std::pair<std::vector<std::int64_t>, std::vector<std::int64_t>>> calls;
    for (const auto& c : recorded.vendorCalls) calls[c.function].first.push_back(c.result);
    for (const auto& c : replayed.vendorCalls) calls[c.function].second.push_back(c.result);
    for (auto& [function, results] : calls) {
        if (closedByReplay && results.second.size() > results.first.size())
            results.second.resize(results.first.size());
        if (results.first == results.second) continue;
        auto summary = [](const std::vector<std::int64_t>& r) {
            std::string text = std::to_string(r.size()) + " calls";
            if (!r.empty()) text += ", last " + std::to_string(r.back());
            return text;
        };
        row(function, summary(results.first), summary(results.second));
    }
    // A replayed stream ends with its recorded close: the frames decoded
    // from its recorded packets, give or take the one in flight at the close.
    out << "Frames per stream                    recorded           replayed\n";
    const std::size_t streams =
        std::max(recorded.framesPerStream.size(), replayed.framesPerStream.size());
    for (std::size_t i = 0; i < streams; ++i) {
        const std::uint64_t was =
            i < recorded.framesPerStream.size() ? recorded.framesPerStream[i] : 0;
        const std::uint64_t is =
            i < replayed.framesPerStream.size() ? replayed.framesPerStream[i] : 0;
        const std::uint64_t apart = was > is ? was - is : is - was;
        if (apart <= 1 && i < recorded.framesPerStream.size() &&
            i < replayed.framesPerStream.size())
            continue;
        row("stream " + std::to_string(i + 1), std::to_string(was), std::to_string(is));
    }
    return differences;
}

}  // namespace zvhost
