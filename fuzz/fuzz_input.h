// Reading a fuzz input (as a program of steps, or as the login targets'
// texts), and watching the vendor calls the plug-in makes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "standin/zvsim.h"

namespace zvfuzz {

// Reads the input; past its end every read gives zeros.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data(data), size(size) {}
    bool empty() const { return position >= size; }
    std::uint8_t byte() { return position < size ? data[position++] : 0; }
    std::uint32_t word() {
        std::uint32_t value = 0;
        for (int k = 0; k < 4; ++k) value |= static_cast<std::uint32_t>(byte()) << (8 * k);
        return value;
    }
    std::int32_t signedWord() { return static_cast<std::int32_t>(word()); }
    // Up to `count` bytes, fewer at the end.
    std::vector<unsigned char> bytes(std::size_t count) {
        std::vector<unsigned char> out;
        while (out.size() < count && position < size) out.push_back(data[position++]);
        return out;
    }
    // Up to the next NUL or the end.
    std::string text() {
        std::string out;
        while (position < size && data[position] != 0) out += static_cast<char>(data[position++]);
        if (position < size) ++position;
        return out;
    }

private:
    const std::uint8_t* data;
    std::size_t size;
    std::size_t position = 0;
};

// The vendor calls made since the last look.
class CallWatch {
public:
    std::vector<zvsim::Call> fresh() {
        std::vector<zvsim::Call> calls;
        const int count = zvsim_callCount();
        for (; seen < count; ++seen) calls.push_back(zvsim::call(seen));
        return calls;
    }

private:
    int seen = 0;
};

// The login targets' input: a byte of flags, then the address, the user name
// and the password, split at the first two NUL bytes (later ones stay in the
// password). An empty input gives no flags and empty texts.
struct LoginInput {
    std::uint8_t flags = 0;
    std::string texts[3];
};
inline LoginInput loginInput(const std::uint8_t* data, std::size_t size) {
    LoginInput input;
    if (size == 0) return input;
    input.flags = data[0];
    std::size_t part = 0;
    for (std::size_t i = 1; i < size; ++i) {
        if (data[i] == 0 && part < 2)
            ++part;
        else
            input.texts[part] += static_cast<char>(data[i]);
    }
    return input;
}

}  // namespace zvfuzz
