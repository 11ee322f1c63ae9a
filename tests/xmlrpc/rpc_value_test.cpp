#include "xmlrpc/rpc_value.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <functional>
#include <limits>
#include <new>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "tests/support/allocation_hook.h"
#include "xmlrpc/xml_text.h"

namespace XmlRpc {
namespace {

static_assert(!std::is_base_of_v<std::exception, XmlRpcException>,
              "a handler for std::exception must not catch XmlRpcException");

// Runs the action and returns the XmlRpcException it throws.
XmlRpcException thrownBy(const std::function<void()>& action) {
    try {
        action();
    } catch (const XmlRpcException& error) {
        return error;
    }
    ADD_FAILURE() << "no XmlRpcException thrown";
    return XmlRpcException("", 0);
}

const std::string arrayMessage = "type error: expected an array";
const std::string sizeMessage = "can not get size of TypeInvalid";

CalendarTime sampleTime() {
    CalendarTime time{};
    time.seconds = 3;
    time.minutes = 5;
    time.hours = 9;
    time.dayOfMonth = 14;
    time.month = 0;
    time.yearsSince1900 = 114;
    return time;
}

RpcValue sampleArray(int count) {
    RpcValue array;
    for (int i = 0; i < count; ++i) {
        array.element(i) = i;
    }
    return array;
}

// One value of every non-empty kind except the containers, by name.
std::vector<std::pair<const char*, RpcValue>> scalarKinds() {
    const unsigned char bytes[] = {1, 2, 3};
    std::vector<std::pair<const char*, RpcValue>> kinds;
    kinds.emplace_back("Boolean", RpcValue::boolean(true));
    kinds.emplace_back("Int", RpcValue(7));
    kinds.emplace_back("Long", RpcValue::int64(7));
    kinds.emplace_back("Double", RpcValue::float64(0.5));
    kinds.emplace_back("String", RpcValue("text"));
    kinds.emplace_back("DateTime", RpcValue::dateTime(sampleTime()));
    kinds.emplace_back("Base64", RpcValue::base64(bytes, sizeof bytes));
    return kinds;
}

TEST(RpcValueTest, ConstructionSetsKind) {
    EXPECT_EQ(RpcValue().type(), RpcValue::TypeInvalid);
    EXPECT_EQ(RpcValue(5).type(), RpcValue::TypeInt);
    EXPECT_EQ(RpcValue("x").type(), RpcValue::TypeString);
    EXPECT_EQ(RpcValue(std::string("a\0b", 3)).length(), 3);
    // A null text pointer is taken as an empty text rather than read.
    const char* none = nullptr;
    RpcValue fromNull(none);
    EXPECT_EQ(fromNull.type(), RpcValue::TypeString);
    EXPECT_EQ(fromNull.length(), 0);
    EXPECT_EQ(RpcValue::boolean(false).type(), RpcValue::TypeBoolean);
    EXPECT_EQ(RpcValue::int64(1).type(), RpcValue::TypeLong);
    EXPECT_EQ(RpcValue::float64(1.0).type(), RpcValue::TypeDouble);
    EXPECT_EQ(RpcValue::dateTime(sampleTime()).type(), RpcValue::TypeDateTime);
    EXPECT_EQ(RpcValue::base64(nullptr, 0).type(), RpcValue::TypeBase64);
    static_assert(!std::is_constructible_v<RpcValue, bool>, "bool must not become an Int");
    static_assert(!std::is_constructible_v<RpcValue, double>, "double must not become an Int");
    static_assert(std::is_constructible_v<RpcValue, std::uint32_t>,
                  "an unsigned 32-bit value is an Int");
}

TEST(RpcValueTest, MemberOnEmptyValueMakesStructWithOneEmptyMember) {
    RpcValue value;
    RpcValue& first = value.member("x");
    EXPECT_EQ(value.type(), RpcValue::TypeStruct);
    EXPECT_EQ(first.type(), RpcValue::TypeInvalid);
    EXPECT_EQ(&value.member("x"), &first);
    EXPECT_EQ(value.length(), 1);
}

TEST(RpcValueTest, MemberReferenceSurvivesFurtherInsertions) {
    RpcValue value;
    RpcValue& kept = value.member("m");
    kept = 1;
    for (int i = 0; i < 100; ++i) {
        value.member("n" + std::to_string(i)) = i;
    }
    EXPECT_EQ(&value.member("m"), &kept);
    EXPECT_EQ(kept.xmlText(), "<value><int>1</int></value>");
}

TEST(RpcValueTest, TextsOnEitherSideOfTheInlineSize) {
    // Up to 14 bytes a text is held in the value, past that on the heap.
    for (const std::size_t size : {0u, 1u, 3u, 4u, 7u, 8u, 13u, 14u, 15u, 300u}) {
        SCOPED_TRACE(size);
        std::string bytes;
        for (std::size_t i = 0; i < size; ++i)
            bytes += static_cast<char>(i % 3 == 0 ? '\0' : 'a' + i % 26);
        allocation_hook::arm();
        RpcValue text{std::string_view(bytes)};
        EXPECT_EQ(allocation_hook::disarm(), size <= 14 ? 0 : 1);
        const std::string expected = "<value>" + bytes + "</value>";
        EXPECT_EQ(text.length(), static_cast<std::int32_t>(size));
        EXPECT_EQ(text.xmlText(), expected);
        RpcValue copied(text);
        RpcValue assigned(5);
        assigned = text;
        RpcValue moved(std::move(copied));
        EXPECT_EQ(copied.type(), RpcValue::TypeInvalid);
        EXPECT_EQ(assigned.xmlText(), expected);
        EXPECT_EQ(moved.xmlText(), expected);
        EXPECT_EQ(text.xmlText(), expected);
        if (size == 0) {
            moved.member("m");
            EXPECT_EQ(moved.type(), RpcValue::TypeStruct);
        } else {
            EXPECT_THROW(moved.member("m"), XmlRpcException);
            EXPECT_EQ(moved.xmlText(), expected);
        }
    }
}

TEST(RpcValueTest, ManyMembersKeepOrderAndPlaces) {
    // Past the first block's ten slots, with names long and short, empty,
    // holding NUL bytes or escaped characters, inserted out of order.
    std::vector<std::string> names = {
        "",          std::string("a\0b", 3), std::string(1, '\0'), "a&b", "<", "abcdefgh",
        "abcdefghi", std::string(300, 'z')};
    for (int i = 0; i < 200; ++i)
        names.push_back(std::string(static_cast<std::size_t>(i % 13), 'n') +
                        std::to_string((i * 7919) % 1000));
    RpcValue value;
    std::vector<std::pair<std::string, RpcValue*>> places;
    for (std::size_t i = 0; i < names.size(); ++i) {
        RpcValue& member = value.member(names[i]);
        if (member.type() == RpcValue::TypeInvalid) {
            // Texts held on the heap among them, in the first slots too,
            // which the struct must free with the rest.
            if (i % 2 == 0)
                member = static_cast<std::int32_t>(i);
            else
                member = "a text too long for the value " + std::to_string(i);
            places.emplace_back(names[i], &member);
        }
    }
    EXPECT_EQ(value.length(), static_cast<std::int32_t>(places.size()));
    for (const auto& [name, place] : places) EXPECT_EQ(&value.member(name), place) << name;
    EXPECT_EQ(value.length(), static_cast<std::int32_t>(places.size()));

    std::sort(places.begin(), places.end(), [](const auto& left, const auto& right) {
        return MemberNameOrder()(left.first, right.first);
    });
    std::string expected = "<value><struct>";
    for (const auto& [name, place] : places)
        expected += "<member><name>" + escapeXml(name) + "</name>" + place->xmlText() + "</member>";
    expected += "</struct></value>";
    EXPECT_EQ(value.xmlText(), expected);
    const RpcValue copy(value);
    EXPECT_EQ(copy.xmlText(), expected);
}

TEST(RpcValueTest, FewMembersInAnyOrderAreFoundAgain) {
    // Names given in order go at the end, others are searched for; names
    // that differ only by a trailing NUL byte have the same key. Within the
    // first block, and again in a struct already past it, whose index is
    // searched by halves.
    const std::string a = "a";
    const std::string aNul("a\0", 2);
    const std::string ab = "ab";
    const std::string empty;
    const std::vector<std::vector<std::string>> orders = {
        {empty, a, aNul, ab}, {ab, aNul, a, empty}, {a, ab, empty, aNul}, {aNul, empty, ab, a}};
    for (const int earlier : {0, 11}) {
        for (const auto& order : orders) {
            SCOPED_TRACE(testing::Message() << earlier << " members first");
            RpcValue value;
            std::string after;  // the earlier members sort after the four
            for (int i = 0; i < earlier; ++i) {
                const std::string name = "z" + std::to_string(10 + i);
                value.member(name) = i;
                after += "<member><name>" + name + "</name><value><int>" + std::to_string(i) +
                         "</int></value></member>";
            }
            std::vector<RpcValue*> places;
            for (std::size_t i = 0; i < order.size(); ++i) {
                places.push_back(&value.member(order[i]));
                *places.back() = static_cast<std::int32_t>(i);
                // The member just made, and every earlier one, is found again.
                for (std::size_t j = 0; j <= i; ++j) EXPECT_EQ(&value.member(order[j]), places[j]);
            }
            EXPECT_EQ(value.length(), earlier + 4);
            std::string expected = "<value><struct>";
            for (const std::string& name : {empty, a, aNul, ab}) {
                const std::size_t i = std::find(order.begin(), order.end(), name) - order.begin();
                expected += "<member><name>" + name + "</name><value><int>" + std::to_string(i) +
                            "</int></value></member>";
            }
            EXPECT_EQ(value.xmlText(), expected + after + "</struct></value>");
        }
    }
}

TEST(RpcValueTest, RowOfTenMembersIsOneAllocation) {
    RpcValue row;
    allocation_hook::arm();
    for (const char* name :
         {"id", "name", "lable", "code", "enabled", "dockId", "channel", "dome", "protocol", "ip"})
        row.member(name) = RpcValue("fourteen bytes");
    EXPECT_EQ(allocation_hook::disarm(), 1);
}

// Sets member `name` to 1 with each allocation failing in turn until none
// does; after each failure the struct must be as it was. Gives the number of
// the first allocation let through, or 0 once the struct was left changed.
long addMemberFailingEachAllocation(RpcValue& value, const std::string& name) {
    const std::int32_t members = value.length();
    const std::string before = value.xmlText();
    for (long failAt = 1;; ++failAt) {
        allocation_hook::arm(failAt, allocation_hook::After::fail);
        try {
            value.member(name) = 1;
            allocation_hook::disarm();
            return failAt;
        } catch (const std::bad_alloc&) {
            allocation_hook::disarm();
            EXPECT_EQ(value.length(), members);
            EXPECT_EQ(value.xmlText(), before);
            if (value.length() != members || value.xmlText() != before) return 0;
        }
    }
}

TEST(RpcValueTest, MemberOutOfMemoryLeavesTheStructAsItWas) {
    RpcValue value;
    for (int i = 0; i < 10; ++i) value.member("m" + std::to_string(i)) = i;
    RpcValue few;
    for (int i = 0; i < 3; ++i) few.member("m" + std::to_string(i)) = i;
    // The eleventh member needs an index and a slot past the first block,
    // the twelfth room for its long name too (longer than a block). A name
    // of more than 8 bytes takes a struct of few members past its first
    // block as well.
    const std::pair<RpcValue*, std::string> cases[] = {
        {&value, "m10"}, {&value, std::string(4096, 'x')}, {&few, "ninebytes"}};
    for (const auto& [target, name] : cases) {
        SCOPED_TRACE(name.size());
        RpcValue& value = *target;
        const std::int32_t members = value.length();
        EXPECT_GT(addMemberFailingEachAllocation(value, name), 1);
        EXPECT_EQ(value.length(), members + 1);
    }
}

// Past the first block a member's long name and then its slot are carved
// from the storage, so at some sizes the name still fits the block and the
// slot does not, or a short name's slot does not. For each name length up
// to 1 KiB (past two blocks), after 11 to 13 members, each allocation fails
// in turn: the struct stays as it was and takes the member once none fails.
TEST(RpcValueTest, MemberOutOfMemoryLeavesTheStructAsItWasAtEveryNameLength) {
    for (int before = 11; before <= 13; ++before) {
        for (std::size_t length = 1; length <= 1024; ++length) {
            SCOPED_TRACE(std::to_string(before) + " members, a name of " + std::to_string(length));
            RpcValue value;
            for (int i = 0; i < before; ++i) value.member("m" + std::to_string(i)) = i;
            const std::string name(length, 'x');
            ASSERT_GT(addMemberFailingEachAllocation(value, name), 0);
            ASSERT_EQ(value.length(), before + 1);
            EXPECT_EQ(value.member(name).xmlText(), RpcValue(1).xmlText());
        }
    }
}

TEST(RpcValueTest, MemberOnEmptyTextMakesStruct) {
    RpcValue value("");
    value.member("x") = 1;
    EXPECT_EQ(value.type(), RpcValue::TypeStruct);
    EXPECT_EQ(value.length(), 1);
}

TEST(RpcValueTest, MemberOnNonStructThrowsNamingTheMember) {
    auto kinds = scalarKinds();
    kinds.emplace_back("Array", sampleArray(2));
    for (auto& kind : kinds) {
        SCOPED_TRACE(kind.first);
        RpcValue& value = kind.second;
        const std::string before = value.xmlText();
        const RpcValue::Type kindBefore = value.type();
        const XmlRpcException error = thrownBy([&] { value.member("na\"me"); });
        EXPECT_EQ(error.message, "type error: expected a struct, [\"na\"me\"]");
        EXPECT_EQ(error.code, -1);
        EXPECT_EQ(value.type(), kindBefore);
        EXPECT_EQ(value.xmlText(), before);
    }
}

TEST(RpcValueTest, MembersAreOrderedByUnsignedBytes) {
    RpcValue value;
    for (const char* name : {"b", "\xC3", "a", "B", "ab", "z"}) {
        value.member(name) = 1;
    }
    const std::string one = "<value><int>1</int></value>";
    std::string expected = "<value><struct>";
    for (const char* name : {"B", "a", "ab", "b", "z", "\xC3"}) {
        expected += std::string("<member><name>") + name + "</name>" + one + "</member>";
    }
    expected += "</struct></value>";
    EXPECT_EQ(value.xmlText(), expected);
}

TEST(MemberNameOrderTest, ComparesBytesUnsignedWithPrefixFirst) {
    const MemberNameOrder less;
    EXPECT_TRUE(less("B", "a"));
    EXPECT_TRUE(less("a", "ab"));
    EXPECT_TRUE(less("ab", "b"));
    EXPECT_TRUE(less("", "a"));
    EXPECT_TRUE(less("z", "\x80"));
    EXPECT_FALSE(less("a", "a"));
    EXPECT_FALSE(less("", ""));
    EXPECT_FALSE(less("ab", "a"));
}

TEST(RpcValueTest, ElementGrowsButNeverShrinks) {
    RpcValue value;
    value.element(4);
    EXPECT_EQ(value.type(), RpcValue::TypeArray);
    EXPECT_EQ(value.length(), 5);
    value.element(0) = 10;
    value.element(2);
    EXPECT_EQ(value.length(), 5);
    value.ensureElements(3);
    EXPECT_EQ(value.length(), 5);
    value.ensureElements(7);
    EXPECT_EQ(value.length(), 7);
    EXPECT_EQ(value.element(0).xmlText(), "<value><int>10</int></value>");
    EXPECT_EQ(value.element(5).type(), RpcValue::TypeInvalid);
    EXPECT_EQ(value.element(6).type(), RpcValue::TypeInvalid);
}

TEST(RpcValueTest, EnsureElementsZeroMakesEmptyArray) {
    RpcValue value;
    value.ensureElements(0);
    EXPECT_EQ(value.type(), RpcValue::TypeArray);
    EXPECT_EQ(value.length(), 0);
}

TEST(RpcValueTest, ElementOnNonArrayThrows) {
    auto kinds = scalarKinds();
    RpcValue structValue;
    structValue.member("m") = 1;
    kinds.emplace_back("Struct", structValue);
    kinds.emplace_back("empty String", RpcValue(""));
    for (auto& kind : kinds) {
        SCOPED_TRACE(kind.first);
        RpcValue& value = kind.second;
        const std::string before = value.xmlText();
        const RpcValue::Type kindBefore = value.type();
        for (const XmlRpcException& error :
             {thrownBy([&] { value.element(0); }), thrownBy([&] { value.ensureElements(1); })}) {
            EXPECT_EQ(error.message, arrayMessage);
            EXPECT_EQ(error.code, -1);
        }
        EXPECT_EQ(value.type(), kindBefore);
        EXPECT_EQ(value.xmlText(), before);
    }
}

TEST(RpcValueTest, NegativeOrOverlongIndexThrowsAndLeavesValue) {
    const std::int32_t maximum = std::numeric_limits<std::int32_t>::max();
    const std::int32_t minimum = std::numeric_limits<std::int32_t>::min();
    RpcValue empty;
    RpcValue array = sampleArray(3);
    for (RpcValue* value : {&empty, &array}) {
        const std::string before = value->xmlText();
        const RpcValue::Type kindBefore = value->type();
        const std::vector<std::pair<const char*, std::function<void()>>> calls = {
            {"element(-1)", [&] { value->element(-1); }},
            {"element(min)", [&] { value->element(minimum); }},
            {"element(max)", [&] { value->element(maximum); }},
            {"ensureElements(-1)", [&] { value->ensureElements(-1); }},
            {"ensureElements(min)", [&] { value->ensureElements(minimum); }},
        };
        for (const auto& [callName, call] : calls) {
            SCOPED_TRACE(callName);
            const XmlRpcException error = thrownBy(call);
            EXPECT_EQ(error.message, arrayMessage);
            EXPECT_EQ(error.code, -1);
            EXPECT_EQ(value->type(), kindBefore);
            EXPECT_EQ(value->xmlText(), before);
        }
    }
}

TEST(RpcValueTest, LengthOfSizedKinds) {
    const unsigned char bytes[4] = {};
    RpcValue structValue;
    structValue.member("a");
    structValue.member("b");
    EXPECT_EQ(RpcValue("12345").length(), 5);
    EXPECT_EQ(RpcValue::base64(bytes, sizeof bytes).length(), 4);
    EXPECT_EQ(sampleArray(3).length(), 3);
    EXPECT_EQ(structValue.length(), 2);
}

TEST(RpcValueTest, LengthOfUnsizedKindsThrows) {
    std::vector<std::pair<const char*, RpcValue>> kinds;
    kinds.emplace_back("Invalid", RpcValue());
    for (auto& kind : scalarKinds()) {
        const std::string name = kind.first;
        if (name != "String" && name != "Base64") {
            kinds.push_back(std::move(kind));
        }
    }
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.first);
        const RpcValue& value = kind.second;
        const XmlRpcException error = thrownBy([&] { (void)value.length(); });
        EXPECT_EQ(error.message, sizeMessage);
        EXPECT_EQ(error.code, -1);
    }
}

TEST(RpcValueTest, ResetReleasesAndEmpties) {
    RpcValue value;
    value.member("a").element(3) = "text";
    value.reset();
    EXPECT_EQ(value.type(), RpcValue::TypeInvalid);
    EXPECT_EQ(value.xmlText(), "");
}

TEST(RpcValueTest, CopyOfEveryKindWritesTheSame) {
    auto kinds = scalarKinds();
    kinds.emplace_back("Invalid", RpcValue());
    kinds.emplace_back("Array", sampleArray(3));
    RpcValue structValue;
    structValue.member("x").member("y") = "deep";
    kinds.emplace_back("Struct", structValue);
    for (const auto& [kindName, value] : kinds) {
        SCOPED_TRACE(kindName);
        const RpcValue constructed(value);
        RpcValue assigned("old");
        assigned = value;
        EXPECT_EQ(constructed.type(), value.type());
        EXPECT_EQ(constructed.xmlText(), value.xmlText());
        EXPECT_EQ(assigned.type(), value.type());
        EXPECT_EQ(assigned.xmlText(), value.xmlText());
    }
}

TEST(RpcValueTest, CopiesAreIndependentBothWays) {
    RpcValue source;
    source.member("list").element(1).member("name") = "one";
    source.member("n") = 1;
    const std::string sourceText = source.xmlText();

    RpcValue copy(source);
    copy.member("extra") = 2;
    copy.member("list").element(1).member("name") = "changed";
    copy.member("list").element(5);
    EXPECT_EQ(source.xmlText(), sourceText);

    const std::string copyText = copy.xmlText();
    source.member("another") = 3;
    source.member("list").element(0) = "filled";
    EXPECT_EQ(copy.xmlText(), copyText);
    EXPECT_NE(copy.xmlText(), source.xmlText());
}

TEST(RpcValueTest, SelfAssignmentLeavesValue) {
    RpcValue value;
    value.member("a").element(2) = "x";
    const std::string before = value.xmlText();
    RpcValue& alias = value;
    value = alias;
    EXPECT_EQ(value.xmlText(), before);
    value = std::move(alias);
    EXPECT_EQ(value.xmlText(), before);
}

TEST(RpcValueTest, AssigningFromOwnDescendantKeepsTheDescendant) {
    RpcValue value;
    value.member("inner").member("leaf") = "kept";
    value.member("other") = 1;
    value = value.member("inner");
    EXPECT_EQ(
        value.xmlText(),
        "<value><struct><member><name>leaf</name><value>kept</value></member></struct></value>");

    RpcValue moved;
    moved.element(0).element(0) = 5;
    moved = std::move(moved.element(0));
    EXPECT_EQ(moved.xmlText(),
              "<value><array><data><value><int>5</int></value></data></array></value>");
}

TEST(RpcValueTest, AssigningIntOverStructReleasesIt) {
    RpcValue root;
    root.member("m").member("a").element(3).member("b") = "deep";
    root.member("m") = 4;
    EXPECT_EQ(root.member("m").type(), RpcValue::TypeInt);
    EXPECT_EQ(root.xmlText(),
              "<value><struct><member><name>m</name><value><int>4</int></value></member>"
              "</struct></value>");
    // Leaks of the released struct are reported by the leak checker.
}

TEST(RpcValueTest, SetInPlaceIsAssignmentOverEveryKind) {
    // setInt and setText over values that own nothing, a text in place, a
    // text and a struct on the heap; a long text that cannot be had leaves
    // the value as it was.
    const auto befores = [] {
        std::vector<RpcValue> values;
        values.emplace_back();
        values.emplace_back(7);
        values.push_back(RpcValue::float64(0.5));
        values.emplace_back("short & sweet");
        values.emplace_back(std::string(40, 'h'));
        values.emplace_back().member("m").element(1) = std::string(30, 's');
        return values;
    };
    const std::string longText(30, 't');
    for (std::size_t i = 0; i < befores().size(); ++i) {
        SCOPED_TRACE(i);
        std::vector<RpcValue> set = befores();
        std::vector<RpcValue> assigned = befores();
        set[i].setInt(-12);
        assigned[i] = RpcValue(-12);
        EXPECT_EQ(set[i].xmlText(), assigned[i].xmlText());
        for (const std::string_view text :
             {std::string_view(), std::string_view("a<b"), std::string_view(longText)}) {
            set = befores();
            assigned = befores();
            set[i].setText(text);
            assigned[i] = RpcValue(text);
            EXPECT_EQ(set[i].xmlText(), assigned[i].xmlText());
        }
        set = befores();
        const std::string before = set[i].xmlText();
        allocation_hook::arm(1, allocation_hook::After::fail);
        EXPECT_THROW(set[i].setText(longText), std::bad_alloc);
        allocation_hook::disarm();
        EXPECT_EQ(set[i].xmlText(), before);
    }
}

TEST(RpcValueTest, MoveLeavesSourceEmpty) {
    RpcValue source;
    source.member("a") = "x";
    const std::string text = source.xmlText();

    RpcValue constructed(std::move(source));
    EXPECT_EQ(source.type(), RpcValue::TypeInvalid);
    EXPECT_EQ(constructed.xmlText(), text);

    RpcValue assigned(3);
    assigned = std::move(constructed);
    EXPECT_EQ(constructed.type(), RpcValue::TypeInvalid);
    EXPECT_EQ(assigned.xmlText(), text);
}

TEST(RpcValueTest, CopyAssignmentOutOfMemoryLeavesTargetEmpty) {
    RpcValue source;
    for (int i = 0; i < 4; ++i) {
        RpcValue& row = source.member("rows").element(i);
        row.member("name") = "a name longer than the short-string buffer";
        row.member("id") = i;
    }
    const std::string sourceText = source.xmlText();

    bool copied = false;
    for (long budget = 0; !copied; ++budget) {
        SCOPED_TRACE(budget);
        RpcValue target;
        target.member("old").element(2) = "old payload";
        // The allocation after `budget` successful ones fails, and so does every later one.
        allocation_hook::arm(budget + 1, allocation_hook::After::fail);
        try {
            target = source;
            copied = true;
        } catch (const std::bad_alloc&) {}
        allocation_hook::disarm();
        if (copied) {
            EXPECT_EQ(target.xmlText(), sourceText);
        } else {
            EXPECT_EQ(target.type(), RpcValue::TypeInvalid);
        }
        EXPECT_EQ(source.xmlText(), sourceText);
        ASSERT_LT(budget, 1000);
    }
}

}  // namespace
}  // namespace XmlRpc
