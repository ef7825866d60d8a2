#include "process.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>

namespace corvane::shell {

ProcessInfo current_process(int argc, char** argv) {
  ProcessInfo p;
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  p.exe = ec ? "/proc/self/exe" : exe.string();
  for (int i = 0; i < argc; ++i) p.argv.emplace_back(argv[i]);
  return p;
}

Status restart(const ProcessInfo& process) {
  // /proc/self/exe names the file this process was loaded from, which an installed update has
  // replaced; the path noted at start names the file now in its place.
  std::error_code ec;
  std::string exe = std::filesystem::exists(process.exe, ec) ? process.exe : "/proc/self/exe";
  std::vector<char*> argv;
  for (const auto& a : process.argv) argv.push_back(const_cast<char*>(a.c_str()));
  if (argv.empty()) argv.push_back(const_cast<char*>(exe.c_str()));
  argv.push_back(nullptr);
  std::cerr.flush();
  ::execv(exe.c_str(), argv.data());
  return fail(std::string("Couldn't restart the program: ") + std::strerror(errno));
}

void register_process(Plugins& plugins, const ProcessInfo& process) {
  plugins.add_sync("plugin:process|restart", [process](const json&) -> Result<ojson> {
    TRY(restart(process));
    return ojson(nullptr);
  });
}

}  // namespace corvane::shell
