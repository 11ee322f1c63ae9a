#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "xmlrpc/escape_table.h"

namespace XmlRpc {

// Format of Double values in the XML text; constant for the process.
constexpr char doubleTextFormat[] = "%f";

// A copy of text with < > & ' " replaced by their entity references.
std::string escapeXml(std::string_view text);

// Appends the base64 form of the bytes to out: standard alphabet, '='
// padding, a line feed after every 18th complete group of four characters.
void encodeBase64(const unsigned char* bytes, std::size_t count, std::string& out);

}  // namespace XmlRpc
