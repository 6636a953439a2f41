// The number texts of the error log and the failure message.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "base/numbers.h"
#include "shell/shell.h"

namespace {

TEST(NumberText, SinglePrecisionValues) {
    struct Case {
        float v;
        const char* text;
    };
    const Case cases[] = {
        {0.0f, " 0 "},
        {-1.0f, "-1 "},
        {48.0f, " 48 "},
        {70.5f, " 70.5 "},
        {0.5f, " .5 "},
        {0.05f, " .05 "},
        {2.0f + 4.0f / 12.0f, " 2.333333 "},
        {1e7f, " 1E+07 "},
        {1.5e-8f, " 1.5E-08 "},
        {1234567.0f, " 1234567 "},
        {12345678.0f, " 1.234568E+07 "},
        {-0.001f, "-.001 "},
        {std::numeric_limits<float>::max(), " 3.402823E+38 "},
        {std::numeric_limits<float>::denorm_min(), " 1.401298E-45 "},
        {std::numeric_limits<float>::min(), " 1.175494E-38 "},
        {9999999.0f, " 9999999 "},
        {8999999.5f, " 9000000 "},     // the eighth digit rounds the magnitude up, carrying through the nines
        {99999992.0f, " 9.999999E+07 "},
        {12345675.0f, " 1.234568E+07 "},  // an exact 5 in the eighth place rounds up
        {12345665.0f, " 1.234567E+07 "},
        {0.1f, " .1 "},
        {1e-7f, " .0000001 "},
        {1e-8f, " 1E-08 "},
        {60.0f, " 60 "},
        {3.4f, " 3.4 "},
        {-0.0f, " 0 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(tb::num_text(c.v), c.text);
    }
}

TEST(NumberText, Integers) {
    EXPECT_EQ(tb::int_text(5), " 5 ");
    EXPECT_EQ(tb::int_text(0), " 0 ");
    EXPECT_EQ(tb::int_text(51), " 51 ");
    EXPECT_EQ(tb::int_text(-3), "-3 ");
    EXPECT_EQ(tb::int_text(4294967295LL), " 4294967295 ");
}

TEST(NumberText, PaddingToColumnsOfFourteen) {
    struct Case {
        std::string label;
        std::size_t spaces;
    };
    const Case cases[] = {{"c=", 12},
                          {"ccc=", 10},
                          {std::string(14, 'x'), 14},
                          {std::string(21, 'x'), 7},
                          {std::string(28, 'x'), 14},
                          {std::string(34, 'x'), 8},
                          {"", 14}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label.size());
        std::string line = c.label;
        tb::pad14(line);
        EXPECT_EQ(line.size(), c.label.size() + c.spaces);
        EXPECT_EQ(line.find_first_not_of(' ', c.label.size()), std::string::npos);
    }
}

}  // namespace

namespace {

// Coordinates and colours are floats rounded as the program's arithmetic
// rounds them: to the nearest whole number, halves to the even one.
TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour) {
    struct Case {
        float v;
        int want;
    };
    const Case cases[] = {
        {0.5f, 0},
        {1.5f, 2},
        {2.5f, 2},
        {-0.5f, 0},
        {-1.5f, -2},
        {-2.5f, -2},
        {2.4999998f, 2},
        {0.49999997f, 0},
        {3.7f, 4},
        {-3.7f, -4},
        {24.5f, 24},
        {25.5f, 26},
        {8388607.5f, 8388608},
        {8388609.0f, 8388609},
        {-8388607.5f, -8388608},
        {1e9f, INT_MIN / 2},
        {-1e9f, INT_MIN / 2},
        {std::numeric_limits<float>::quiet_NaN(), INT_MIN / 2},
        {std::numeric_limits<float>::infinity(), INT_MIN / 2},
    };
    for (const Case& c : cases) EXPECT_EQ(tb::round_half_even(c.v), c.want) << c.v;
    // Every quarter from -5000 to 5000 and a spread of other floats, against the library's rounding.
    for (int q = -20000; q <= 20000; ++q) {
        const float v = static_cast<float>(q) / 4;
        ASSERT_EQ(tb::round_half_even(v), static_cast<int>(std::nearbyint(v))) << v;
    }
    for (float v = 1e-3f; v < 1e8f; v *= 1.0001f) {
        ASSERT_EQ(tb::round_half_even(v), static_cast<int>(std::nearbyint(v))) << v;
        ASSERT_EQ(tb::round_half_even(-v), static_cast<int>(std::nearbyint(-v))) << v;
    }
}

}  // namespace
