#include "tests/support/xmlrpc_reader.h"

#include <iconv.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace xmlrpc_reader {

namespace {

constexpr char declaration[] = "<?xml version=\"1.0\" encoding=\"GBK\"?>";

// One converter per direction and thread, opened at first use: opening one
// costs far more than converting a short text, and the fuzz targets convert
// every text they write.
class Converter {
public:
    Converter(const char* to, const char* from) : cd(iconv_open(to, from)) {}
    ~Converter() {
        if (isOpen()) iconv_close(cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool convert(std::string_view in, std::string& out) {
        if (!isOpen()) return false;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
        out.clear();
        char* source = const_cast<char*>(in.data());
        std::size_t left = in.size();
        char chunk[4096];
        while (left > 0) {
            char* target = chunk;
            std::size_t room = sizeof(chunk);
            const std::size_t done = iconv(cd, &source, &left, &target, &room);
            out.append(chunk, static_cast<std::size_t>(target - chunk));
            if (done == static_cast<std::size_t>(-1) && errno != E2BIG)
                return false;  // an invalid or incomplete sequence
        }
        return true;
    }

private:
    bool isOpen() const { return cd != reinterpret_cast<iconv_t>(-1); }

    iconv_t cd;
};

// The code points of valid UTF-8 (as libxml2 and iconv produce it).
template <typename Visit>
bool eachCodePoint(std::string_view utf8, Visit visit) {
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        std::uint32_t point = lead;
        std::size_t more = 0;
        if (lead >= 0xF0) {
            point = lead & 0x07u;
            more = 3;
        } else if (lead >= 0xE0) {
            point = lead & 0x0Fu;
            more = 2;
        } else if (lead >= 0xC0) {
            point = lead & 0x1Fu;
            more = 1;
        }
        if (i + more >= utf8.size()) return false;
        for (std::size_t k = 1; k <= more; ++k)
            point = (point << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3Fu);
        if (!visit(point)) return false;
        i += more + 1;
    }
    return true;
}

bool isElement(const xmlNode* node, const char* name) {
    return node->type == XML_ELEMENT_NODE &&
           std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

struct Reader {
    std::string error;

    bool fail(const std::string& reason) {
        if (error.empty()) error = reason;
        return false;
    }

    // The text of an element that holds only text, as GBK bytes.
    bool textOf(const xmlNode* element, std::string& out) {
        std::string utf8;
        for (const xmlNode* child = element->children; child != nullptr; child = child->next) {
            if (child->type != XML_TEXT_NODE)
                return fail(std::string("unexpected node in <") +
                            reinterpret_cast<const char*>(element->name) + ">");
            if (child->content != nullptr) utf8 += reinterpret_cast<const char*>(child->content);
        }
        if (!utf8ToGbk(utf8, out)) return fail("text that is not GBK");
        return true;
    }

    // The single element child of an element without text beside it; null
    // when there is none.
    bool onlyElement(const xmlNode* element, const xmlNode*& only) {
        only = nullptr;
        for (const xmlNode* child = element->children; child != nullptr; child = child->next) {
            if (child->type != XML_ELEMENT_NODE || only != nullptr)
                return fail(std::string("mixed content in <") +
                            reinterpret_cast<const char*>(element->name) + ">");
            only = child;
        }
        return true;
    }

    bool value(const xmlNode* node, Value& out) {
        if (!isElement(node, "value")) return fail("expected <value>");
        bool hasElement = false;
        for (const xmlNode* child = node->children; child != nullptr; child = child->next)
            hasElement = hasElement || child->type == XML_ELEMENT_NODE;
        if (!hasElement) {
            out.kind = Value::text;
            return textOf(node, out.scalar);
        }
        const xmlNode* typed = nullptr;
        if (!onlyElement(node, typed)) return false;
        static const std::pair<const char*, Value::Kind> scalars[] = {
            {"boolean", Value::boolean},
            {"int", Value::int32},
            {"long", Value::int64},
            {"double", Value::float64},
            {"dateTime.iso8601", Value::dateTime},
        };
        for (const auto& [name, kind] : scalars) {
            if (isElement(typed, name)) {
                out.kind = kind;
                return textOf(typed, out.scalar);
            }
        }
        if (isElement(typed, "base64")) {
            out.kind = Value::base64;
            std::string encoded;
            if (!textOf(typed, encoded)) return false;
            if (!decodeBase64(encoded, out.scalar)) return fail("malformed base64");
            return true;
        }
        if (isElement(typed, "array")) {
            out.kind = Value::array;
            const xmlNode* data = nullptr;
            if (!onlyElement(typed, data)) return false;
            if (data == nullptr || !isElement(data, "data")) return fail("<array> without <data>");
            for (const xmlNode* child = data->children; child != nullptr; child = child->next) {
                out.elements.emplace_back();
                if (!value(child, out.elements.back())) return false;
            }
            return true;
        }
        if (isElement(typed, "struct")) {
            out.kind = Value::structure;
            for (const xmlNode* member = typed->children; member != nullptr;
                 member = member->next) {
                if (!isElement(member, "member")) return fail("expected <member>");
                const xmlNode* name = member->children;
                if (name == nullptr || !isElement(name, "name"))
                    return fail("member without <name>");
                out.members.emplace_back();
                auto& [memberName, memberValue] = out.members.back();
                if (!textOf(name, memberName)) return false;
                const xmlNode* inner = name->next;
                if (inner == nullptr) continue;  // an empty value writes nothing
                if (inner->next != nullptr) return fail("member with more than one value");
                if (!value(inner, memberValue)) return false;
            }
            return true;
        }
        return fail(std::string("unknown element <") + reinterpret_cast<const char*>(typed->name) +
                    ">");
    }
};

struct DocumentFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

int base64Index(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

bool gbkToUtf8(std::string_view gbk, std::string& utf8) {
    thread_local Converter fromGbk("UTF-8", "GBK");
    return fromGbk.convert(gbk, utf8);
}

bool utf8ToGbk(std::string_view utf8, std::string& gbk) {
    thread_local Converter toGbk("GBK", "UTF-8");
    return toGbk.convert(utf8, gbk);
}

bool carriable(std::string_view gbk) {
    std::string utf8;
    std::string back;
    if (!gbkToUtf8(gbk, utf8) || !utf8ToGbk(utf8, back) || back != gbk) return false;
    return eachCodePoint(utf8, [](std::uint32_t point) {
        if (point < 0x20) return point == '\t' || point == '\n';
        return point != 0xFFFE && point != 0xFFFF && !(point >= 0xD800 && point <= 0xDFFF);
    });
}

bool decodeBase64(std::string_view text, std::string& bytes) {
    bytes.clear();
    std::size_t i = 0;
    bool ended = false;
    while (i < text.size()) {
        if (text[i] == '\n') {
            ++i;
            continue;
        }
        if (ended || text.size() - i < 4) return false;
        int index[4];
        int padding = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = text[i + static_cast<std::size_t>(k)];
            if (c == '=' && k >= 2) {
                ++padding;
                index[k] = 0;
                continue;
            }
            if (padding != 0) return false;
            index[k] = base64Index(c);
            if (index[k] < 0) return false;
        }
        const unsigned group =
            (static_cast<unsigned>(index[0]) << 18) | (static_cast<unsigned>(index[1]) << 12) |
            (static_cast<unsigned>(index[2]) << 6) | static_cast<unsigned>(index[3]);
        bytes += static_cast<char>((group >> 16) & 0xFF);
        if (padding < 2) bytes += static_cast<char>((group >> 8) & 0xFF);
        if (padding < 1) bytes += static_cast<char>(group & 0xFF);
        ended = padding != 0;
        i += 4;
    }
    return true;
}

bool read(std::string_view text, Value& out, std::string& error) {
    std::string document = declaration;
    document.append(text.data(), text.size());
    std::unique_ptr<xmlDoc, DocumentFree> doc(
        xmlReadMemory(document.data(), static_cast<int>(document.size()), "value.xml", nullptr,
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE));
    if (doc == nullptr) {
        const xmlError* last = xmlGetLastError();
        error = std::string("libxml2: ") +
                (last != nullptr && last->message != nullptr ? last->message : "refused");
        return false;
    }
    if (doc->intSubset != nullptr) {
        error = "the text declares a document type";
        return false;
    }
    Reader reader;
    out = Value();
    if (!reader.value(xmlDocGetRootElement(doc.get()), out)) {
        error = reader.error;
        return false;
    }
    return true;
}

}  // namespace xmlrpc_reader
