#pragma once
// An independent reader of the plug-in's XML text: libxml2 parses it as a
// GBK document and the value encoding is read back strictly (no blank text
// between elements, no unknown element), with entities undone and base64
// decoded. Texts and names come back as GBK bytes.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace xmlrpc_reader {

struct Value {
    enum Kind { boolean, int32, int64, float64, text, dateTime, base64, array, structure, none };
    Kind kind = none;
    // boolean, int32, int64, float64, dateTime: the element's text as written;
    // text: its bytes; base64: the decoded bytes.
    std::string scalar;
    std::vector<Value> elements;
    std::vector<std::pair<std::string, Value>> members;  // in document order
};

// Parses a text that holds one <value>. False, with a reason, when libxml2
// refuses it or it is not the value encoding.
bool read(std::string_view text, Value& out, std::string& error);

// GBK bytes to UTF-8 and back with the C library's converter; false when the
// bytes are not GBK.
bool gbkToUtf8(std::string_view gbk, std::string& utf8);
bool utf8ToGbk(std::string_view utf8, std::string& gbk);

// True when an XML document declared as GBK can carry these bytes as text
// unchanged: they are GBK, convert back to the same bytes and hold no
// character outside XML's (control characters other than tab and line feed,
// and carriage returns, which a parser turns into line feeds).
bool carriable(std::string_view gbk);

// The decoded bytes of base64 text with line feeds between groups; false for
// anything else.
bool decodeBase64(std::string_view text, std::string& bytes);

}  // namespace xmlrpc_reader
