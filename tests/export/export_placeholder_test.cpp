/*
 * An empty test that passes as long as the export test target builds.
 */
#include <gtest/gtest.h>
TEST(exportLayer, Builds) {}
