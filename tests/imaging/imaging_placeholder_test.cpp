/*
 * An empty test, named Builds, that links against the imaging test target.
 */
#include <gtest/gtest.h>
TEST(imagingLayer, Builds) {}
