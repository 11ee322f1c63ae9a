#pragma once
// Distinctive passwords, for the tests that look for them where they must
// never be (the field log, the field recording).
#include <string>
#include <vector>

namespace testpasswords {

inline const std::vector<std::string>& distinctive() {
    static const std::vector<std::string> passwords = {
        "Pw-Alpha-7731",
        "Q7r!Q7r!Q7r!Q7r!Q7r!Q7r!Q7r!Q7r!Q7r!Q7r!",  // 40 bytes: the first 16 are sent
        std::string("\xcd\xa8Pw\xb5\xc0-gbk-93"),
        "line\nfeed-Pw-4410",
        "%s%n%x-Pw-5521",
        "Exactly16-Bytes!",
    };
    return passwords;
}

}  // namespace testpasswords
