#include "commands.hpp"

namespace corvane {
std::vector<Command> ticket_commands() { return {}; }
}  // namespace corvane
