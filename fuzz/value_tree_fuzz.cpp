// Fuzzes the value tree and its XML writer. The input is a program of tree
// operations (member, element, ensureElements, length, assignments of every
// kind, copies and moves between places in the tree); a shadow model kept
// here predicts every result and every exception. The written text must be
// the model's text byte for byte; when every text and name in it is one that
// XML can carry, libxml2 must also parse it (declared as GBK) and read back
// exactly the model.
#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "fuzz/shadow_escape.h"
#include "tests/support/xmlrpc_reader.h"
#include "xmlrpc/rpc_value.h"

using XmlRpc::RpcValue;
using XmlRpc::XmlRpcException;

namespace {

constexpr std::size_t nodeBudget = 4000;
// Nodes copied in one run, by copies of the model and the tree together.
// Without it a long program copies a large subtree over and over (copy, reset,
// copy again): hundreds of thousands of nodes a run, the same check repeated,
// which took one core's rate to about 600 runs a second over ten minutes. One
// copy of the largest tree still fits.
constexpr std::size_t copyBudget = nodeBudget;
constexpr std::size_t depthBudget = 200;
constexpr int slots = 4;

[[noreturn]] void fault(const std::string& what) {
    std::fprintf(stderr, "value tree fuzz: %s\n", what.c_str());
    std::abort();
}

// The shadow of one value.
struct Model {
    RpcValue::Type kind = RpcValue::TypeInvalid;
    bool boolean = false;
    std::int32_t int32 = 0;
    std::int64_t int64 = 0;
    double float64 = 0;
    std::string bytes;  // text or base64 payload
    XmlRpc::CalendarTime time{};
    std::vector<Model> elements;
    std::vector<std::pair<std::string, Model>>
        members;  // sorted as std::string sorts: byte-wise unsigned

    // Declared, so that vectors of models move them when they grow: the
    // implicit ones are not known to be noexcept while Model is incomplete.
    Model() = default;
    Model(const Model&) = default;
    Model(Model&&) noexcept = default;
    Model& operator=(const Model&) = default;
    Model& operator=(Model&&) noexcept = default;
    ~Model() = default;
};
static_assert(std::is_nothrow_move_constructible_v<std::pair<std::string, Model>>);

std::size_t nodes(const Model& m) {
    std::size_t n = 1;
    for (const Model& e : m.elements) n += nodes(e);
    for (const auto& member : m.members) n += nodes(member.second);
    return n;
}

std::size_t depth(const Model& m) {
    std::size_t d = 0;
    for (const Model& e : m.elements) d = std::max(d, depth(e));
    for (const auto& member : m.members) d = std::max(d, depth(member.second));
    return d + 1;
}

struct Step {
    bool isMember;
    std::string name;
    std::int32_t index;
};
using Path = std::vector<Step>;

Model* modelAt(Model& root, const Path& path, std::size_t length) {
    Model* m = &root;
    for (std::size_t k = 0; k < length; ++k) {
        const Step& step = path[k];
        if (step.isMember) {
            if (m->kind != RpcValue::TypeStruct) return nullptr;
            Model* found = nullptr;
            for (auto& member : m->members)
                if (member.first == step.name) found = &member.second;
            if (found == nullptr) return nullptr;
            m = found;
        } else {
            if (m->kind != RpcValue::TypeArray ||
                static_cast<std::size_t>(step.index) >= m->elements.size())
                return nullptr;
            m = &m->elements[static_cast<std::size_t>(step.index)];
        }
    }
    return m;
}

// The real value at a path that the model holds: member and element only
// look up what exists there, so nothing changes on the way.
RpcValue& realAt(RpcValue& root, const Path& path) {
    RpcValue* v = &root;
    for (const Step& step : path)
        v = step.isMember ? &v->member(step.name) : &v->element(step.index);
    return *v;
}

void truncateToValid(Model& root, Path& path) {
    std::size_t valid = 0;
    while (valid < path.size() && modelAt(root, path, valid + 1) != nullptr) ++valid;
    path.resize(valid);
}

bool isPrefix(const Path& shorter, const Path& longer) {
    if (shorter.size() > longer.size()) return false;
    for (std::size_t k = 0; k < shorter.size(); ++k) {
        const Step& a = shorter[k];
        const Step& b = longer[k];
        if (a.isMember != b.isMember || (a.isMember ? a.name != b.name : a.index != b.index))
            return false;
    }
    return true;
}

// Reads the operation program; past its end every read gives zeros.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data(data), size(size) {}
    bool more() const { return position < size; }
    std::uint8_t byte() { return position < size ? data[position++] : 0; }
    template <typename T>
    T number() {
        T value{};
        unsigned char raw[sizeof(T)] = {};
        for (auto& b : raw) b = byte();
        std::memcpy(&value, raw, sizeof(T));
        return value;
    }
    std::string text(std::size_t limit) {
        const std::size_t length = byte() % (limit + 1);
        std::string out;
        for (std::size_t k = 0; k < length && more(); ++k) out += static_cast<char>(byte());
        return out;
    }
    std::int32_t index() {
        const std::uint8_t b = byte();
        switch (b) {
        case 0xFF: return -1;
        case 0xFE: return INT32_MIN;
        case 0xFD: return INT32_MAX;
        default: return b % 24;
        }
    }

private:
    const std::uint8_t* data;
    std::size_t size;
    std::size_t position = 0;
};

// --- the shadow writer -----------------------------------------------------

std::string base64(const std::string& bytes) {
    static const char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    int groups = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                           (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                           static_cast<unsigned char>(bytes[i + 2]);
        for (int s = 18; s >= 0; s -= 6) out += alphabet[(v >> s) & 63];
        if (++groups == 18) {
            out += '\n';
            groups = 0;
        }
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (rest == 2) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += rest == 2 ? alphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// Numbers are printed into 256 bytes: at most 255 characters survive.
std::string printed(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string printed(const char* format, ...) {
    char buffer[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    return buffer;
}

std::string scalarText(const Model& m) {
    switch (m.kind) {
    case RpcValue::TypeBoolean: return m.boolean ? "1" : "0";
    case RpcValue::TypeInt: return printed("%d", m.int32);
    case RpcValue::TypeLong: return printed("%lld", static_cast<long long>(m.int64));
    case RpcValue::TypeDouble: return printed("%f", m.float64);
    case RpcValue::TypeDateTime:
        return printed("%04lld%02lld%02dT%02d:%02d:%02d",
                       static_cast<long long>(m.time.yearsSince1900) + 1900,
                       static_cast<long long>(m.time.month) + 1, m.time.dayOfMonth, m.time.hours,
                       m.time.minutes, m.time.seconds);
    default: return {};
    }
}

void write(const Model& m, std::string& out) {
    switch (m.kind) {
    case RpcValue::TypeInvalid: return;
    case RpcValue::TypeBoolean:
        out += "<value><boolean>" + scalarText(m) + "</boolean></value>";
        return;
    case RpcValue::TypeInt: out += "<value><int>" + scalarText(m) + "</int></value>"; return;
    case RpcValue::TypeLong: out += "<value><long>" + scalarText(m) + "</long></value>"; return;
    case RpcValue::TypeDouble:
        out += "<value><double>" + scalarText(m) + "</double></value>";
        return;
    case RpcValue::TypeString: out += "<value>" + escaped(m.bytes) + "</value>"; return;
    case RpcValue::TypeDateTime:
        out += "<value><dateTime.iso8601>" + scalarText(m) + "</dateTime.iso8601></value>";
        return;
    case RpcValue::TypeBase64:
        out += "<value><base64>" + base64(m.bytes) + "</base64></value>";
        return;
    case RpcValue::TypeArray:
        out += "<value><array><data>";
        for (const Model& e : m.elements) write(e, out);
        out += "</data></array></value>";
        return;
    case RpcValue::TypeStruct:
        out += "<value><struct>";
        for (const auto& [name, value] : m.members) {
            out += "<member><name>" + escaped(name) + "</name>";
            write(value, out);
            out += "</member>";
        }
        out += "</struct></value>";
        return;
    }
}

// --- what the parser must read back ----------------------------------------

bool carriable(const Model& m) {
    if ((m.kind == RpcValue::TypeString) && !xmlrpc_reader::carriable(m.bytes)) return false;
    for (const Model& e : m.elements)
        if (!carriable(e)) return false;
    for (const auto& [name, value] : m.members)
        if (!xmlrpc_reader::carriable(name) || !carriable(value)) return false;
    return true;
}

bool same(const Model& m, const xmlrpc_reader::Value& v) {
    using Read = xmlrpc_reader::Value;
    switch (m.kind) {
    case RpcValue::TypeInvalid: return v.kind == Read::none;
    case RpcValue::TypeBoolean: return v.kind == Read::boolean && v.scalar == scalarText(m);
    case RpcValue::TypeInt: return v.kind == Read::int32 && v.scalar == scalarText(m);
    case RpcValue::TypeLong: return v.kind == Read::int64 && v.scalar == scalarText(m);
    case RpcValue::TypeDouble: return v.kind == Read::float64 && v.scalar == scalarText(m);
    case RpcValue::TypeDateTime: return v.kind == Read::dateTime && v.scalar == scalarText(m);
    case RpcValue::TypeString: return v.kind == Read::text && v.scalar == m.bytes;
    case RpcValue::TypeBase64: return v.kind == Read::base64 && v.scalar == m.bytes;
    case RpcValue::TypeArray: {
        if (v.kind != Read::array) return false;
        std::size_t k = 0;
        for (const Model& e : m.elements) {
            if (e.kind == RpcValue::TypeInvalid) continue;  // writes nothing
            if (k >= v.elements.size() || !same(e, v.elements[k++])) return false;
        }
        return k == v.elements.size();
    }
    case RpcValue::TypeStruct: {
        if (v.kind != Read::structure || v.members.size() != m.members.size()) return false;
        for (std::size_t k = 0; k < m.members.size(); ++k)
            if (m.members[k].first != v.members[k].first ||
                !same(m.members[k].second, v.members[k].second))
                return false;
        return true;
    }
    }
    return false;
}

// --- operations --------------------------------------------------------------

// Runs op on the real value and checks that it throws exactly when, and
// exactly what, the model says.
template <typename Op>
void expectThrow(Op op, const std::string& message, const std::string& what) {
    try {
        op();
    } catch (const XmlRpcException& error) {
        if (error.message != message || error.code != -1)
            fault(what + ": wrong exception " + error.message);
        return;
    }
    fault(what + ": no exception");
}

struct Program {
    RpcValue root;
    Model shadow;
    Path cursor;
    Path saved[slots];
    // At least the model's node count: only additions are counted, and it is
    // made exact again whenever it would pass the budget.
    std::size_t nodeBound = 1;
    std::size_t copied = 0;  // nodes copied so far, within copyBudget

    // Whether `added` more nodes stay within the budget; counts them if so.
    bool room(std::size_t added) {
        if (nodeBound + added > nodeBudget) nodeBound = nodes(shadow);
        if (nodeBound + added > nodeBudget) return false;
        nodeBound += added;
        return true;
    }

    // Whether `count` more copied nodes stay within the run's copy budget;
    // counts them if so.
    bool copyRoom(std::size_t count) {
        if (copied + count > copyBudget) return false;
        copied += count;
        return true;
    }

    Model& here() {
        Model* m = modelAt(shadow, cursor, cursor.size());
        if (m == nullptr) fault("cursor lost");
        return *m;
    }

    void revalidate() {
        truncateToValid(shadow, cursor);
        for (Path& p : saved) truncateToValid(shadow, p);
    }

    void member(const std::string& name) {
        Model& m = here();
        RpcValue& v = realAt(root, cursor);
        if (m.kind == RpcValue::TypeString && m.bytes.empty()) m = Model();
        if (m.kind != RpcValue::TypeInvalid && m.kind != RpcValue::TypeStruct) {
            const std::string message = "type error: expected a struct, [\"" + name + "\"]";
            expectThrow([&] { v.member(name); }, message, "member");
            return;
        }
        m.kind = RpcValue::TypeStruct;
        v.member(name);
        auto place = m.members.begin();
        while (place != m.members.end() && place->first < name) ++place;
        if (place == m.members.end() || place->first != name) {
            m.members.insert(place, {name, Model()});
            ++nodeBound;
        }
        if (cursor.size() < depthBudget) cursor.push_back({true, name, 0});
    }

    // Grows the model's array at the cursor to count elements, unless that
    // would pass the node budget.
    bool grow(Model& m, std::size_t count) {
        const std::size_t added = count > m.elements.size() ? count - m.elements.size() : 0;
        if (!room(added)) return false;
        m.kind = RpcValue::TypeArray;
        if (m.elements.size() < count) m.elements.resize(count);
        return true;
    }

    static bool arrayLike(const Model& m) {
        return m.kind == RpcValue::TypeInvalid || m.kind == RpcValue::TypeArray;
    }

    void ensure(std::int32_t count) {
        Model& m = here();
        RpcValue& v = realAt(root, cursor);
        if (count < 0 || !arrayLike(m)) {
            expectThrow([&] { v.ensureElements(count); }, "type error: expected an array",
                        "ensureElements");
            return;
        }
        if (grow(m, static_cast<std::size_t>(count))) v.ensureElements(count);
    }

    // Negative indexes and INT_MAX (whose successor is no count) are refused.
    void element(std::int32_t index) {
        Model& m = here();
        RpcValue& v = realAt(root, cursor);
        if (index < 0 || index == INT32_MAX || !arrayLike(m)) {
            expectThrow([&] { v.element(index); }, "type error: expected an array", "element");
            return;
        }
        if (!grow(m, static_cast<std::size_t>(index) + 1)) return;
        v.element(index);
        if (cursor.size() < depthBudget) cursor.push_back({false, {}, index});
    }

    void length() {
        const Model& m = here();
        const RpcValue& v = realAt(root, cursor);
        std::int64_t expected = -1;
        switch (m.kind) {
        case RpcValue::TypeString:
        case RpcValue::TypeBase64: expected = static_cast<std::int64_t>(m.bytes.size()); break;
        case RpcValue::TypeArray: expected = static_cast<std::int64_t>(m.elements.size()); break;
        case RpcValue::TypeStruct: expected = static_cast<std::int64_t>(m.members.size()); break;
        default: break;
        }
        if (expected < 0) {
            expectThrow([&] { (void)v.length(); }, "can not get size of TypeInvalid", "length");
        } else if (v.length() != expected) {
            fault("length");
        }
    }

    void assign(RpcValue value, Model model) {
        realAt(root, cursor) = std::move(value);
        here() = std::move(model);
        revalidate();
    }

    void copyFrom(const Path& source) {
        Model* from = modelAt(shadow, source, source.size());
        if (from == nullptr) fault("slot lost");
        const std::size_t count = nodes(*from);
        if (cursor.size() + depth(*from) > 2 * depthBudget || !room(count) || !copyRoom(count))
            return;
        Model copy = *from;
        RpcValue& target = realAt(root, cursor);
        target = realAt(root, source);
        here() = std::move(copy);
        revalidate();
    }

    void moveFrom(const Path& source) {
        if (isPrefix(source, cursor)) return;  // into itself or its own descendant: a caller error
        Model* from = modelAt(shadow, source, source.size());
        if (from == nullptr) fault("slot lost");
        if (cursor.size() + depth(*from) > 2 * depthBudget) return;
        Model taken = std::move(*from);
        *from = Model();
        RpcValue& real = realAt(root, source);
        RpcValue& target = realAt(root, cursor);
        target = std::move(real);
        // The source may have lived inside the target: find the target anew.
        Model* into = modelAt(shadow, cursor, cursor.size());
        if (into == nullptr) fault("cursor lost in a move");
        *into = std::move(taken);
        revalidate();
    }
};

}  // namespace

// Allocation and free stacks of three frames in a report. The trees'
// recursion gives nearly every allocation a stack trace of its own at the
// default depth, and AddressSanitizer's store of them slows every allocation
// as it grows, so that the rate fell steadily over a ten-minute run; three
// frames keep the store small. Replaying a finding with
// ASAN_OPTIONS=malloc_context_size=30 shows the full stacks.
extern "C" const char* __asan_default_options() { return "malloc_context_size=3"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input in(data, size);
    Program p;
    while (in.more()) {
        switch (in.byte() % 21) {
        case 0: p.cursor.clear(); break;
        case 1: p.member(in.text(12)); break;
        case 2: p.element(in.index()); break;
        case 3: {
            const std::int32_t count = in.index();
            p.ensure(count == INT32_MAX ? 200 : count);  // INT_MAX elements would not fit
            break;
        }
        case 4: {
            const auto value = in.number<std::int32_t>();
            Model m;
            m.kind = RpcValue::TypeInt;
            m.int32 = value;
            p.assign(RpcValue(value), std::move(m));
            break;
        }
        case 5: {
            const std::string text = in.text(40);
            Model m;
            m.kind = RpcValue::TypeString;
            m.bytes = text.c_str();  // the C-string form stops at a NUL
            p.assign(RpcValue(text.c_str()), std::move(m));
            break;
        }
        case 6: {
            const std::string text = in.text(40);
            Model m;
            m.kind = RpcValue::TypeString;
            m.bytes = text;
            p.assign(RpcValue(std::string_view(text)), std::move(m));
            break;
        }
        case 7: {
            const bool value = (in.byte() & 1) != 0;
            Model m;
            m.kind = RpcValue::TypeBoolean;
            m.boolean = value;
            p.assign(RpcValue::boolean(value), std::move(m));
            break;
        }
        case 8: {
            const auto value = in.number<std::int64_t>();
            Model m;
            m.kind = RpcValue::TypeLong;
            m.int64 = value;
            p.assign(RpcValue::int64(value), std::move(m));
            break;
        }
        case 9: {
            const auto value = in.number<double>();
            Model m;
            m.kind = RpcValue::TypeDouble;
            m.float64 = value;
            p.assign(RpcValue::float64(value), std::move(m));
            break;
        }
        case 10: {
            const auto time = in.number<XmlRpc::CalendarTime>();
            Model m;
            m.kind = RpcValue::TypeDateTime;
            m.time = time;
            p.assign(RpcValue::dateTime(time), std::move(m));
            break;
        }
        case 11: {
            const std::string bytes = in.text(255);
            Model m;
            m.kind = RpcValue::TypeBase64;
            m.bytes = bytes;
            p.assign(RpcValue::base64(bytes.data(), bytes.size()), std::move(m));
            break;
        }
        case 12: {
            RpcValue& v = realAt(p.root, p.cursor);
            v.reset();
            p.here() = Model();
            p.revalidate();
            break;
        }
        case 13: p.copyFrom(p.saved[in.byte() % slots]); break;
        case 14: p.moveFrom(p.saved[in.byte() % slots]); break;
        case 15: p.length(); break;
        case 16: p.saved[in.byte() % slots] = p.cursor; break;
        case 17:
            if (!p.cursor.empty()) p.cursor.pop_back();
            break;
        case 18: p.cursor = p.saved[in.byte() % slots]; break;
        case 19: p.assign(RpcValue(), Model()); break;
        case 20: {
            // Copy construction, and assignment of a value to itself.
            RpcValue& v = realAt(p.root, p.cursor);
            const std::size_t count = nodes(p.here());
            if (!p.room(count) || !p.copyRoom(2 * count)) break;
            const RpcValue copy(v);
            const RpcValue& itself = v;
            v = itself;
            v = copy;
            p.revalidate();
            break;
        }
        }
    }

    const std::string text = p.root.xmlText();
    std::string expected;
    write(p.shadow, expected);
    if (text != expected) fault("the written text differs from the model's");

    if (p.shadow.kind != RpcValue::TypeInvalid && carriable(p.shadow)) {
        xmlrpc_reader::Value read;
        std::string error;
        if (!xmlrpc_reader::read(text, read, error))
            fault("libxml2 could not read the text: " + error);
        if (!same(p.shadow, read)) fault("the parsed text differs from the model");
    }
    return 0;
}
