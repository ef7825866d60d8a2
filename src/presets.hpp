#pragma once
// Ready-made item types and fields for each trade, seeded into an empty installation.
#include <string_view>

#include "db.hpp"

namespace corvane::presets {

// Writes the item types of the trade `preset` (an unknown key gets one generic type) while no
// item type exists; otherwise does nothing. All of it or nothing is written.
Status seed_trade(Db& db, std::string_view preset);

}  // namespace corvane::presets
