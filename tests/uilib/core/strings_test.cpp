/*
 * Checks the float, vector and rectangle string helpers against literal expected text.
 */
#include "uilib/UILibStrings.h"

#include <gtest/gtest.h>

using namespace UILib;

TEST(UIStrings, Formats)
{
    struct Case
    {
        float v;
        int precision;
        const char* want;
    };
    // A precision of -1 gives six decimals, and 2.5 at precision 0 gives 2, so ties go to the even
    // digit.
    const Case cases[] = {{1.5f, -1, "1.500000"}, {1.5f, 2, "1.50"}, {2.25f, 0, "2"},
                          {-0.0f, 2, "-0.00"},    {2.5f, 0, "2"},    {1e10f, 1, "10000000000.0"}};
    for (const Case& c : cases) EXPECT_EQ(FloatToString(c.v, c.precision), c.want);
    EXPECT_EQ(VecToString(glm::vec2(1, -0.5f)), "(1.00,-0.50)");
    EXPECT_EQ(VecToString(glm::vec3(1, 2, 3)), "(1.00,2.00,3.00)");
    EXPECT_EQ(VecToString(glm::vec4(0, 0, 0, 1)), "(0.00,0.00,0.00,1.00)");
    // The rectangle prints as position then size: 110 - 10 = 100 wide and 70 - 20 = 50 high.
    EXPECT_EQ(RectToString(ImRect(10, 20, 110, 70)), "(10.00,20.00,100.00,50.00)");
}
