#include "process/engine_environment.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>

#include "testing/scoped_env.hpp"

namespace orvia::process {
namespace {

bool passed_on(const std::string& entry) {
  const ProgramEnvironment environment;
  return std::ranges::find(environment.entries(), entry) != environment.entries().end();
}

TEST(EngineEnvironment, WhatTheEngineGetsStaysWithIt) {
  const testing::ScopedEnv engine("ORVIA_TEST_ENGINE_ONLY", std::nullopt);
  const testing::ScopedEnv users("ORVIA_TEST_USER_SET", "mine");

  set_for_engine("ORVIA_TEST_ENGINE_ONLY", "1");
  set_for_engine("ORVIA_TEST_USER_SET", "engine");

  EXPECT_STREQ(::getenv("ORVIA_TEST_ENGINE_ONLY"), "1");
  EXPECT_FALSE(passed_on("ORVIA_TEST_ENGINE_ONLY=1"));
  // The user's own value wins and is passed on.
  EXPECT_STREQ(::getenv("ORVIA_TEST_USER_SET"), "mine");
  EXPECT_TRUE(passed_on("ORVIA_TEST_USER_SET=mine"));
  // A name that merely begins like an engine variable is not taken for one.
  const testing::ScopedEnv longer("ORVIA_TEST_ENGINE_ONLY_NOT", "2");
  EXPECT_TRUE(passed_on("ORVIA_TEST_ENGINE_ONLY_NOT=2"));
}

}  // namespace
}  // namespace orvia::process
