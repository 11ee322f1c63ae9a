#pragma once
// Reads the catalogue text that net_deviceQuery returns: a struct with
// "count" and "rows", each row a struct of the channel's members.
#include <optional>
#include <string>
#include <vector>

namespace zvhost {

struct CatalogueRow {
    long long id = 0;
    long long channel = 0;
    long long lable = 0;
    long long enabled = 0;
    long long dockId = 0;
    long long dome = 0;
    long long protocol = 0;
    std::string name;  // GBK bytes as the device sent them
    std::string code;
    std::string ip;
};

struct Catalogue {
    long long count = 0;
    std::vector<CatalogueRow> rows;
};

// Parses the text; nothing, with the reason in error, when it is not a catalogue.
std::optional<Catalogue> parseCatalogue(const std::string& text, std::string& error);

}  // namespace zvhost
