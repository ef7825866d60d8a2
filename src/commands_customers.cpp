#include "commands.hpp"

namespace corvane {
std::vector<Command> customer_commands() { return {}; }
}  // namespace corvane
