// One staff sign-in (an Argon2id verification under the Db lock) and one backup of a 50 MB
// database, next to a plain copy of the same file for scale.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "backup.hpp"
#include "employees.hpp"

namespace fs = std::filesystem;
using namespace corvane;

namespace {

// Fixed 64-character key passed to Db::open_with_key, so every benchmark database is opened with
// the same key whatever machine runs it.
const std::string kKey(64, 'c');

struct BenchDir {
  fs::path path;
  BenchDir() {
    // The name joins the process id and a random number, so concurrent runs or a leftover
    // directory from an earlier run do not collide.
    path = fs::temp_directory_path() / ("corvane-bench-" + std::to_string(::getpid()) + "-" +
                                        std::to_string(std::random_device{}()));
    fs::create_directories(path);
  }
  ~BenchDir() {
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing if removal fails; a failed
    // cleanup is ignored.
    fs::remove_all(path, ec);
  }
};

std::shared_ptr<Db> open_db(const fs::path& dir) {
  auto db = Db::open_with_key(dir / "corvane.db", kKey);
  // Throwing here aborts the benchmark that called it, since there is no Result to hand back
  // through benchmark::State.
  if (!db) throw std::runtime_error(db.error().text());
  return *db;
}

void BM_SignIn(benchmark::State& state) {
  BenchDir dir;
  auto db = open_db(dir.path);
  // The hash is made once, outside the timed loop, so BM_SignIn times only verification;
  // BM_HashPassword times hashing on its own.
  std::optional<Secret> hash(*employees::hash_password(Secret("counter-pw")));
  NewEmployee in{"Tess", "technician", std::nullopt};
  int64_t id = *db->with([&](Conn& c) { return employees::create(c, in, hash); });
  const std::optional<Secret> pw(Secret("counter-pw"));
  for (auto _ : state) {
    // Each iteration goes through db->with, so taking the Db lock is part of the measured sign-in.
    auto e = db->with([&](Conn& c) { return employees::sign_in(c, id, pw); });
    if (!e) state.SkipWithError(e.error().text().c_str());
  }
}
BENCHMARK(BM_SignIn)->Unit(benchmark::kMillisecond);

void BM_HashPassword(benchmark::State& state) {
  Secret pw("counter-pw");
  for (auto _ : state) benchmark::DoNotOptimize(employees::hash_password(pw));
}
BENCHMARK(BM_HashPassword)->Unit(benchmark::kMillisecond);

// A database of about 50 MB, made once for both file benchmarks.
struct BigDb {
  BenchDir dir;
  // dir is declared before db, so the directory already exists when open_db runs; reordering these
  // members would open a database under a path that is not yet set.
  std::shared_ptr<Db> db = open_db(dir.path);
  uintmax_t bytes = 0;
  BigDb() {
    auto st = db->with([](Conn& c) -> Status {
      TRY(c.exec("CREATE TABLE filler (b BLOB)"));
      // 12,500 rows of 4,000 random bytes make about 50,000,000 bytes of payload; random blobs
      // keep the file from being smaller than the data.
      TRY(c.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE "
                 "i < 12500) INSERT INTO filler SELECT randomblob(4000) FROM n"));
      // Truncating the WAL moves every row into the main file, so its size, read next, covers the
      // whole database and the copy benchmark copies all of it.
      TRY(c.batch("PRAGMA wal_checkpoint(TRUNCATE);"));
      return {};
    });
    if (!st) throw std::runtime_error(st.error().text());
    bytes = fs::file_size(dir.path / "corvane.db");
  }
};
BigDb& big() {
  // A function-local static builds the database once, on first use, for both file benchmarks, and
  // removes its directory at program exit.
  static BigDb b;
  return b;
}

void BM_Backup50MB(benchmark::State& state) {
  BigDb& b = big();
  fs::path dest = b.dir.path / "backup.db";
  Secret pass("bench passphrase");
  for (auto _ : state) {
    auto st = backup::export_encrypted(*b.db, dest, pass);
    if (!st) state.SkipWithError(st.error().text().c_str());
  }
  // Iterations times the file size gives the throughput figure; for example, 3 iterations of
  // 50,000,000 bytes report 150,000,000 bytes.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * b.bytes));
}
BENCHMARK(BM_Backup50MB)->Unit(benchmark::kMillisecond)->UseRealTime();

// The yardstick: copying the same file, with and without forcing it to disk.
void BM_CopyFile50MB(benchmark::State& state) {
  BigDb& b = big();
  fs::path dest = b.dir.path / "copy.db";
  for (auto _ : state) {
    fs::copy_file(b.dir.path / "corvane.db", dest, fs::copy_options::overwrite_existing);
    // range(0) is the Arg registered below: 0 times the bare copy, 1 adds an fsync so the copy
    // reaches the disk.
    if (state.range(0)) {
      int fd = ::open(dest.c_str(), O_RDONLY);
      ::fsync(fd);
      ::close(fd);
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * b.bytes));
}
// Real time is used because most of the cost is I/O waiting, which CPU time would leave out.
BENCHMARK(BM_CopyFile50MB)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
