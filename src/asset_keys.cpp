// Keys of item types and fields, and the stored form of choices and field values.
#include <cstdint>

#include "assets.hpp"
#include "text.hpp"

namespace corvane::assets {

std::string slugify(std::string_view label) {
  std::string trimmed = text::trim(label);
  std::string key;
  bool in_run = false;  // the previous character appended a "_"
  auto keep = [&](char ch) {
    key += ch;
    in_run = false;
  };
  auto other = [&] {
    if (!in_run) key += '_';
    in_run = true;
  };
  for (std::size_t i = 0; i < trimmed.size();) {
    char32_t cp = text::next_code_point(trimmed, i);
    if (cp >= 'A' && cp <= 'Z') {
      keep(static_cast<char>(cp - 'A' + 'a'));
    } else if ((cp >= 'a' && cp <= 'z') || (cp >= '0' && cp <= '9')) {
      keep(static_cast<char>(cp));
    } else if (cp == 0x212A) {
      keep('k');  // KELVIN SIGN lower-cases to the ASCII letter
    } else if (cp == 0x0130) {
      keep('i');  // capital I with dot above lower-cases to "i" and a combining dot
      other();
    } else {
      other();  // every other character lower-cases to something that is not ASCII
    }
  }
  auto first = key.find_first_not_of('_');
  if (first == std::string::npos) return "type";
  auto last = key.find_last_not_of('_');
  return key.substr(first, last - first + 1);
}

Result<std::string> dedupe_key(const std::string& base,
                               const std::function<Result<bool>(const std::string&)>& taken) {
  TRY_ASSIGN(bool used, taken(base));
  if (!used) return base;
  for (int64_t n = 2; n <= INT32_MAX; ++n) {
    std::string candidate = base + "_" + std::to_string(n);
    TRY_ASSIGN(bool t, taken(candidate));
    if (!t) return candidate;
  }
  return fail("No free key is left for " + base + ".");
}

Result<std::string> stored_text(const json& v) {
  try {
    return v.dump();
  } catch (const json::exception& e) {
    return std::unexpected(AppError::json(e.what()));
  }
}

json parse_stored(const std::optional<std::string>& text) {
  if (!text) return nullptr;
  return codec::parse_stored(*text);
}

Result<std::optional<std::string>> normalize_options(std::string_view field_type,
                                                     const std::optional<json>& options) {
  if (field_type != "select") return std::nullopt;
  if (!options || !options->is_array() || options->empty())
    return fail("A dropdown field needs at least one choice.");
  TRY_ASSIGN(std::string text, stored_text(*options));
  return text;
}

}  // namespace corvane::assets
