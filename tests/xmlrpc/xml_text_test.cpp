#include "xmlrpc/xml_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/allocation_hook.h"
#include "xmlrpc/rpc_value.h"

namespace XmlRpc {
namespace {

TEST(XmlTextReserve, ChildrenThatShrinkNeverReserveFarBeyondTheText) {
    // Long texts first, then many short ones: a projection from the first
    // children alone would ask for gigabytes.
    RpcValue array;
    for (std::int32_t i = 0; i < 16; ++i) {
        array.element(i) = RpcValue(std::string(50000, 'x'));
    }
    array.ensureElements(60016);
    for (std::int32_t i = 16; i < 60016; ++i) {
        array.element(i) = RpcValue("");
    }
    allocation_hook::arm();
    const std::string text = array.xmlText();
    allocation_hook::disarm();
    EXPECT_EQ(text.size(), 20u + 16u * 50015u + 60000u * 15u + 23u);
    EXPECT_LT(allocation_hook::largest(), 16 * text.size());
}

CalendarTime makeTime(std::int32_t yearsSince1900, std::int32_t month, std::int32_t day,
                      std::int32_t hours, std::int32_t minutes, std::int32_t seconds) {
    CalendarTime time{};
    time.yearsSince1900 = yearsSince1900;
    time.month = month;
    time.dayOfMonth = day;
    time.hours = hours;
    time.minutes = minutes;
    time.seconds = seconds;
    return time;
}

std::string repeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += piece;
    }
    return out;
}

struct WriterCase {
    const char* name;
    RpcValue value;
    std::string expected;
};

std::vector<WriterCase> writerCases() {
    std::vector<WriterCase> cases;
    cases.push_back({"empty value", RpcValue(), ""});
    cases.push_back({"true", RpcValue::boolean(true), "<value><boolean>1</boolean></value>"});
    cases.push_back({"false", RpcValue::boolean(false), "<value><boolean>0</boolean></value>"});
    cases.push_back({"int zero", RpcValue(0), "<value><int>0</int></value>"});
    cases.push_back({"int minimum", RpcValue(std::numeric_limits<std::int32_t>::min()),
                     "<value><int>-2147483648</int></value>"});
    cases.push_back({"int maximum", RpcValue(std::numeric_limits<std::int32_t>::max()),
                     "<value><int>2147483647</int></value>"});
    cases.push_back({"long minimum", RpcValue::int64(std::numeric_limits<std::int64_t>::min()),
                     "<value><long>-9223372036854775808</long></value>"});
    cases.push_back({"long maximum", RpcValue::int64(std::numeric_limits<std::int64_t>::max()),
                     "<value><long>9223372036854775807</long></value>"});
    cases.push_back(
        {"double half", RpcValue::float64(0.5), "<value><double>0.500000</double></value>"});
    cases.push_back(
        {"double negative", RpcValue::float64(-2.25), "<value><double>-2.250000</double></value>"});
    cases.push_back({"empty text", RpcValue(""), "<value></value>"});
    cases.push_back(
        {"special characters", RpcValue("<>&'\""), "<value>&lt;&gt;&amp;&apos;&quot;</value>"});
    cases.push_back({"special characters in a text past the inline size",
                     RpcValue("fifteen bytes: <>&'\""),
                     "<value>fifteen bytes: &lt;&gt;&amp;&apos;&quot;</value>"});
    cases.push_back({"plain bytes", RpcValue(std::string("\x01\t\n\x7f\x80\xCD\xA8\xFF", 8)),
                     std::string("<value>\x01\t\n\x7f\x80\xCD\xA8\xFF</value>")});
    cases.push_back({"date-time", RpcValue::dateTime(makeTime(114, 0, 14, 9, 5, 3)),
                     "<value><dateTime.iso8601>20140114T09:05:03</dateTime.iso8601></value>"});
    cases.push_back({"date-time padding", RpcValue::dateTime(makeTime(-1895, 11, 1, 0, 0, 0)),
                     "<value><dateTime.iso8601>00051201T00:00:00</dateTime.iso8601></value>"});
    // +1900 and +1 are computed without overflow.
    cases.push_back(
        {"date-time extreme",
         RpcValue::dateTime(makeTime(std::numeric_limits<std::int32_t>::max(),
                                     std::numeric_limits<std::int32_t>::max(), 1, 0, 0, 0)),
         "<value><dateTime.iso8601>2147485547214748364801T00:00:00</dateTime.iso8601></value>"});
    cases.push_back(
        {"empty base64", RpcValue::base64(nullptr, 0), "<value><base64></base64></value>"});
    cases.push_back(
        {"base64", RpcValue::base64("foobar", 6), "<value><base64>Zm9vYmFy</base64></value>"});

    RpcValue emptyArray;
    emptyArray.ensureElements(0);
    cases.push_back({"empty array", emptyArray, "<value><array><data></data></array></value>"});
    RpcValue emptyStruct("");
    emptyStruct.member("x");
    emptyStruct.reset();
    emptyStruct.member("y");
    cases.push_back({"struct with empty member", emptyStruct,
                     "<value><struct><member><name>y</name></member></struct></value>"});

    RpcValue gappedArray;
    gappedArray.element(0) = 1;
    gappedArray.element(2) = "x";
    cases.push_back(
        {"array with empty element", gappedArray,
         "<value><array><data><value><int>1</int></value><value>x</value></data></array></value>"});

    RpcValue escapedNames;
    escapedNames.member("a<") = 1;
    escapedNames.member("a0") = 2;
    // Ordered by the unescaped names: '0' sorts before '<', '&' would not.
    cases.push_back(
        {"escaped member names", escapedNames,
         "<value><struct><member><name>a0</name><value><int>2</int></value></member>"
         "<member><name>a&lt;</name><value><int>1</int></value></member></struct></value>"});

    RpcValue worked;
    worked.member("name") = "A&B";
    worked.member("count") = 2;
    cases.push_back(
        {"worked example", worked,
         "<value><struct><member><name>count</name><value><int>2</int></value></member><member>"
         "<name>name</name><value>A&amp;B</value></member></struct></value>"});

    RpcValue nested;
    nested.member("list").element(1).member("k") = RpcValue::int64(-1);
    nested.member("list").element(0) = RpcValue::boolean(true);
    cases.push_back({"nested", nested,
                     "<value><struct><member><name>list</name><value><array><data>"
                     "<value><boolean>1</boolean></value>"
                     "<value><struct><member><name>k</name><value><long>-1</long></value></"
                     "member></struct></value>"
                     "</data></array></value></member></struct></value>"});
    return cases;
}

TEST(XmlTextTest, WritesEveryKind) {
    const std::vector<WriterCase> cases = writerCases();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "case " << i << ": " << cases[i].name);
        EXPECT_EQ(cases[i].value.xmlText(), cases[i].expected);
    }
}

TEST(XmlTextTest, CountingAndWritingAgreeAndAllocateNothing) {
    std::vector<WriterCase> cases = writerCases();
    char full[512];
    const int printed = std::snprintf(full, sizeof full, "%f", -1e300);
    ASSERT_GT(printed, 255);
    cases.push_back({"long double", RpcValue::float64(-1e300),
                     "<value><double>" + std::string(full, 255) + "</double></value>"});
    RpcValue all;
    for (std::size_t i = 0; i < cases.size(); ++i)
        all.element(static_cast<std::int32_t>(i)) = cases[i].value;
    std::string allText = "<value><array><data>";
    for (const WriterCase& c : cases) allText += c.expected;
    cases.push_back({"all of them", all, allText + "</data></array></value>"});

    constexpr char untouched = '\x5A';
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "case " << i << ": " << cases[i].name);
        const RpcValue& value = cases[i].value;
        const std::string& expected = cases[i].expected;
        std::vector<char> room(expected.size() + 8, untouched);
        allocation_hook::arm(1);  // any allocation would fail
        const std::size_t length = value.xmlTextLength();
        char* end = value.writeXmlText(room.data());
        EXPECT_EQ(allocation_hook::disarm(), 0);
        EXPECT_FALSE(allocation_hook::injected());
        ASSERT_EQ(length, expected.size());
        EXPECT_EQ(end, room.data() + length);
        EXPECT_EQ(std::string(room.data(), length), expected);
        EXPECT_EQ(std::string(room.data() + length, 8), std::string(8, untouched));
        // The text itself is the one allocation of xmlText().
        allocation_hook::arm();
        EXPECT_EQ(value.xmlText(), expected);
        EXPECT_LE(allocation_hook::disarm(), 1);
    }
}

TEST(XmlTextTest, LongDoubleTextIsCutTo255Characters) {
    char full[512];
    const int printed = std::snprintf(full, sizeof full, "%f", 1e300);
    ASSERT_GT(printed, 255);
    EXPECT_EQ(std::string(full, 8), "10000000");
    const std::string expected = "<value><double>" + std::string(full, 255) + "</double></value>";
    EXPECT_EQ(RpcValue::float64(1e300).xmlText(), expected);
}

TEST(XmlTextTest, TextPastTheLargestSizeCountsAsTheLargest) {
    // Where a size has 32 bits, a tree of some 700 MB can have a text of more
    // than 4 GiB: each quotation mark becomes six bytes. Its count must be
    // the largest size, never a wrapped, short one.
    if (sizeof(std::size_t) > 4) GTEST_SKIP() << "sizes of 64 bits do not saturate";
    constexpr std::size_t pieceBytes = std::size_t{90} << 20;
    constexpr std::int32_t pieces = 8;
    RpcValue array;
    array.ensureElements(pieces);
    {
        const std::string quotes(pieceBytes, '"');
        for (std::int32_t i = 0; i < pieces; ++i) array.element(i) = quotes;
    }
    EXPECT_EQ(array.xmlTextLength(), std::numeric_limits<std::size_t>::max());
    EXPECT_THROW(array.xmlText(), std::length_error);
}

TEST(XmlTextTest, DoubleFormatIsFixedPoint) { EXPECT_STREQ(doubleTextFormat, "%f"); }

TEST(XmlTextTest, WritingLeavesValueUnchanged) {
    RpcValue value;
    value.member("a").element(1) = "x";
    const std::string first = value.xmlText();
    EXPECT_EQ(value.xmlText(), first);
    EXPECT_EQ(value.length(), 1);
    EXPECT_EQ(value.member("a").length(), 2);
}

TEST(XmlTextTest, ContainersOfUnevenChildren) {
    // A large first child followed by many small ones, and the reverse.
    const std::string bigText(100000, 'x');
    const std::string bigValue = "<value>" + bigText + "</value>";
    RpcValue bigFirst;
    RpcValue bigLast;
    std::string arrayExpected = "<value><array><data>" + bigValue;
    std::string structExpected = "<value><struct>";
    bigFirst.element(0) = bigText;
    for (int i = 0; i < 3000; ++i) {
        const std::string name = "m" + std::to_string(100000 + i);
        const std::string small = "<value><int>" + std::to_string(i) + "</int></value>";
        bigFirst.element(i + 1) = i;
        bigLast.member(name) = i;
        arrayExpected += small;
        structExpected += "<member><name>" + name + "</name>" + small + "</member>";
    }
    bigLast.member("zz") = bigText;
    arrayExpected += "</data></array></value>";
    structExpected += "<member><name>zz</name>" + bigValue + "</member></struct></value>";
    EXPECT_EQ(bigFirst.xmlText(), arrayExpected);
    EXPECT_EQ(bigLast.xmlText(), structExpected);
}

TEST(XmlTextTest, LargeChildInsideSmallContainer) {
    // A big array as a struct member and as the first of several elements.
    RpcValue big;
    std::string bigExpected = "<value><array><data>";
    for (int i = 0; i < 20000; ++i) {
        big.element(i) = i;
        bigExpected += "<value><int>" + std::to_string(i) + "</int></value>";
    }
    bigExpected += "</data></array></value>";

    RpcValue root;
    root.member("a") = 1;
    root.member("b") = big;
    root.member("c") = "tail";
    EXPECT_EQ(root.xmlText(),
              "<value><struct><member><name>a</name><value><int>1</int></value></member>"
              "<member><name>b</name>" +
                  bigExpected +
                  "</member>"
                  "<member><name>c</name><value>tail</value></member></struct></value>");

    RpcValue list;
    list.element(0) = big;
    list.element(1) = big;
    list.element(2) = 7;
    EXPECT_EQ(list.xmlText(), "<value><array><data>" + bigExpected + bigExpected +
                                  "<value><int>7</int></value></data></array></value>");
}

TEST(EscapeXmlTest, EscapesOnlyTheFiveCharacters) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {"plain text", "plain text"},
        {"<", "&lt;"},
        {">", "&gt;"},
        {"&", "&amp;"},
        {"'", "&apos;"},
        {"\"", "&quot;"},
        {"ab<c&d", "ab&lt;c&amp;d"},
        {"x&&y\"", "x&amp;&amp;y&quot;"},
        {std::string("\0<\0", 3), std::string("\0&lt;\0", 6)},
        {"&amp;", "&amp;amp;"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "case " << i);
        EXPECT_EQ(escapeXml(cases[i].first), cases[i].second);
    }
}

TEST(EncodeBase64Test, GroupsPaddingAndLines) {
    const std::string line = repeat("Zm9vYmFy", 9);  // 54 bytes of "foobar"
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {std::string("\x00\x10\x83", 3), "ABCD"},
        {"\xFF\xFF\xFF", "////"},
        {"\xFB\xEF\xBE", "++++"},
        {repeat("foobar", 9), line + "\n"},
        {repeat("foobar", 9) + "f", line + "\nZg=="},
        {repeat("foobar", 9) + "fo", line + "\nZm8="},
        {repeat("foobar", 9) + "foo", line + "\nZm9v"},
        {repeat("foobar", 18), line + "\n" + line + "\n"},
        {repeat("foobar", 18) + "f", line + "\n" + line + "\nZg=="},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(testing::Message()
                     << "case " << i << ", " << cases[i].first.size() << " bytes");
        const std::string& bytes = cases[i].first;
        std::string out = "kept";
        encodeBase64(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), out);
        EXPECT_EQ(out, "kept" + cases[i].second);
        EXPECT_EQ(RpcValue::base64(bytes.data(), bytes.size()).xmlText(),
                  "<value><base64>" + cases[i].second + "</base64></value>");
    }
}

TEST(EncodeBase64Test, EveryByteValue) {
    std::vector<unsigned char> bytes;
    for (int i = 0; i < 256; ++i) {
        bytes.push_back(static_cast<unsigned char>(i));
    }
    std::string out;
    encodeBase64(bytes.data(), bytes.size(), out);
    // 85 full groups (4 full lines and 13 groups) and one of a single byte.
    ASSERT_EQ(out.size(), 85u * 4 + 4 + 4);
    for (std::size_t lineStart = 0; lineStart < 4 * 73; lineStart += 73) {
        EXPECT_EQ(out[lineStart + 72], '\n') << lineStart;
    }
    EXPECT_EQ(out.substr(0, 8), "AAECAwQF");
    EXPECT_EQ(out.substr(out.size() - 8), "/P3+/w==");
}

}  // namespace
}  // namespace XmlRpc
