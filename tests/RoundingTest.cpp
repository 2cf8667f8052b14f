// The rounding that every analyser brings its bitrates and durations into
// the record with: the reports' figures depend on each function's precision
// and on what it gives for values that do not fit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "formats/io/Rounding.h"

// The largest double below one half: + 0.5 in double rounds the sum up to
// 1, in long double it stays below 1 (the Ogg analyser's figures).
TEST(Rounding, NearestKeepsThePrecisionOfItsValue)
{
    const double belowHalf = std::nextafter(0.5, 0.0);
    EXPECT_EQ(1u, Rounding::Nearest(belowHalf));
    EXPECT_EQ(1u, Rounding::Low32Nearest(belowHalf));
    EXPECT_EQ(0u, Rounding::Low32Nearest(static_cast<long double>(belowHalf)));

    struct Case
    {
        double value;
        uint32_t nearest;
        uint32_t low32;
    };
    const Case cases[] = {
        {2.5, 3, 3},
        {2.4999, 2, 2},
        {4294967294.5, 4294967295u, 4294967295u},
        // Past 32 bits and below 0: Nearest gives 0, Low32Nearest the low
        // 32 bits of the 64-bit integer.
        {4294967295.5, 0, 0},
        {4294967296.0 + 7.0, 0, 7},
        {-3.0, 0, 4294967294u},  // -3 + 0.5 truncates toward zero to -2
        {std::numeric_limits<double>::infinity(), 0, 0},
        {std::nan(""), 0, 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.nearest, Rounding::Nearest(c.value)) << c.value;
        EXPECT_EQ(c.nearest, Rounding::Nearest(static_cast<long double>(c.value))) << c.value;
        EXPECT_EQ(c.low32, Rounding::Low32Nearest(c.value)) << c.value;
    }
}

TEST(Rounding, Bitrates)
{
    // Whole bit/s: exact, halves up.
    EXPECT_EQ(1u, Rounding::KbpsFromBits(1499));
    EXPECT_EQ(2u, Rounding::KbpsFromBits(1500));
    EXPECT_EQ(4294967u, Rounding::KbpsFromBits(0xFFFFFFFFu));
    // 16000 B/s is 128 kbit/s; the largest 32-bit byte rate still fits.
    EXPECT_EQ(128u, Rounding::KbpsFromBytes(16000));
    EXPECT_EQ(34359738u, Rounding::KbpsFromBytes(0xFFFFFFFFu));
    // 1 MB over 8 s: 1000 kbit/s; no duration gives no bitrate.
    EXPECT_EQ(1000u, Rounding::AverageKbps(1000000.0, 8.0));
    EXPECT_EQ(0u, Rounding::AverageKbps(1000000.0, 0.0));
    EXPECT_EQ(1000u, Rounding::Low32AverageKbps(1000000.0L, 8.0L));

    // The video's share: the file's rate less the audio, never below 0.
    EXPECT_EQ(872u, Rounding::VideoKbps(1000, 128));
    EXPECT_EQ(0u, Rounding::VideoKbps(1000, 1000));
    EXPECT_EQ(0u, Rounding::VideoKbps(100, 0x100000064ull));  // audio past 32 bits
}
