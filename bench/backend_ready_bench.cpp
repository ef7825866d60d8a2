// backend_ready_ms on an existing database of about 50 MB: builds the file once under a
// private XDG_DATA_HOME, then starts corvane-driver repeatedly and reads its "[startup]" line.
//   backend_ready_bench <path of corvane-driver> [runs]
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "db.hpp"
#include "maintenance.hpp"
#include "app.hpp"

using namespace corvane;
namespace fs = std::filesystem;

// Opens the database at `path`, adds 100,000 customers inside one BEGIN/COMMIT, then records a
// maintenance run and truncates the write-ahead log so the rows sit in the main file that main()
// measures.
static void build_fixture(const fs::path& path) {
  auto db = Db::open(path);
  if (!db) throw std::runtime_error(db.error().text());
  (*db)->with([](Conn& c) {
    (void)c.batch("BEGIN");
    // The 400-byte note on every row supplies most of the bulk: 100,000 rows × 400 bytes is about
    // 40 MB before names, phones, emails and indexes.
    std::string note(400, 'n');
    for (int i = 0; i < 100000; ++i) {
      (void)c.exec("INSERT INTO customers (name, phone, email, notes) VALUES (?1, ?2, ?3, ?4)",
                   "Customer " + std::to_string(i), "555-" + std::to_string(1000000 + i),
                   "c" + std::to_string(i) + "@example.test", note);
    }
    (void)c.batch("COMMIT");
  });
  // A recorded maintenance run, so the measured starts are ordinary ones.
  (void)maintenance::set_last_run(**db, maintenance::Clock::now());
  (*db)->with([](Conn& c) { (void)c.batch("PRAGMA wal_checkpoint(TRUNCATE)"); });
}

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: backend_ready_bench <corvane-driver> [runs]\n";
    return 2;
  }
  // 15 runs unless a count is given; std::stoi throws on text that is not a number.
  int runs = argc > 2 ? std::stoi(argv[2]) : 15;
  // The process id in the folder name keeps two benchmarks run at once from sharing a fixture.
  fs::path home = fs::temp_directory_path() / ("corvane-bench-" + std::to_string(getpid()));
  // Set before the fixture is built and before any popen, so every started driver inherits it and
  // opens the same file under home/kAppId.
  setenv("XDG_DATA_HOME", home.c_str(), 1);
  fs::path dir = home / kAppId;
  fs::create_directories(dir);
  build_fixture(dir / "corvane.db");
  // Integer division rounds down: 52,428,800 bytes prints as 50.
  std::cout << "database size: " << fs::file_size(dir / "corvane.db") / (1024 * 1024) << " MiB\n";

  std::vector<long> ready, open;
  for (int i = 0; i < runs; ++i) {
    // Standard input is closed off and standard error joined to the pipe, so the "[startup]" line
    // is read whichever stream it is written to.
    std::string cmd = std::string(argv[1]) + " </dev/null 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    char line[256] = {};
    while (fgets(line, sizeof line, p)) {
      long a = 0, b = 0;
      // Only lines where both figures parse count; a run that prints no such line adds nothing to
      // either list.
      if (sscanf(line, "[startup] db_open=%ldms backend_ready=%ldms", &a, &b) == 2) {
        open.push_back(a);
        ready.push_back(b);
      }
    }
    pclose(p);
  }
  // Each list is sorted on its own, so the two medians may come from different runs; index size/2
  // takes the upper middle, e.g. 15 runs gives index 7.
  std::sort(ready.begin(), ready.end());
  std::sort(open.begin(), open.end());
  if (ready.empty()) {
    std::cerr << "no [startup] line seen\n";
    return 1;
  }
  std::cout << "runs: " << ready.size() << "  db_open median " << open[open.size() / 2]
            << " ms  backend_ready median " << ready[ready.size() / 2] << " ms (min "
            << ready.front() << ", max " << ready.back() << ")\n";
  // Deletes the whole private data home, database included.
  fs::remove_all(home);
  return 0;
}
