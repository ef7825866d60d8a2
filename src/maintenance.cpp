/*
 * Runs the database's weekly upkeep on a detached thread that checks every 30 minutes whether a
 * pass is due. A pass is due when no last run is stored, it cannot be read, or it is earlier than
 * the latest week boundary, Sunday 03:00 local time. A pass checkpoints the log, optimizes,
 * vacuums and then records the time. The time is stored as local RFC 3339 text and parsed back
 * with its offset, so the comparison is made in absolute time. The calendar helpers cope with
 * 03:00 being skipped or repeated by daylight-saving changes.
 */
#include "maintenance.hpp"

#include <cstdio>
#include <ctime>
#include <iostream>
#include <thread>
#include <tuple>

#include "settings.hpp"

namespace corvane::maintenance {
namespace {

using namespace std::chrono;

bool same_wall_clock(time_t t, const std::tm& want) {
  std::tm got{};
  localtime_r(&t, &got);
  return got.tm_year == want.tm_year && got.tm_mon == want.tm_mon &&
         got.tm_mday == want.tm_mday && got.tm_hour == want.tm_hour &&
         got.tm_min == want.tm_min && got.tm_sec == want.tm_sec;
}

// Lexicographic order of two local wall-clock readings, down to the second.
bool wall_clock_before(const std::tm& a, const std::tm& b) {
  auto key = [](const std::tm& t) {
    return std::tuple(t.tm_year, t.tm_mon, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
  };
  return key(a) < key(b);
}

// The first instant whose local wall clock shows `want` or later, searched within a day of
// `near`; none when the wall clock does not cross `want` there.
std::optional<time_t> first_at_or_after(const std::tm& want, time_t near) {
  auto reached = [&](time_t t) {
    std::tm got{};
    localtime_r(&t, &got);
    return !wall_clock_before(got, want);
  };
  // Requires lo to be before want and hi at or after it. Halving keeps that, so when they are one
  // second apart, hi is the first second that shows want.
  time_t lo = near - 86400, hi = near + 86400;
  if (reached(lo) || !reached(hi)) return std::nullopt;
  while (hi - lo > 1) {
    time_t mid = lo + (hi - lo) / 2;
    (reached(mid) ? hi : lo) = mid;
  }
  return hi;
}

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t days_from_civil(int64_t y, unsigned m, unsigned d) {
  // Years are counted from March so a leap day falls at year end. For 1970-01-01: y=1969, era=4,
  // yoe=369, doy=306, doe=135080, and 4*146097+135080-719468 = 0.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

}  // namespace

Instant week_boundary(Instant now) {
  time_t now_s = Clock::to_time_t(now);
  // to_time_t truncates toward zero; for instants before 1970 step back one second.
  if (Clock::from_time_t(now_s) > now) --now_s;
  std::tm local{};
  localtime_r(&now_s, &local);

  std::tm want = local;
  want.tm_hour = 3;
  want.tm_min = 0;
  want.tm_sec = 0;
  // Today's 03:00 may occur once, twice (clocks set back: take the earlier) or not at all
  // (clocks set forward across it: take the first instant after the gap, so that one pass
  // that day is due, not every pass). mktime resolves the wall clock under each DST
  // assumption; keep the results that really show 03:00.
  std::optional<time_t> best;
  for (int dst : {0, 1}) {
    std::tm t = want;
    t.tm_isdst = dst;
    time_t r = mktime(&t);
    if (r == static_cast<time_t>(-1)) continue;
    // Under the wrong tm_isdst guess, mktime shifts the time by an hour, and this check drops that
    // result.
    if (!same_wall_clock(r, want)) continue;
    if (!best || r < *best) best = r;
  }
  if (!best) best = first_at_or_after(want, now_s);
  // If 03:00 cannot be found at all, the current instant serves as the base.
  Instant base = best ? Clock::from_time_t(*best) : now;
  // tm_wday is 0 on Sunday. On a Wednesday at 10:00 the base is Wednesday 03:00, and three days
  // back gives Sunday 03:00.
  Instant boundary = base - seconds(86400LL * local.tm_wday);
  // On a Sunday before 03:00 the boundary is later today, so the previous Sunday's is used.
  if (boundary > now) boundary -= seconds(604800);
  return boundary;
}

std::string format_rfc3339_local(Instant t) {
  auto ns_total = duration_cast<nanoseconds>(t.time_since_epoch()).count();
  int64_t secs = ns_total / 1'000'000'000;
  int64_t nanos = ns_total % 1'000'000'000;
  // Division truncates toward zero: -1.5 s gives secs -1 and nanos -500000000, corrected to -2 and
  // 500000000.
  if (nanos < 0) {
    nanos += 1'000'000'000;
    --secs;
  }
  time_t s = static_cast<time_t>(secs);
  std::tm lt{};
  localtime_r(&s, &lt);
  char buf[64];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &lt);
  std::string out = buf;
  if (nanos != 0) {
    char frac[16];
    // Uses the shortest of 3, 6 or 9 digits that loses nothing: 120 ms gives ".120", 1000 ns gives
    // ".000001", and 1500 ns gives ".000001500".
    if (nanos % 1'000'000 == 0)
      std::snprintf(frac, sizeof frac, ".%03lld", static_cast<long long>(nanos / 1'000'000));
    else if (nanos % 1'000 == 0)
      std::snprintf(frac, sizeof frac, ".%06lld", static_cast<long long>(nanos / 1'000));
    else
      std::snprintf(frac, sizeof frac, ".%09lld", static_cast<long long>(nanos));
    out += frac;
  }
  // tm_gmtoff is seconds east of UTC, so -16200 prints "-04:30".
  long off = lt.tm_gmtoff;
  char sign = off < 0 ? '-' : '+';
  if (off < 0) off = -off;
  char zone[32];
  std::snprintf(zone, sizeof zone, "%c%02ld:%02ld", sign, off / 3600, (off % 3600) / 60);
  return out + zone;
}

std::optional<Instant> parse_rfc3339(std::string_view s) {
  auto digits = [&](size_t pos, size_t n, int& out) {
    if (pos + n > s.size()) return false;
    out = 0;
    for (size_t i = 0; i < n; ++i) {
      char c = s[pos + i];
      if (c < '0' || c > '9') return false;
      out = out * 10 + (c - '0');
    }
    return true;
  };
  int Y, M, D, h, m, sec;
  // At least 20 characters are needed: 19 for date and time plus a zone. The separator may be T, t
  // or a space.
  if (!digits(0, 4, Y) || s.size() < 20 || s[4] != '-' || !digits(5, 2, M) || s[7] != '-' ||
      !digits(8, 2, D) || (s[10] != 'T' && s[10] != 't' && s[10] != ' ') || !digits(11, 2, h) ||
      s[13] != ':' || !digits(14, 2, m) || s[16] != ':' || !digits(17, 2, sec))
    return std::nullopt;
  if (M < 1 || M > 12 || D < 1 || D > 31 || h > 23 || m > 59 || sec > 60) return std::nullopt;
  size_t pos = 19;
  int64_t nanos = 0;
  if (pos < s.size() && s[pos] == '.') {
    ++pos;
    size_t start = pos;
    int64_t scale = 100'000'000;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
      // After nine digits the scale reaches 0, so further digits are read but add nothing.
      nanos += (s[pos] - '0') * scale;
      scale /= 10;
      ++pos;
    }
    if (pos == start) return std::nullopt;
  }
  // A zone is required. Text with no Z or offset is refused.
  if (pos >= s.size()) return std::nullopt;
  int64_t offset = 0;
  if (s[pos] == 'Z' || s[pos] == 'z') {
    ++pos;
  } else if (s[pos] == '+' || s[pos] == '-') {
    int oh, om;
    if (!digits(pos + 1, 2, oh) || pos + 3 >= s.size() || s[pos + 3] != ':' ||
        !digits(pos + 4, 2, om) || oh > 23 || om > 59)
      return std::nullopt;
    // The offset is subtracted below, so 10:00+02:00 becomes 08:00 UTC.
    offset = (oh * 3600 + om * 60) * (s[pos] == '-' ? -1 : 1);
    pos += 6;
  } else {
    return std::nullopt;
  }
  if (pos != s.size()) return std::nullopt;
  int64_t days = days_from_civil(Y, M, D);
  int64_t secs = days * 86400 + h * 3600 + m * 60 + sec - offset;
  return Instant(duration_cast<Clock::duration>(seconds(secs) + nanoseconds(nanos)));
}

std::optional<Instant> last_run(Db& db) {
  // A missing or unreadable value gives none, and the pass is then due.
  auto text = db.with([](Conn& c) { return settings::get_str(c, kLastRunKey); });
  if (!text) return std::nullopt;
  return parse_rfc3339(*text);
}

Status optimize(Db& db) {
  return db.with([](Conn& c) -> Status {
    // Any failing step returns early, before set_last_run, so the next check 30 minutes later
    // tries again.
    TRY(c.batch("PRAGMA wal_checkpoint(TRUNCATE); PRAGMA optimize;"));
    TRY(c.batch("VACUUM;"));
    return {};
  });
}

Status set_last_run(Db& db, Instant when) {
  std::string text = format_rfc3339_local(when);
  return db.with([&](Conn& c) { return settings::set_str(c, kLastRunKey, text); });
}

Result<bool> maybe_optimize_at(Db& db, Instant now) {
  Instant boundary = week_boundary(now);
  if (auto last = last_run(db); last && *last >= boundary) return false;
  TRY(optimize(db));
  // Stores the time the check started, not when the pass finished.
  TRY(set_last_run(db, now));
  return true;
}

Result<bool> maybe_optimize(Db& db) { return maybe_optimize_at(db, Clock::now()); }

void spawn(std::shared_ptr<Db> db) {
  try {
    std::thread([db = std::move(db)] {
      for (;;) {
        (void)maybe_optimize(*db);
        // Failures are ignored, and the loop simply checks again after 1800 s.
        std::this_thread::sleep_for(std::chrono::seconds(1800));
      }
    }).detach();
  } catch (const std::system_error&) {
    // If the thread cannot be created, the process exits.
    std::cerr << "failed to spawn thread\n";
    std::exit(1);
  }
}

}  // namespace corvane::maintenance
