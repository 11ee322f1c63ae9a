#include "tools/zvhost/catalogue_text.h"

#include <cstdlib>
#include <utility>

namespace zvhost {

namespace {

// One value of the XML-RPC value encoding, as far as the catalogue needs it.
struct Value {
    enum class Kind { empty, number, text, array, structure, other };
    Kind kind = Kind::empty;
    long long number = 0;
    std::string text;
    std::vector<Value> elements;
    std::vector<std::pair<std::string, Value>> members;

    const Value* member(const std::string& name) const {
        for (const auto& m : members)
            if (m.first == name) return &m.second;
        return nullptr;
    }
};

class Parser {
public:
    explicit Parser(const std::string& source) : text(source) {}

    bool value(Value& out) {
        if (!take("<value>")) return fail("expected <value>");
        if (take("</value>")) {
            out.kind = Value::Kind::text;  // an empty text
            return true;
        }
        if (take("<int>")) {
            if (!integer(out, "</int>")) return false;
        } else if (take("<long>")) {
            if (!integer(out, "</long>")) return false;
        } else if (take("<struct>")) {
            out.kind = Value::Kind::structure;
            while (!take("</struct>")) {
                std::pair<std::string, Value> member;
                if (!take("<member><name>")) return fail("expected <member>");
                if (!plainText("</name>", member.first)) return false;
                if (peek("<value>") && !value(member.second)) return false;
                if (!take("</member>")) return fail("expected </member>");
                out.members.push_back(std::move(member));
            }
        } else if (take("<array><data>")) {
            out.kind = Value::Kind::array;
            while (!take("</data></array>")) {
                Value element;
                if (!value(element)) return false;
                out.elements.push_back(std::move(element));
            }
        } else if (peek("<")) {
            // Kinds the catalogue does not use: skip to the end of the value.
            const auto end = text.find("</value>", position);
            if (end == std::string::npos) return fail("unterminated value");
            position = end;
            out.kind = Value::Kind::other;
        } else {
            out.kind = Value::Kind::text;
            if (!plainText("</value>", out.text)) return false;
            return true;
        }
        if (!take("</value>")) return fail("expected </value>");
        return true;
    }

    bool atEnd() const { return position == text.size(); }
    const std::string& errorText() const { return error; }

private:
    bool peek(const char* piece) const {
        return text.compare(position, std::char_traits<char>::length(piece), piece) == 0;
    }

    bool take(const char* piece) {
        if (!peek(piece)) return false;
        position += std::char_traits<char>::length(piece);
        return true;
    }

    bool fail(const char* what) {
        if (error.empty()) error = std::string(what) + " at byte " + std::to_string(position);
        return false;
    }

    bool integer(Value& out, const char* close) {
        const auto end = text.find(close, position);
        if (end == std::string::npos) return fail("unterminated number");
        const std::string digits = text.substr(position, end - position);
        char* stop = nullptr;
        out.number = std::strtoll(digits.c_str(), &stop, 10);
        if (digits.empty() || *stop != '\0') return fail("bad number");
        out.kind = Value::Kind::number;
        position = end + std::char_traits<char>::length(close);
        return true;
    }

    // Text up to the closing piece, with the five entities undone.
    bool plainText(const char* close, std::string& out) {
        const auto end = text.find(close, position);
        if (end == std::string::npos) return fail("unterminated text");
        static const std::pair<const char*, char> entities[] = {
            {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&apos;", '\''}, {"&quot;", '"'}};
        while (position < end) {
            bool replaced = false;
            for (const auto& entity : entities) {
                if (take(entity.first)) {
                    out += entity.second;
                    replaced = true;
                    break;
                }
            }
            if (!replaced) out += text[position++];
        }
        position = end + std::char_traits<char>::length(close);
        return true;
    }

    const std::string& text;
    std::size_t position = 0;
    std::string error;
};

long long numberOf(const Value& row, const char* name) {
    const Value* v = row.member(name);
    return v != nullptr && v->kind == Value::Kind::number ? v->number : 0;
}

std::string textOf(const Value& row, const char* name) {
    const Value* v = row.member(name);
    return v != nullptr && v->kind == Value::Kind::text ? v->text : std::string();
}

}  // namespace

std::optional<Catalogue> parseCatalogue(const std::string& text, std::string& error) {
    Parser parser(text);
    Value root;
    if (!parser.value(root)) {
        error = parser.errorText();
        return std::nullopt;
    }
    if (!parser.atEnd()) {
        error = "text after the catalogue";
        return std::nullopt;
    }
    const Value* count = root.member("count");
    if (root.kind != Value::Kind::structure || count == nullptr ||
        count->kind != Value::Kind::number) {
        error = "no \"count\" member";
        return std::nullopt;
    }
    Catalogue catalogue;
    catalogue.count = count->number;
    if (const Value* rows = root.member("rows")) {
        for (const Value& row : rows->elements) {
            CatalogueRow r;
            r.id = numberOf(row, "id");
            r.channel = numberOf(row, "channel");
            r.lable = numberOf(row, "lable");
            r.enabled = numberOf(row, "enabled");
            r.dockId = numberOf(row, "dockId");
            r.dome = numberOf(row, "dome");
            r.protocol = numberOf(row, "protocol");
            r.name = textOf(row, "name");
            r.code = textOf(row, "code");
            r.ip = textOf(row, "ip");
            catalogue.rows.push_back(std::move(r));
        }
    }
    return catalogue;
}

}  // namespace zvhost
