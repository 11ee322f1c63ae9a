// Fuzzes playback with the field log at trace: net_archiveOpen with a
// hostile channel text and time range, then a program of transport calls
// (play, pause, fast, slow, step, seek, capture, position) and the close,
// against vendor results, a progress figure and an on-screen time record
// taken from the input. A model written here says what every export returns
// and what the vendor library receives: the channel number, the calendar
// records of the range and the seek (local time is UTC here), the file name.
// The position is the on-screen time read back, the end time at the end,
// or unknown. Every log line must be one line of printable ASCII within the
// line limit, and the traced file name must be the model's escape of it,
// whole or cut only between escapes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "core/sdk/hcnetsdk.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/shadow_decimal.h"
#include "standin/zvsim.h"
#include "zvplugin.h"

namespace {

using zvfuzz::CallWatch;
using zvfuzz::Input;

constexpr std::size_t lineLimit = 1024;  // bytes of a log line, its line feed included

[[noreturn]] void fault(const std::string& what) {
    std::fprintf(stderr, "playback fuzz: %s\n", what.c_str());
    std::abort();
}

// Days since 1970-01-01 of a civil date, and the date of a day (proleptic
// Gregorian calendar; months from 1).
std::int64_t daysFromCivil(std::int64_t year, std::int64_t month, std::int64_t day) {
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yearOfEra = year - era * 400;
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

zv::sdk::DeviceTime civilOf(std::int64_t seconds) {
    const std::int64_t days = seconds / 86400;  // never negative here
    const std::int64_t rest = seconds % 86400;
    const std::int64_t z = days + 719468;
    const std::int64_t era = z / 146097;
    const std::int64_t dayOfEra = z - era * 146097;
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t mp = (5 * dayOfYear + 2) / 153;
    const std::int64_t day = dayOfYear - (153 * mp + 2) / 5 + 1;
    const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    return {static_cast<std::uint32_t>(year),
            static_cast<std::uint32_t>(month),
            static_cast<std::uint32_t>(day),
            static_cast<std::uint32_t>(rest / 3600),
            static_cast<std::uint32_t>(rest / 60 % 60),
            static_cast<std::uint32_t>(rest % 60)};
}

// The moment an on-screen record names: fields in range (the year as
// signed), a day past the month's end carried on, nothing before 1970.
std::optional<std::int64_t> momentOf(const zv::sdk::DeviceTime& time) {
    if (static_cast<std::int32_t>(time.year) < 1900 || time.month < 1 || time.month > 12 ||
        time.day < 1 || time.day > 31 || time.hour > 23 || time.minute > 59 || time.second > 59)
        return std::nullopt;
    const std::int64_t days =
        daysFromCivil(static_cast<std::int32_t>(time.year), time.month, 1) + time.day - 1;
    const std::int64_t seconds = days * 86400 + time.hour * 3600 + time.minute * 60 + time.second;
    if (seconds < 0) return std::nullopt;
    return seconds;
}

std::vector<unsigned char> bytesOf(const zv::sdk::DeviceTime& time) {
    std::vector<unsigned char> bytes(sizeof time);
    std::memcpy(bytes.data(), &time, sizeof time);
    return bytes;
}

// The field log's escape of a text: printable ASCII but the backslash and the
// quotation mark stays, every other byte becomes \xNN.
std::vector<std::string> escapes(const std::string& text) {
    std::vector<std::string> out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && byte != '\\' && byte != '"') {
            out.emplace_back(1, c);
        } else {
            static const char hex[] = "0123456789abcdef";
            out.push_back({'\\', 'x', hex[byte >> 4], hex[byte & 0xF]});
        }
    }
    return out;
}

// A vendor call the model expects: its name, its control code (or none),
// and whether it fails, when the plug-in asks for the error code next.
struct Expected {
    const char* name;
    std::int64_t code;
    bool failed;
};
constexpr std::int64_t noCode = -1;

// The calls must be the expected ones on the playback handle, in order.
void expectCalls(const std::vector<zvsim::Call>& calls, std::int64_t handle,
                 std::initializer_list<Expected> expected, const char* what) {
    std::size_t at = 0;
    for (const Expected& want : expected) {
        if (at >= calls.size() || calls[at].name != want.name || calls[at].args.size() < 2 ||
            calls[at].arg("playHandle") != handle ||
            (want.code != noCode && calls[at].arg("code") != want.code))
            fault(std::string(what) + ": expected " + want.name + " as call " + std::to_string(at));
        ++at;
        if (want.failed) {
            if (at >= calls.size() || calls[at].name != "NET_DVR_GetLastError")
                fault(std::string(what) + ": a failed " + want.name + " without its error code");
            ++at;
        }
    }
    if (at != calls.size()) fault(std::string(what) + ": more vendor calls than expected");
}

// Vendor results from two input bits: refusal, 1, another non-zero value, -1.
std::int64_t resultOf(std::uint32_t bits, int at) {
    static const std::int64_t values[] = {0, 1, 2, -1};
    return values[(bits >> (2 * at)) & 3];
}

void checkLog(const std::string& log, const std::optional<std::string>& fileName) {
    std::size_t lineStart = 0;
    bool nameSeen = !fileName.has_value();
    while (lineStart < log.size()) {
        const std::size_t end = log.find('\n', lineStart);
        if (end == std::string::npos) fault("a log line without its line feed");
        const std::string line = log.substr(lineStart, end - lineStart);
        if (line.size() + 1 > lineLimit) fault("a log line past the limit");
        for (const char c : line)
            if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F)
                fault("a log line with a byte that is not printable ASCII");
        // After the stamp's time and thread: the level, the entry point, the text.
        static const std::string capture = "trace net_archiveCapPic: called with ";
        const std::size_t time = line.find(' ');
        const std::size_t body = time == std::string::npos ? time : line.find(' ', time + 1);
        if (fileName && body != std::string::npos &&
            line.compare(body + 1, capture.size(), capture) == 0) {
            // The name is the last argument: its escapes, then the closing
            // quotation mark; a cut line ends after a whole number of them.
            static const std::string cutMark = " [cut]";
            const bool cut =
                line.size() >= cutMark.size() &&
                line.compare(line.size() - cutMark.size(), cutMark.size(), cutMark) == 0;
            const std::size_t at = line.find("fileName=\"");
            if (at == std::string::npos) fault("the capture trace without the file name: " + line);
            const std::string rest =
                line.substr(at + 10, line.size() - (at + 10) - (cut ? cutMark.size() : 0));
            // A long name is capped: whole escapes, then its length in bytes.
            const std::string cappedEnd = "\"[cut, " + std::to_string(fileName->size()) + " bytes]";
            const bool capped =
                rest.size() >= cappedEnd.size() &&
                rest.compare(rest.size() - cappedEnd.size(), cappedEnd.size(), cappedEnd) == 0;
            const std::string shownName =
                capped ? rest.substr(0, rest.size() - cappedEnd.size()) : rest;
            std::string expected;
            bool matches = shownName.empty();
            for (const std::string& escape : escapes(*fileName)) {
                expected += escape;
                matches = matches || shownName == expected;
            }
            if (!cut && !capped) matches = rest == expected + '"';
            if (!matches) fault("the traced file name is not the escaped name: " + line);
            nameSeen = true;
        }
        lineStart = end + 1;
    }
    if (!nameSeen) fault("no trace of the capture");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Read at the first export call, once for the whole run.
    setenv("ZV_LOG", "trace", 1);
    unsetenv("ZV_LOG_FILE");
    unsetenv("ZV_LOG_MAX_KB");
    setenv("TZ", "UTC0", 1);
    return 0;
}

// Input: [0] flags (bit 0 a refused open, 1 a null channel text, 2 a null file name, 3 a null
// login), [1..3] vendor results (two bits each, see resultOf), [4..7] start time, [8..11] end
// time, [12..15] seek time, [16..19] progress figure, [20..43] the on-screen time record, [44]
// the number of transport calls (up to 15) and then their codes, then the channel text and the
// file name, each ending at a NUL byte.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input in(data, size);
    const std::uint8_t flags = in.byte();
    const std::uint32_t results = in.byte() | (in.byte() << 8) | (in.byte() << 16);
    const std::uint32_t startTime = in.word();
    const std::uint32_t endTime = in.word();
    const auto seekTime = static_cast<std::int32_t>(in.word());
    const std::uint32_t progress = in.word();
    zv::sdk::DeviceTime shown{};
    shown.year = in.word();
    shown.month = in.word();
    shown.day = in.word();
    shown.hour = in.word();
    shown.minute = in.word();
    shown.second = in.word();
    std::vector<std::uint8_t> program(in.byte() % 16);
    for (std::uint8_t& code : program) code = in.byte() % 8;
    const std::string channel = in.text();
    const std::string fileName = in.text();
    const bool nullChannel = (flags & 2) != 0;
    const bool nullName = (flags & 4) != 0;
    const bool nullLogin = (flags & 8) != 0;

    zvsim_startScript();
    constexpr std::int32_t playHandle = 7;
    zvsim_setResult("NET_DVR_PlayBackByTime", (flags & 1) != 0 ? -1 : playHandle);
    const std::uint32_t codes[] = {zv::sdk::playbackStart,       zv::sdk::playbackResume,
                                   zv::sdk::playbackNormalSpeed, zv::sdk::playbackPause,
                                   zv::sdk::playbackFaster,      zv::sdk::playbackSlower,
                                   zv::sdk::playbackStep,        zv::sdk::playbackProgress};
    for (int k = 0; k < 8; ++k)
        zvsim_setResultFor("NET_DVR_PlayBackControl", codes[k], resultOf(results, k));
    zvsim_setResultFor("NET_DVR_PlayBackControl_V40", zv::sdk::playbackSeekTime,
                       resultOf(results, 8));
    zvsim_setResult("NET_DVR_PlayBackCaptureFile", resultOf(results, 9));
    zvsim_setResult("NET_DVR_GetPlayBackOsdTime", resultOf(results, 10));
    zvsim_setResult("NET_DVR_StopPlayBack", resultOf(results, 11));
    zvsim::setOutput("NET_DVR_PlayBackControl", progress);
    zvsim::setOutput("NET_DVR_GetPlayBackOsdTime", shown);

    ZvDeviceLogin* login = nullLogin ? nullptr : net_login("zv://192.0.2.10:8000", "u", "p");
    if (!nullLogin && login == nullptr) fault("no login");
    CallWatch watch;
    watch.fresh();

    ZvStreamHandle* stream = net_archiveOpen(login, nullChannel ? nullptr : channel.c_str(), 0,
                                             startTime, endTime, nullptr, nullptr, 0, nullptr);
    std::vector<zvsim::Call> calls = watch.fresh();
    const std::int64_t handle = playHandle;
    const bool refusedOpen = (flags & 1) != 0;
    if (nullLogin || nullChannel) {
        if (stream != nullptr || !calls.empty()) fault("a refused open reached the vendor");
    } else {
        if (calls.empty() || calls[0].name != "NET_DVR_PlayBackByTime") fault("no playback open");
        const zvsim::Call& open = calls[0];
        if (open.arg("channel") != shadowDecimal(channel)) fault("wrong channel number");
        if (open.blobs[0] != bytesOf(civilOf(startTime))) fault("wrong start record");
        if (open.blobs[1] != bytesOf(civilOf(endTime))) fault("wrong end record");
        if ((stream == nullptr) != refusedOpen) fault("wrong open result");
        calls.erase(calls.begin());
        if (refusedOpen) {
            if (calls.size() != 1 || calls[0].name != "NET_DVR_GetLastError")
                fault("a refused open without its error code");
        } else {
            expectCalls(
                calls, handle,
                {{"NET_DVR_PlayBackControl", zv::sdk::playbackStart, resultOf(results, 0) == 0}},
                "open");
        }
    }

    // A transport result from the vendor's truth value.
    const auto transport = [](std::int64_t vendor) {
        return vendor != 0 ? ZV_TRANSPORT_ACCEPTED : ZV_TRANSPORT_REFUSED;
    };
    for (const std::uint8_t code : program) {
        int result = 0;
        switch (code) {
        case 0: result = net_archivePlay(stream); break;
        case 1: result = net_archivePause(stream); break;
        case 2: result = net_archivePlayFast(stream); break;
        case 3: result = net_archivePlaySlow(stream); break;
        case 4: result = net_archiveStep(stream); break;
        case 5: result = net_archiveSeek(stream, seekTime); break;
        case 6: result = net_archiveCapPic(stream, nullName ? nullptr : fileName.c_str()); break;
        case 7: result = net_archiveGetCurPlayTime(stream); break;
        }
        calls = watch.fresh();
        const bool sent =
            stream != nullptr && (code != 5 || seekTime >= 0) && (code != 6 || !nullName);
        if (!sent) {
            const int none = code == 7 ? ZV_POSITION_UNKNOWN : ZV_TRANSPORT_NOT_SENT;
            if (result != none || !calls.empty()) fault("a call without a stream was sent");
            continue;
        }
        int wanted = 0;
        switch (code) {
        case 0:
            expectCalls(
                calls, handle,
                {{"NET_DVR_PlayBackControl", zv::sdk::playbackResume, resultOf(results, 1) == 0},
                 {"NET_DVR_PlayBackControl", zv::sdk::playbackNormalSpeed,
                  resultOf(results, 2) == 0}},
                "play");
            wanted = transport(resultOf(results, 1));
            break;
        case 1:
        case 2:
        case 3:
        case 4: {
            const int at = static_cast<int>(code) + 2;
            expectCalls(calls, handle,
                        {{"NET_DVR_PlayBackControl", codes[at], resultOf(results, at) == 0}},
                        "transport");
            wanted = transport(resultOf(results, at));
            break;
        }
        case 5:
            expectCalls(calls, handle,
                        {{"NET_DVR_PlayBackControl_V40", zv::sdk::playbackSeekTime,
                          resultOf(results, 8) == 0}},
                        "seek");
            if (calls[0].blobs[0] != bytesOf(civilOf(seekTime))) fault("wrong seek record");
            wanted = transport(resultOf(results, 8));
            break;
        case 6:
            expectCalls(calls, handle,
                        {{"NET_DVR_PlayBackCaptureFile", noCode, resultOf(results, 9) == 0}},
                        "capture");
            if (std::string(calls[0].blobs[0].begin(), calls[0].blobs[0].end()) != fileName)
                fault("wrong file name");
            wanted = transport(resultOf(results, 9));
            break;
        case 7: {
            // A failed progress query is traced, not reported: no error code.
            const bool atEnd =
                resultOf(results, 7) == 1 && progress >= zv::sdk::playbackProgressAtEnd;
            if (atEnd) {
                expectCalls(calls, handle,
                            {{"NET_DVR_PlayBackControl", zv::sdk::playbackProgress, false}},
                            "position");
                wanted = static_cast<int>(endTime);
                break;
            }
            expectCalls(calls, handle,
                        {{"NET_DVR_PlayBackControl", zv::sdk::playbackProgress, false},
                         {"NET_DVR_GetPlayBackOsdTime", noCode, resultOf(results, 10) != 1}},
                        "position");
            const std::optional<std::int64_t> moment = momentOf(shown);
            wanted = resultOf(results, 10) != 1 || !moment
                         ? ZV_POSITION_UNKNOWN
                         : static_cast<int>(static_cast<std::uint32_t>(*moment));
            break;
        }
        }
        if (result != wanted)
            fault("wrong result " + std::to_string(result) + " of transport call " +
                  std::to_string(code) + ", expected " + std::to_string(wanted));
    }

    net_archiveClose(stream);
    calls = watch.fresh();
    if (stream != nullptr) {
        // The stop's argument list is the handle alone.
        if (calls.empty() || calls[0].name != "NET_DVR_StopPlayBack" || calls[0].args.size() != 1 ||
            calls[0].arg("playHandle") != handle)
            fault("no stop at the close");
        const bool stopFailed = resultOf(results, 11) == 0;
        if (calls.size() != (stopFailed ? 2u : 1u) ||
            (stopFailed && calls[1].name != "NET_DVR_GetLastError"))
            fault("wrong calls at the close");
    } else if (!calls.empty()) {
        fault("a close without a stream reached the vendor");
    }
    if (zvsim_openCount("playback") != 0) fault("a playback left open");
    net_logout(login);

    bool captured = false;
    for (const std::uint8_t code : program) captured = captured || code == 6;
    const bool nameTraced = captured && !nullName;
    checkLog(zvsim::debugText(),
             nameTraced ? std::optional<std::string>(fileName) : std::optional<std::string>());
    return 0;
}
