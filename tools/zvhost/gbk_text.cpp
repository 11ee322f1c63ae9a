#include "tools/zvhost/gbk_text.h"

namespace zvhost {

namespace {

struct KnownCharacter {
    unsigned char lead;
    unsigned char trail;
    const char* utf8;
};

// The two characters of "channel" that the device puts in front of a number.
constexpr KnownCharacter knownCharacters[] = {
    {0xCD, 0xA8, "\xE9\x80\x9A"},  // U+901A
    {0xB5, 0xC0, "\xE9\x81\x93"},  // U+9053
};

constexpr char replacement[] = "\xEF\xBF\xBD";

}  // namespace

std::string gbkForDisplay(const std::string& gbk) {
    std::string text;
    for (std::size_t i = 0; i < gbk.size(); ++i) {
        const auto lead = static_cast<unsigned char>(gbk[i]);
        if (lead < 0x80) {
            text += static_cast<char>(lead);
            continue;
        }
        if (i + 1 >= gbk.size()) {
            text += replacement;
            break;
        }
        const auto trail = static_cast<unsigned char>(gbk[++i]);
        const char* utf8 = replacement;
        for (const auto& known : knownCharacters)
            if (known.lead == lead && known.trail == trail) utf8 = known.utf8;
        text += utf8;
    }
    return text;
}

}  // namespace zvhost
