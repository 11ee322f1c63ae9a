#pragma once
// What each export's result means, family by family. Every family is an
// enumeration with a complete switch and no default, so a meaning without
// words does not build.
#include <cstdint>
#include <optional>
#include <string>

#include "zvplugin.h"

namespace zvhost {

// net_init, net_archiveClose, net_archiveGetState, net_archiveSetState.
enum class AlwaysZero { zero };
// net_uninit and net_realPtzPresetAndCruise: the vendor library's own truth value.
enum class Truth { accepted, refused };
// net_login, net_realOpen, net_realOpenXlate, net_archiveOpen.
enum class Opened { record, null };
// net_hello, net_realPtzControl, net_rigisterDrawFun.
enum class ZeroOrMinusOne { done, failed };
// net_deviceQuery.
enum class Query { copied, bufferTooSmall, failed };
// The status that net_realOpen writes.
enum class OpenStatus { opened, nothingOpened, refused };
// net_remoteControl.
enum class ImageControl { done, failed, levelOutOfRange };
// net_realCapture: 0, -1 or the vendor library's error code.
enum class Capture { done, unusable, sdkError };
// The playback transport exports.
enum class Transport { unusableHandle, accepted, refused };
// net_archiveGetCurPlayTime: seconds since 1970, 0 on failure.
enum class Position { seconds, unknown };

// Sorting a raw result into its family; nothing for a value the family lacks.
std::optional<AlwaysZero> alwaysZero(int result);
Truth truth(int result);
std::optional<ZeroOrMinusOne> zeroOrMinusOne(int result);
std::optional<Query> query(int result);
std::optional<OpenStatus> openStatus(int status);
std::optional<ImageControl> imageControl(int result);
std::optional<Capture> capture(int result);
std::optional<Transport> transport(int result);
Position position(int result);

// The words for each meaning.
const char* words(AlwaysZero meaning);
const char* words(Truth meaning);
const char* words(Opened meaning);
const char* words(ZeroOrMinusOne meaning);
const char* words(Query meaning);
const char* words(OpenStatus meaning);
const char* words(ImageControl meaning);
const char* words(Capture meaning);
const char* words(Transport meaning);
const char* words(Position meaning);

// Whether a meaning is a success.
bool succeeded(AlwaysZero meaning);
bool succeeded(Truth meaning);
bool succeeded(Opened meaning);
bool succeeded(ZeroOrMinusOne meaning);
bool succeeded(Query meaning);
bool succeeded(OpenStatus meaning);
bool succeeded(ImageControl meaning);
bool succeeded(Capture meaning);
bool succeeded(Transport meaning);
bool succeeded(Position meaning);

}  // namespace zvhost
