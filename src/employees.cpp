#include "employees.hpp"

namespace corvane::employees {

Result<int64_t> count(Conn& c) {
  return c.query_one("SELECT COUNT(*) FROM employees WHERE deleted_at IS NULL",
                     [](const Row& r) { return r.i64(0); });
}

}  // namespace corvane::employees
