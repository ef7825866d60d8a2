// The page's client and the back end's command table must not drift apart.
#include <fstream>
#include <set>

#include "lib.hpp"
#include "test_support.hpp"

namespace {

TEST(CommandNames, EveryRegisteredCommandIsSentByThePage) {
  std::ifstream in(CORVANE_SOURCE_DIR "/ui/src/lib/commandNames.json");
  ASSERT_TRUE(in);
  auto names = corvane::json::parse(in);
  std::set<std::string> page;
  for (const auto& n : names["api"]) page.insert(n.get<std::string>());
  for (const auto& n : names["direct"]) page.insert(n.get<std::string>());
  // 136 through the client, 3 straight through the bridge: the whole command interface.
  EXPECT_EQ(page.size(), 139u);
  for (const auto& n : corvane::command_names()) {
    EXPECT_TRUE(page.count(n)) << n << " is registered but the page never sends it";
  }
}

}  // namespace
