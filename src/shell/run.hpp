#pragma once

namespace corvane::shell {

// The process entry: builds the shell and its plugins, runs the setup step and the event loop;
// returns when the main window has closed.
int run(int argc, char** argv);

}  // namespace corvane::shell
