// Exits with 0 when the fault mode's settings, as this process read them
// from its environment, are the seed, rate and kinds given as arguments.
#include <cstdio>
#include <cstdlib>

#include "standin/zvsim.h"

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    const auto expected = [&](int i) {
        return static_cast<std::uint32_t>(std::strtoul(argv[i], nullptr, 10));
    };
    const std::uint32_t seed = zvsim_faultSeed();
    const std::uint32_t rate = zvsim_faultRate();
    const std::uint32_t kinds = zvsim_faultKinds();
    if (seed == expected(1) && rate == expected(2) && kinds == expected(3)) return 0;
    std::fprintf(stderr, "fault settings: seed %u, rate %u, kinds 0x%x\n", seed, rate, kinds);
    return 1;
}
