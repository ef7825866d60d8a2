/*
 * Confirms the test build links and that AppError::db prefixes its text with "database error: ".
 */
#include <gtest/gtest.h>
#include "error.hpp"
TEST(Smoke, Builds) { EXPECT_EQ(corvane::AppError::db("x").text(), "database error: x"); }
