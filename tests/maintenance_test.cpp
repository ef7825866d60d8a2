#include "maintenance.hpp"
#include "settings.hpp"
#include "test_support.hpp"
#include "zone_scope.hpp"

using namespace corvane;
using namespace std::chrono;
using maintenance::Instant;

namespace {

using test::ZoneScope;

Instant at(const char* rfc3339) {
  auto t = maintenance::parse_rfc3339(rfc3339);
  EXPECT_TRUE(t) << rfc3339;
  return t.value_or(Instant{});
}

TEST(Maintenance, WeekBoundary) {
  struct Case {
    const char* tz;
    const char* now;
    const char* boundary;
  } cases[] = {
      {"UTC", "2026-03-08T03:30:00+00:00", "2026-03-08T03:00:00+00:00"},  // a Sunday
      {"UTC", "2026-03-08T02:30:00+00:00", "2026-03-01T03:00:00+00:00"},
      {"UTC", "2026-03-08T03:00:00+00:00", "2026-03-08T03:00:00+00:00"},
      {"UTC", "2026-03-14T23:00:00+00:00", "2026-03-08T03:00:00+00:00"},  // Saturday
      // Europe/Berlin: clocks go forward 2026-03-29 02:00 → 03:00 (03:00 exists) and back
      // 2026-10-25 03:00 → 02:00 (03:00 occurs once, after the change).
      {"Europe/Berlin", "2026-03-31T12:00:00+02:00", "2026-03-29T03:00:00+02:00"},
      // A DST change in the past week moves the boundary an hour off 03:00 local: with
      // summer time starting on Wednesday 2026-04-01, Thursday's boundary is the Sunday
      // before at 02:00 standard time.
      {"XST8XDT,M4.1.3/2,M10.5.0/3", "2026-04-02T12:00:00-07:00",
       "2026-03-29T02:00:00-08:00"},
      // Where today's 03:00 does not exist (02:30 jumps to 03:30), the first instant after
      // the gap.
      {"XST8XDT,M4.1.0/2:30,M10.5.0/3", "2026-04-05T04:00:00-07:00",
       "2026-04-05T03:30:00-07:00"},
      {"Europe/Helsinki", "2026-03-29T12:00:00+03:00", "2026-03-29T04:00:00+03:00"},
      {"Europe/Helsinki", "2026-03-29T02:59:59+02:00", "2026-03-22T03:00:00+02:00"},
      // Where it occurs twice (03:30 daylight falls back to 02:30), the earlier one.
      {"XST8XDT,M4.1.0/2,M10.5.0/3:30", "2026-10-25T12:00:00-08:00",
       "2026-10-25T03:00:00-07:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tz) + " " + c.now);
    ZoneScope z(c.tz);
    EXPECT_EQ(maintenance::format_rfc3339_local(maintenance::week_boundary(at(c.now))),
              maintenance::format_rfc3339_local(at(c.boundary)));
  }
}

TEST(Maintenance, Rfc3339) {
  ZoneScope z("Europe/Berlin");
  EXPECT_EQ(maintenance::format_rfc3339_local(at("2026-03-08T02:12:45.25Z")),
            "2026-03-08T03:12:45.250+01:00");
  EXPECT_EQ(maintenance::format_rfc3339_local(at("2026-07-08T02:12:45Z")),
            "2026-07-08T04:12:45+02:00");
  EXPECT_EQ(maintenance::format_rfc3339_local(at("2026-07-08T02:12:45.000123Z")),
            "2026-07-08T04:12:45.000123+02:00");
  {
    ZoneScope utc("UTC");
    EXPECT_EQ(maintenance::format_rfc3339_local(at("2026-07-08T02:12:45+05:30")),
              "2026-07-07T20:42:45+00:00");
  }
  for (const char* bad : {"", "2026-03-08", "2026-03-08 03:00:00", "2026-03-08T03:00:00+0100",
                          "yesterday", "2026-13-08T03:00:00Z", "2026-03-08T03:00:00Zjunk"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(maintenance::parse_rfc3339(bad));
  }
}

TEST(Maintenance, AtMostOnePassPerWeek) {
  ZoneScope z("UTC");
  corvane::test::TestApp app;
  Db& db = app.db();
  auto stored = [&] {
    return db.with([](Conn& c) { return settings::get_str(c, maintenance::kLastRunKey); });
  };
  // First start: nothing recorded, so a pass runs and records its start time.
  EXPECT_EQ(maintenance::maybe_optimize_at(db, at("2026-03-14T23:00:00Z")), true);
  EXPECT_EQ(stored(), "2026-03-14T23:00:00+00:00");
  EXPECT_EQ(maintenance::maybe_optimize_at(db, at("2026-03-15T02:30:00Z")), false);
  EXPECT_EQ(maintenance::maybe_optimize_at(db, at("2026-03-15T03:30:00Z")), true);
  // Exactly at the boundary with the last run a second earlier: due.
  ASSERT_TRUE(maintenance::set_last_run(db, at("2026-03-22T02:59:59Z")));
  EXPECT_EQ(maintenance::maybe_optimize_at(db, at("2026-03-22T03:00:00Z")), true);
  // A malformed value counts as no run and is replaced.
  ASSERT_TRUE(db.with([](Conn& c) { return settings::set_str(c, maintenance::kLastRunKey, "soon"); }));
  EXPECT_EQ(maintenance::maybe_optimize_at(db, at("2026-03-22T04:00:00Z")), true);
  EXPECT_EQ(stored(), "2026-03-22T04:00:00+00:00");
  // Another offset is compared by its absolute time.
  ASSERT_TRUE(db.with([](Conn& c) {
    return settings::set_str(c, maintenance::kLastRunKey, "2026-03-22T05:00:00+02:00");
  }));  // 03:00Z, exactly the boundary: not earlier, so not due
  EXPECT_EQ(maintenance::maybe_optimize_at(db, at("2026-03-23T10:00:00Z")), false);
  // The clock set back before the recorded time: nothing until a later boundary.
  ASSERT_TRUE(maintenance::set_last_run(db, at("2026-04-01T00:00:00Z")));
  EXPECT_EQ(maintenance::maybe_optimize_at(db, at("2026-03-24T10:00:00Z")), false);
}

// Helsinki springs forward at 03:00 (to 04:00), so 03:00 never shows that Sunday: a pass
// every 30 minutes through the day still finds exactly one due.
TEST(Maintenance, OnePassOnASpringForwardSunday) {
  ZoneScope z("Europe/Helsinki");
  corvane::test::TestApp app;
  Db& db = app.db();
  ASSERT_TRUE(maintenance::set_last_run(db, at("2026-03-22T12:00:00+02:00")));
  int due = 0;
  for (Instant t = at("2026-03-29T00:00:00+02:00"); t < at("2026-03-30T00:00:00+03:00");
       t += minutes(30)) {
    auto r = maintenance::maybe_optimize_at(db, t);
    ASSERT_TRUE(r) << r.error().text();
    due += *r;
  }
  EXPECT_EQ(due, 1);
}

}  // namespace
