#pragma once
// One line as the page sends it for a sale, a quote or invoice, or a job template.
#include <cstdint>
#include <optional>
#include <string>

#include "json.hpp"

namespace corvane {

struct NewLineItem {
  std::optional<int64_t> product_id;  // none for a free line
  std::string description;
  std::string kind;
  double qty = 0;
  double unit_price = 0;
  bool taxable = false;
};
void decode_into(const json& j, NewLineItem& i);
// Written back in the same order (job templates return their lines as they were sent).
void to_json(ojson& j, const NewLineItem& i);

}  // namespace corvane
