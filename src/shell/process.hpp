#pragma once
// Restarting the program: after a restore or an update the page starts it again.
#include <string>
#include <vector>

#include "plugins.hpp"

namespace corvane::shell {

struct ProcessInfo {
  std::string exe;                // the program file, as it was named at start
  std::vector<std::string> argv;  // the arguments it was started with, argv[0] included
};

// Notes the program file and arguments; call at start, before anything can replace the file.
ProcessInfo current_process(int argc, char** argv);

// Replaces the process with a fresh start of the program file (the new one after an update).
// Returns only on failure.
Status restart(const ProcessInfo& process);

// plugin:process|restart.
void register_process(Plugins& plugins, const ProcessInfo& process);

}  // namespace corvane::shell
