#include "commands.hpp"

namespace corvane {
std::vector<Command> staff_commands() { return {}; }
}  // namespace corvane
