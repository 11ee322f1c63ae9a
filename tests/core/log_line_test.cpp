// The field log's settings and the form of its lines.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

#include "core/log/address_text.h"
#include "core/log/line_stamp.h"
#include "core/log/line_text.h"
#include "core/log/log_settings.h"

namespace {

using zv::log::LineText;
using zv::log::LogLevel;
using zv::log::LogSettings;
using zv::log::settingsFrom;

TEST(LogSettingsTest, TextsGiveTheirSettingsAndAnythingBadLeavesLoggingOff) {
    const std::string longest(zv::log::pathCapacity - 3, 'p');  // room for ".1" and the end
    const std::string tooLong(zv::log::pathCapacity - 2, 'p');
    struct Case {
        const char* level;
        const char* file;
        const char* maxKb;
        LogLevel expected;
        const char* path;
        std::uint64_t maxBytes;
    };
    const std::uint64_t tenMiB = 10240 * 1024;
    // clang-format off
    const Case cases[] = {
        {nullptr, nullptr, nullptr, LogLevel::off, "", tenMiB},
        {"off", "zv.log", nullptr, LogLevel::off, "", tenMiB},
        {"error", nullptr, nullptr, LogLevel::error, "", tenMiB},
        {"info", "zv.log", "1", LogLevel::info, "zv.log", 1024},
        {"TRACE", "", "4194304", LogLevel::trace, "", 4194304ull * 1024},
        {"Info", longest.c_str(), nullptr, LogLevel::info, longest.c_str(), tenMiB},
        {"verbose", "zv.log", nullptr, LogLevel::off, "", tenMiB},
        {"", "zv.log", nullptr, LogLevel::off, "", tenMiB},
        {"info ", "zv.log", nullptr, LogLevel::off, "", tenMiB},
        {"infos", "zv.log", nullptr, LogLevel::off, "", tenMiB},
        {"info", "zv.log", "", LogLevel::off, "", tenMiB},
        {"info", "zv.log", "0", LogLevel::off, "", tenMiB},
        {"info", "zv.log", "+1", LogLevel::off, "", tenMiB},
        {"info", "zv.log", "-1", LogLevel::off, "", tenMiB},
        {"info", "zv.log", "1k", LogLevel::off, "", tenMiB},
        {"info", "zv.log", " 1", LogLevel::off, "", tenMiB},
        {"info", "zv.log", "4194305", LogLevel::off, "", tenMiB},
        {"info", "zv.log", "99999999999999999999999", LogLevel::off, "", tenMiB},
        // A path too long to hold keeps the level: the lines go to the debugger output.
        {"info", tooLong.c_str(), nullptr, LogLevel::info, "", tenMiB},
        {"off", tooLong.c_str(), nullptr, LogLevel::off, "", tenMiB},
    };
    // clang-format on
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const LogSettings settings = settingsFrom(c.level, c.file, c.maxKb);
        EXPECT_EQ(settings.level, c.expected) << "case " << i;
        EXPECT_STREQ(settings.filePath, c.path) << "case " << i;
        EXPECT_EQ(settings.maxBytes, c.maxBytes) << "case " << i;
        const bool dropped = c.file == tooLong.c_str() && c.expected != LogLevel::off;
        EXPECT_EQ(settings.tooLongPathSize, dropped ? tooLong.size() : 0u) << "case " << i;
    }
}

std::string finished(LineText& line) {
    line.finish();
    return std::string(line.data(), line.size());
}

TEST(LineTextTest, OutsideBytesAreEscapedAndNumbersWrittenWhole) {
    struct Case {
        std::string written;
        std::string expected;
    };
    auto text = [](const std::string& bytes) {
        LineText line;
        line.text(bytes.data(), bytes.size());
        return finished(line);
    };
    auto quoted = [](const char* bytes) {
        LineText line;
        line.quoted(bytes);
        return finished(line);
    };
    auto number = [](std::int64_t value) {
        LineText line;
        line.number(value);
        return finished(line);
    };
    // clang-format off
    const Case cases[] = {
        {text("plain words, (brackets) = signs 0-9 ~"), "plain words, (brackets) = signs 0-9 ~\n"},
        {text("line\nfeed\rreturn\ttab"), "line\\x0afeed\\x0dreturn\\x09tab\n"},
        {text(std::string("nul\0byte", 8)), "nul\\x00byte\n"},
        {text("\x01\x1b\x1f\x7f"), "\\x01\\x1b\\x1f\\x7f\n"},
        {text("\xcd\xa8\xb5\xc0\x80\xff"), "\\xcd\\xa8\\xb5\\xc0\\x80\\xff\n"},
        {text("back\\slash \"quoted\""), "back\\x5cslash \\x22quoted\\x22\n"},
        {quoted("a\"b\\c"), "\"a\\x22b\\x5cc\"\n"},
        {quoted(nullptr), "null\n"},
        {number(0), "0\n"},
        {number(-1), "-1\n"},
        {number(INT64_MIN), "-9223372036854775808\n"},
        {number(INT64_MAX), "9223372036854775807\n"},
    };
    // clang-format on
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].written, cases[i].expected) << "case " << i;

    LineText line;
    line.unsignedNumber(UINT64_MAX).text(" ").address(nullptr).text(" ");
    line.address(reinterpret_cast<const void*>(std::uintptr_t{0x1234})).text(" ").padded(7, 3);
    EXPECT_EQ(finished(line), "18446744073709551615 null 0x00001234 007\n");

    // A width beyond the 20 digits of the largest number, or below one, gives
    // the plain number; a null text writes nothing, quoted it writes null.
    LineText edges;
    edges.padded(UINT64_MAX, 20).text(" ").padded(12, 21).text(" ").padded(12, 0).text(" ");
    edges.text(nullptr).text(nullptr, 3).quoted(nullptr, 3);
    EXPECT_EQ(finished(edges), "18446744073709551615 12 12 null\n");
}

// However long the outside texts, a line keeps its end: each quoted text
// shows at most quotedCap escaped bytes and then how long it was.
TEST(LineTextTest, AQuotedTextIsCappedWithItsLength) {
    const std::size_t cap = zv::log::quotedCap;
    const std::string gbk(223, '\xcd');
    const std::string plain(cap, 'a');
    struct Case {
        std::string text;
        std::string expected;
    };
    std::string escaped;
    for (std::size_t i = 0; i < cap / 4; ++i) escaped += "\\xcd";
    const Case cases[] = {
        {plain, "\"" + plain + "\""},  // exactly the cap
        {plain + "b", "\"" + plain + "\"[cut, " + std::to_string(cap + 1) + " bytes]"},
        {gbk, "\"" + escaped + "\"[cut, 223 bytes]"},  // no escape split
        {std::string(cap - 2, 'a') + "\xcd",
         "\"" + std::string(cap - 2, 'a') + "\"[cut, " + std::to_string(cap - 1) + " bytes]"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        LineText line;
        line.quoted(cases[i].text.c_str());
        EXPECT_EQ(finished(line), cases[i].expected + "\n") << "case " << i;
    }
    // Two texts of 5000 bytes each and the end of the line still fit.
    const std::string huge(5000, '\x0a');
    LineText line;
    line.text("call(a=").quoted(huge.c_str()).text(", b=").quoted(huge.c_str());
    line.text(") -> 0: refused, error 34");
    const std::string written = finished(line);
    EXPECT_FALSE(line.wasCut());
    EXPECT_NE(written.find("\"[cut, 5000 bytes]) -> 0: refused, error 34\n"), std::string::npos)
        << written;
}

TEST(AddressTextTest, TheLogShowsSchemeHostAndPortOnly) {
    struct Case {
        const char* address;
        const char* expected;
    };
    // clang-format off
    const Case cases[] = {
        {"zv://192.0.2.10:8000", R"("zv://192.0.2.10:8000")"},
        {"zv://192.0.2.10:8000@Pw-2", R"("zv://192.0.2.10:8000@********")"},
        {"zv://192.0.2.10:8000@", R"("zv://192.0.2.10:8000@********")"},
        {"zv://operator:Pw-1@192.0.2.10:8000", R"("zv://********@192.0.2.10:8000")"},
        {"zv://op:Pw-3@192.0.2.10:8000@Pw-4", R"("zv://********@192.0.2.10:8000@********")"},
        // Either side of the at sign may be the secret: neither is shown.
        {"zv://admin:1234@192.0.2.10:8000", R"("zv://********@********")"},
        // No host and port to show where the secret may stand.
        {"zv://user:Pw-5@cam", R"("zv://********@********")"},
        {"cam@Pw-6", R"("********@********")"},
        {"zv:/bad", R"("zv:/bad")"},
        {"http://h:1@Pw-7", R"("http://h:1@********")"},
        {nullptr, "null"},
    };
    // clang-format on
    for (const Case& c : cases) {
        LineText line;
        zv::log::writeDeviceAddress(line, c.address);
        EXPECT_EQ(finished(line), std::string(c.expected) + "\n") << c.address;
    }
    const std::string hosts[][2] = {
        {"192.0.2.10", R"("192.0.2.10")"},
        {"op:Pw-8@192.0.2.10", R"("********@192.0.2.10")"},
    };
    for (const auto& host : hosts) {
        LineText line;
        zv::log::writeDeviceHost(line, host[0].data(), host[0].size());
        EXPECT_EQ(finished(line), host[1] + "\n") << host[0];
    }
}

TEST(LineStampTest, MomentsAreWrittenInUtcOrAsTheirSecondsOutsideYearsZeroTo9999) {
    struct Case {
        std::int64_t seconds;
        const char* expected;
    };
    const Case cases[] = {
        {0, "1970-01-01T00:00:00Z"},        {4294967295, "2106-02-07T06:28:15Z"},
        {253402300800, "253402300800"},      // 10000-01-01: no fifth digit of the year
        {-62167219201, "-62167219201"},      // the year before year 0
        {INT64_MAX, "9223372036854775807"},  // past any runtime's calendar
    };
    for (const Case& c : cases) {
        LineText line;
        zv::log::writeUtc(line, c.seconds);
        EXPECT_EQ(finished(line), std::string(c.expected) + "\n") << c.seconds;
    }
}

TEST(LineTextTest, ALineThatDoesNotFitEndsWithTheMarkAndNoHalfEscape) {
    const std::string mark = std::string(zv::log::cutMark) + "\n";
    LineText longText;
    longText.text(std::string(5000, 'x').c_str());
    const std::string cut = finished(longText);
    EXPECT_TRUE(longText.wasCut());
    EXPECT_LE(cut.size(), zv::log::lineCapacity);
    ASSERT_GT(cut.size(), mark.size());
    EXPECT_EQ(cut.substr(cut.size() - mark.size()), mark);
    EXPECT_EQ(cut.find('\n'), cut.size() - 1);

    // Room for one more byte, not for an escape: the escape is left out whole.
    LineText edge;
    const std::size_t room = cut.size() - mark.size();
    edge.text(std::string(room - 1, 'a').c_str()).text("\n");
    EXPECT_EQ(finished(edge), std::string(room - 1, 'a') + mark);
    // Nothing after the cut, though a shorter piece would still fit.
    LineText after;
    after.text(std::string(room - 3, 'a').c_str()).text("\n").unsignedNumber(7).quoted("b");
    EXPECT_EQ(finished(after), std::string(room - 3, 'a') + mark);

    LineText exact;
    exact.text(std::string(room, 'a').c_str());
    EXPECT_EQ(finished(exact), std::string(room, 'a') + "\n");
    EXPECT_FALSE(exact.wasCut());

    // A finished line takes nothing more, and finishing it again adds no
    // second end: the cut line is full to its capacity.
    for (LineText* line : {&exact, &longText}) {
        const std::string before(line->data(), line->size());
        line->text("b").finish();
        EXPECT_EQ(std::string(line->data(), line->size()), before);
    }
}

}  // namespace
