// SPDX-License-Identifier: MIT
#include "random.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <random>

namespace Scoring {

double randomInRange(double fraction, qint32 lower, qint32 upper)
{
    return std::floor(fraction * static_cast<double>(upper)) + static_cast<double>(lower);
}

double clockSeededFraction()
{
    // The generator is seeded afresh on every call. The clock alone could read
    // the same twice in quick succession, so a call counter goes into the seed
    // as well and two calls never share a seed.
    static std::atomic<std::uint64_t> calls{0};
    const auto ticks = static_cast<std::uint64_t>(
        std::chrono::steady_clock::now().time_since_epoch().count());
    const std::uint64_t call = calls.fetch_add(1, std::memory_order_relaxed);

    std::seed_seq seed{static_cast<std::uint32_t>(ticks), static_cast<std::uint32_t>(ticks >> 32),
                       static_cast<std::uint32_t>(call), static_cast<std::uint32_t>(call >> 32)};
    std::mt19937_64 generator(seed);

    // The top 53 bits make an evenly spread double that is always below 1.
    return static_cast<double>(generator() >> 11) * 0x1.0p-53;
}

} // namespace Scoring
