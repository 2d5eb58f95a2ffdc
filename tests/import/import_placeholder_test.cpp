/*
 * An empty test body that passes whenever this test file compiles and links.
 */
#include <gtest/gtest.h>
TEST(importLayer, Builds) {}
