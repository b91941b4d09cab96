#include "shell/gtk/software_gl.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "testing/temp_files.hpp"

namespace orvia::shell::gtk {
namespace {

struct Case {
  const char* name;
  std::vector<std::string> nodes;  // entries made in the DRI directory
  bool directory_exists;
  const char* always_software;
  bool expected;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class SoftwareGl : public ::testing::TestWithParam<Case> {};

TEST_P(SoftwareGl, FollowsRenderNodesAndTheMesaOverride) {
  const Case& c = GetParam();
  testing::TempDir root;
  const auto dri = root.path() / "dri";
  if (c.directory_exists) std::filesystem::create_directory(dri);
  for (const auto& node : c.nodes) testing::write_file(dri / node, "");
  EXPECT_EQ(software_gl(dri, c.always_software), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SoftwareGl,
    ::testing::Values(Case{"NoDriDirectory", {}, false, nullptr, true},
                      Case{"CardWithoutRenderNode", {"card0", "by-path"}, true, nullptr, true},
                      Case{"RenderNode", {"card0", "renderD128"}, true, nullptr, false},
                      Case{"RenderNodeForcedSoftware", {"renderD128"}, true, "true", true},
                      Case{"RenderNodeOverrideOff", {"renderD128"}, true, "0", false},
                      Case{"RenderNodeOverrideEmpty", {"renderD128"}, true, "", false}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvia::shell::gtk
