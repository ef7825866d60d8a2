#pragma once
// Staff records.
#include <cstdint>

#include "db.hpp"

namespace corvane::employees {

// Employees that are not deleted, disabled ones included.
Result<int64_t> count(Conn& c);

}  // namespace corvane::employees
