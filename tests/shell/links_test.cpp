#include "links.hpp"

#include <gtest/gtest.h>

namespace corvane::shell {
namespace {

TEST(ClassifyNavigation, KeepsTheWindowOnTheApp) {
  struct Case {
    const char* uri;
    Navigation expected;
  } cases[] = {
      {"corvane://app/index.html", Navigation::App},
      {"corvane://app/#/tickets/3", Navigation::App},
      {"corvane://app", Navigation::App},
      {"CORVANE://app/index.html", Navigation::App},
      {"about:blank", Navigation::App},
      {"corvane://app.example/index.html", Navigation::Refused},
      {"corvane://app@evil/index.html", Navigation::Refused},
      {"corvane://other/index.html", Navigation::Refused},
      {"https://example.com/", Navigation::External},
      {"HTTP://example.com/", Navigation::External},
      {"mailto:shop@example.com", Navigation::External},
      {"tel:+15550100", Navigation::External},
      {"sms:+15550100", Navigation::External},
      {"file:///etc/passwd", Navigation::Refused},
      {"javascript:alert(1)", Navigation::Refused},
      {"data:text/html,<b>x</b>", Navigation::Refused},
      {"blob:corvane://app/6f1c2a9e-3b7d-4c55-9a1e-0d2f4b8c7e11", Navigation::Download},
      {"blob:corvane://app.evil/6f1c2a9e", Navigation::Refused},
      {"blob:https://example.com/6f1c2a9e", Navigation::Refused},
      {"blob:null/6f1c2a9e", Navigation::Refused},
      {"ftp://example.com/", Navigation::Refused},
      {"https://exa mple.com/", Navigation::Refused},
      {"https://example.com/\n", Navigation::Refused},
      {"relative/path", Navigation::Refused},
      {"", Navigation::Refused},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.uri);
    EXPECT_EQ(classify_navigation(c.uri), c.expected);
  }
}

TEST(UriScheme, OnlyWellFormedSchemes) {
  // A scheme must start with a letter and may contain "+"; it is returned in lower case. A text
  // with no colon, or with nothing before it, gives an empty string.
  EXPECT_EQ(uri_scheme("HttpS://x"), "https");
  EXPECT_EQ(uri_scheme("web+app:x"), "web+app");
  EXPECT_EQ(uri_scheme(":nothing"), "");
  EXPECT_EQ(uri_scheme("1http://x"), "");
  EXPECT_EQ(uri_scheme("no-colon"), "");
}

}  // namespace
}  // namespace corvane::shell
