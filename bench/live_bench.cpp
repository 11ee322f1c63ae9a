// What the plug-in adds on the live-view paths, and a throughput run.
//
// Per packet: onStreamData handing a packet to the decoder input, against
// handing it to the same input directly. Per frame: onDecodedFrame building
// the descriptor and calling the host, against calling the host with a
// descriptor built beforehand. Both sides are called through a function
// pointer, as the libraries call their callbacks. Each path runs with the
// field log off and at info (into a file). The program prints the
// difference of the medians.
//
// The packet path once more with a field recording on (into a file of the
// temporary folder); the writer is let catch up, outside the timing, before
// the buffer could fill, so that every packet is recorded, none left out.
// And the recording's writer alone: how fast it empties a full buffer into
// the file.
//
// Throughput: a million packets pushed through the stand-ins' delivery and
// decoder threads, every one accepted, decoded and returned as a frame.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/log/field_log.h"
#include "core/log/log_settings.h"
#include "core/recorder/field_recording.h"
#include "core/recorder/record_settings.h"
#include "core/sdk/playctrl.h"
#include "live/frame_delivery.h"
#include "live/live_stream.h"
#include "live/stream_data.h"
#include "standin/zvsim.h"

namespace {

std::atomic<bool> trivialDecoder{false};
std::uint64_t trivialDecoderBytes = 0;

}  // namespace

extern "C" zv::decoder::Bool ZV_VENDOR_CALL __real_PlayM4_InputData(std::int32_t port,
                                                                    std::uint8_t* data,
                                                                    std::uint32_t size);

// Takes every packet at once while the trivial decoder is on.
extern "C" __attribute__((noinline)) zv::decoder::Bool ZV_VENDOR_CALL
__wrap_PlayM4_InputData(std::int32_t port, std::uint8_t* data, std::uint32_t size) {
    if (trivialDecoder.load(std::memory_order_relaxed)) {
        benchmark::DoNotOptimize(data);
        trivialDecoderBytes += size;
        return 1;
    }
    return __real_PlayM4_InputData(port, data, size);
}

namespace {

using zv::decoder::DecodedFrameInfo;

constexpr int repetitions = 15;
std::uint8_t packet[188] = {0x47, 0x01, 0x00, 0x10};
char picture[640 * 480 * 3 / 2];
const DecodedFrameInfo pictureInfo{640, 480, 1, 3, 25};

__attribute__((noinline)) void ZV_STDCALL hostFrame(const FrameDescriptor* frame, void* userData) {
    benchmark::DoNotOptimize(frame->planeU);
    ++*static_cast<std::int64_t*>(userData);
}

// The field log at a level, into a file of the temporary folder, for the
// life of one benchmark.
class LogLevelScope {
public:
    explicit LogLevelScope(const char* level)
        : path((std::filesystem::temp_directory_path() / "zv-bench-live.log").string()) {
        zv::log::apply(zv::log::settingsFrom(level, path.c_str(), nullptr));
    }
    ~LogLevelScope() {
        zv::log::apply(zv::log::LogSettings{});
        std::filesystem::remove(path);
    }

private:
    const std::string path;
};

void packetToDecoderDirectly(benchmark::State& state) {
    trivialDecoder = true;
    auto input = &PlayM4_InputData;
    benchmark::DoNotOptimize(input);
    for (auto _ : state) benchmark::DoNotOptimize(input(0, packet, sizeof packet));
    trivialDecoder = false;
}

// With `recorded`, the recording and its writer start before the timing (at
// a host's call, as in net_init), and the writer is let catch up, outside
// the timing, every 16,384 packets (records of 256 bytes: a quarter of its
// buffer).
template <bool recorded>
void packetsThroughOnStreamData(benchmark::State& state) {
    trivialDecoder = true;
    zv::StreamHandle stream;
    stream.sdkHandle = 0;
    stream.frameCallback = hostFrame;
    stream.decoderPort = 0;
    auto callback = &zv::onStreamData;
    benchmark::DoNotOptimize(callback);
    constexpr int betweenCatchUps = 16384;
    int sinceCatchUp = 0;
    if constexpr (recorded) zv::record::exportCall("net_init", nullptr, 0, {}, 0);
    for (auto _ : state) {
        callback(0, 2, packet, sizeof packet, &stream);
        benchmark::ClobberMemory();
        if constexpr (recorded) {
            if (++sinceCatchUp == betweenCatchUps) {
                state.PauseTiming();
                zv::record::drain();
                sinceCatchUp = 0;
                state.ResumeTiming();
            }
        }
    }
    trivialDecoder = false;
}

void packetThroughOnStreamData(benchmark::State& state) {
    packetsThroughOnStreamData<false>(state);
}

void packetThroughOnStreamDataAtInfo(benchmark::State& state) {
    const LogLevelScope info("info");
    packetThroughOnStreamData(state);
}

// A field recording for the life of one benchmark.
class RecordingScope {
public:
    RecordingScope()
        : path((std::filesystem::temp_directory_path() / "zv-bench-live.zvrec").string()) {
        std::filesystem::remove(path);
        zv::record::apply(zv::record::settingsFrom(path.c_str(), nullptr));
    }
    ~RecordingScope() {
        zv::record::apply(zv::record::RecordSettings{});
        std::filesystem::remove(path);
    }

private:
    const std::string path;
};

void packetThroughOnStreamDataRecorded(benchmark::State& state) {
    const RecordingScope recording;
    packetsThroughOnStreamData<true>(state);
    if (zv::record::leftOut().packets != 0) state.SkipWithError("packets were left out");
}

void recordingWriterThroughput(benchmark::State& state) {
    const RecordingScope recording;
    static std::uint8_t block[16 * 1024];
    zv::record::exportCall("net_init", nullptr, 0, {}, 0);  // starts the writer
    constexpr int blocksPerRound = 900;                     // 14.5 MiB of a 16 MiB buffer
    for (auto _ : state) {
        state.PauseTiming();
        zv::record::stallWriter(true);
        for (int i = 0; i < blocksPerRound; ++i)
            zv::record::streamData(false, 0, 2, block, sizeof block);
        state.ResumeTiming();
        zv::record::stallWriter(false);
        zv::record::drain();
    }
    state.SetBytesProcessed(state.iterations() * blocksPerRound *
                            static_cast<std::int64_t>(sizeof block));
    if (zv::record::leftOut().packets != 0) state.SkipWithError("packets were left out");
}

void frameToHostDirectly(benchmark::State& state) {
    std::int64_t frames = 0;
    const FrameDescriptor ready = zv::describeFrame(pictureInfo, picture, sizeof picture);
    auto host = &hostFrame;
    benchmark::DoNotOptimize(host);
    for (auto _ : state) host(&ready, &frames);
    benchmark::DoNotOptimize(frames);
}

void frameThroughOnDecodedFrame(benchmark::State& state) {
    std::int64_t frames = 0;
    zv::StreamHandle stream;
    stream.sdkHandle = 0;
    stream.frameCallback = hostFrame;
    stream.userData = &frames;
    DecodedFrameInfo info = pictureInfo;
    auto callback = &zv::onDecodedFrame;
    benchmark::DoNotOptimize(callback);
    for (auto _ : state) {
        callback(0, picture, sizeof picture, &info, &stream, 0);
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(frames);
}

void frameThroughOnDecodedFrameAtInfo(benchmark::State& state) {
    const LogLevelScope info("info");
    frameThroughOnDecodedFrame(state);
}

void ZV_STDCALL countFrame(const FrameDescriptor*, void* userData) {
    static_cast<std::atomic<std::int64_t>*>(userData)->fetch_add(1, std::memory_order_relaxed);
}

void millionPacketsThroughStandinThreads(benchmark::State& state) {
    const std::int64_t packets = state.range(0);
    const DecodedFrameInfo frameInfo{16, 16, 0, 1, 25};
    const std::uint8_t header[] = {0x49, 0x4d, 0x4b, 0x48};
    zv::DeviceLogin login{0, 1};
    std::int64_t dropped = 0;
    for (auto _ : state) {
        zvsim_startScript();
        zvsim_setLogging(0);
        zvsim_decodeEachInput(&frameInfo, picture, 16 * 16);
        std::atomic<std::int64_t> frames{0};
        zv::StreamHandle* stream = zv::openLive(login, 1, nullptr, countFrame, nullptr, &frames);
        const std::int32_t handle = stream->sdkHandle;
        zvsim_deliverPacket(handle, 1, header, sizeof header);
        zvsim_deliverPackets(handle, 2, packet, sizeof packet, packets);
        zvsim_waitPackets(handle);
        zvsim_waitFrames(stream->decoderPort);
        const std::int64_t expected = packets + 1;  // the header is decoded too
        dropped += (expected - zvsim_inputAccepted()) + (expected - zvsim_inputDecoded()) +
                   (expected - frames.load());
        zv::closeLive(*stream);
    }
    zvsim_startScript();
    state.SetItemsProcessed(state.iterations() * packets);
    state.counters["dropped"] = static_cast<double>(dropped);
    if (dropped != 0) state.SkipWithError("packets or frames were lost");
}

BENCHMARK(packetToDecoderDirectly)->Repetitions(repetitions)->ReportAggregatesOnly(true);
BENCHMARK(packetThroughOnStreamData)->Repetitions(repetitions)->ReportAggregatesOnly(true);
BENCHMARK(packetThroughOnStreamDataAtInfo)->Repetitions(repetitions)->ReportAggregatesOnly(true);
BENCHMARK(packetThroughOnStreamDataRecorded)->Repetitions(repetitions)->ReportAggregatesOnly(true);
BENCHMARK(recordingWriterThroughput)->Iterations(20)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(frameToHostDirectly)->Repetitions(repetitions)->ReportAggregatesOnly(true);
BENCHMARK(frameThroughOnDecodedFrame)->Repetitions(repetitions)->ReportAggregatesOnly(true);
BENCHMARK(frameThroughOnDecodedFrameAtInfo)->Repetitions(repetitions)->ReportAggregatesOnly(true);
BENCHMARK(millionPacketsThroughStandinThreads)
    ->Arg(1000000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Keeps the median of every repeated benchmark for the closing lines.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.aggregate_name == "median")
                medians[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void printAdded(const char* what, const std::string& measured, const std::string& base) {
        if (medians.count(measured) == 0 || medians.count(base) == 0) return;
        std::printf("added per %s (median): %.2f ns\n", what, medians[measured] - medians[base]);
    }

private:
    std::map<std::string, double> medians;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printAdded("packet by onStreamData, log off", "packetThroughOnStreamData",
                        "packetToDecoderDirectly");
    reporter.printAdded("packet by onStreamData, log at info", "packetThroughOnStreamDataAtInfo",
                        "packetToDecoderDirectly");
    reporter.printAdded("packet by onStreamData, recording on", "packetThroughOnStreamDataRecorded",
                        "packetToDecoderDirectly");
    reporter.printAdded("frame by onDecodedFrame, log off", "frameThroughOnDecodedFrame",
                        "frameToHostDirectly");
    reporter.printAdded("frame by onDecodedFrame, log at info", "frameThroughOnDecodedFrameAtInfo",
                        "frameToHostDirectly");
    benchmark::Shutdown();
    return 0;
}
