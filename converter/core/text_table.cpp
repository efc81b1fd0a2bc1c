/*
 * Makes the random seed that each TextTable copies when it is constructed.
 */
#include "converter/core/text_table.h"

#include <random>

namespace goods::converter {

std::uint64_t textHashSeed() {
    static const std::uint64_t seed = [] {
        std::random_device device;
        // One draw gives 32 bits, so two fill the seed's halves.
        return (static_cast<std::uint64_t>(device()) << 32) ^ device();
    }();
    return seed;
}

}  // namespace goods::converter
