#include <gtest/gtest.h>

extern "C" int ravo_header_from_c(void);

// Version length plus two calls that fail on card index 12.
TEST(HeaderFromC, CallsTheLibrary) { EXPECT_EQ(ravo_header_from_c(), 4); }
