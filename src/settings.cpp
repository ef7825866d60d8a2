/*
 * Maps the shop settings record onto rows of a key/value table and onto JSON, driven by one table
 * that pairs each JSON name with a storage key and a member pointer. load keeps the record's
 * defaults for keys that are missing or unreadable. save writes every field inside one
 * transaction. to_json and decode_into walk the same table. Numbers are stored as fixed-notation
 * text, and booleans as "true" or "false".
 */
#include "settings.hpp"

#include <charconv>
#include <cmath>
#include <variant>

namespace corvane::settings {
namespace {

// One row per field, in the order of the record: the order of the reply and of the writes.
using Member = std::variant<std::string ShopSettings::*, double ShopSettings::*, bool ShopSettings::*>;
struct Field {
  const char* name;
  const char* key;
  Member member;
  bool required;
};

// Each storage key appears once. The required flag only decides whether decode_into demands the
// name in the incoming JSON.
const Field kFields[] = {
    {"shop_name", "shop.name", &ShopSettings::shop_name, true},
    {"country", "shop.country", &ShopSettings::country, true},
    {"currency", "shop.currency", &ShopSettings::currency, true},
    {"currency_symbol", "shop.currency_symbol", &ShopSettings::currency_symbol, true},
    {"tax_label", "shop.tax_label", &ShopSettings::tax_label, true},
    {"tax_rate", "shop.tax_rate", &ShopSettings::tax_rate, true},
    {"locale", "shop.locale", &ShopSettings::locale, true},
    {"trade_preset", "shop.trade_preset", &ShopSettings::trade_preset, true},
    {"item_noun", "shop.item_noun", &ShopSettings::item_noun, false},
    {"item_noun_plural", "shop.item_noun_plural", &ShopSettings::item_noun_plural, false},
    {"setup_complete", "app.setup_complete", &ShopSettings::setup_complete, true},
    {"logo", "shop.logo", &ShopSettings::logo, false},
    {"address", "shop.address", &ShopSettings::address, false},
    {"phone", "shop.phone", &ShopSettings::phone, false},
    {"email", "shop.email", &ShopSettings::email, false},
    {"website", "shop.website", &ShopSettings::website, false},
    {"tax_id", "shop.tax_id", &ShopSettings::tax_id, false},
    {"expedited_fee_mode", "shop.expedited_fee_mode", &ShopSettings::expedited_fee_mode, false},
    {"expedited_fee_amount", "shop.expedited_fee_amount", &ShopSettings::expedited_fee_amount,
     false},
    {"expedited_fee_label", "shop.expedited_fee_label", &ShopSettings::expedited_fee_label,
     false},
    {"expedited_fee_taxable", "shop.expedited_fee_taxable", &ShopSettings::expedited_fee_taxable,
     false},
    {"tax_after_discount", "shop.tax_after_discount", &ShopSettings::tax_after_discount, false},
    {"prevent_oversell", "shop.prevent_oversell", &ShopSettings::prevent_oversell, false},
};

// Joins several lambdas into one visitor, so std::visit picks the branch by member-pointer type.
template <class... F>
struct overloaded : F... {
  using F::operator()...;
};

}  // namespace

std::string format_number(double v) {
  if (v == 0) return "0";  // also turns -0 into 0
  // With no precision given, to_chars writes the shortest digits that read back exactly, so 7.25
  // becomes "7.25" and 8 becomes "8". Fixed notation of the largest double needs over 300 digits,
  // which this buffer holds.
  char buf[400];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  if (ec != std::errc()) return "0";
  return std::string(buf, end);
}

std::optional<double> parse_number(std::string_view text) {
  double v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // from_chars accepts no leading blank or '+', and the end check rejects trailing text, so " 12"
  // and "12abc" both give none.
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  // "inf" and "nan" parse, but no stored amount or rate means them, and the page could not
  // receive them as JSON numbers.
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<std::string> get_str(Conn& c, std::string_view key) {
  auto r = c.query_opt("SELECT value FROM settings WHERE key = ?1",
                       [](const Row& row) { return row.text(0); }, key);
  if (!r) return std::nullopt;
  return *r;
}

Status set_str(Conn& c, std::string_view key, std::string_view value) {
  // An upsert inserts a new key and replaces the value and timestamp of an existing one, so
  // writing a key that is already there does not fail.
  TRY(c.exec(
      "INSERT INTO settings (key, value, updated_at) VALUES (?1, ?2, datetime('now')) "
      "ON CONFLICT(key) DO UPDATE SET value = excluded.value, updated_at = excluded.updated_at",
      key, value));
  return {};
}

ShopSettings load(Db& db) {
  return db.with([](Conn& c) {
    ShopSettings s;
    for (const auto& f : kFields) {
      auto stored = get_str(c, f.key);
      // A key with no stored text leaves the default from ShopSettings in place.
      if (!stored) continue;
      std::visit(overloaded{
                     [&](std::string ShopSettings::*m) { s.*m = *stored; },
                     [&](double ShopSettings::*m) {
                       // A stored text that is not a finite number also keeps the default, so a
                       // damaged tax_rate row reads as 0.
                       if (auto n = parse_number(*stored)) s.*m = *n;
                     },
                     [&](bool ShopSettings::*m) { s.*m = *stored == "true"; },
                 },
                 f.member);
    }
    return s;
  });
}

Status save(Db& db, const ShopSettings& s) {
  return db.with([&](Conn& c) -> Status {
    // All rows or none: a failure part-way must not leave a record mixed from two saves.
    TRY_ASSIGN(Tx tx, Tx::begin(c));
    // The first failing write returns early through TRY, before commit is reached.
    for (const auto& f : kFields) {
      std::string text = std::visit(
          overloaded{
              [&](std::string ShopSettings::*m) { return s.*m; },
              [&](double ShopSettings::*m) { return format_number(s.*m); },
              [&](bool ShopSettings::*m) { return std::string(s.*m ? "true" : "false"); },
          },
          f.member);
      TRY(set_str(c, f.key, text));
    }
    return tx.commit();
  });
}

bool prevent_oversell(Db& db) {
  // Reads one row instead of the whole record. A missing row compares unequal to "true" and gives
  // false, which matches the record's default.
  return db.with([](Conn& c) { return get_str(c, "shop.prevent_oversell") == "true"; });
}
bool tax_after_discount(Db& db) {
  return db.with([](Conn& c) { return get_str(c, "shop.tax_after_discount") == "true"; });
}
// These return the same texts as the defaults in ShopSettings.
std::string default_expedited_fee_mode() { return "off"; }
std::string default_expedited_fee_label() { return "Expedited service"; }

}  // namespace corvane::settings

namespace corvane {

void to_json(ojson& j, const ShopSettings& s) {
  j = ojson::object();
  for (const auto& f : settings::kFields) {
    // One generic lambda serves all three member types, assigning the string, double or bool
    // straight into the JSON value.
    std::visit([&](auto m) { j[f.name] = s.*m; }, f.member);
  }
}

void decode_into(const json& j, ShopSettings& s) {
  codec::Fields r(j, "struct ShopSettings");
  for (const auto& f : settings::kFields) {
    std::visit(
        [&](auto m) {
          // A required name must appear in the JSON, while an optional one may be missing.
          if (f.required)
            r.req(f.name, s.*m);
          else
            r.opt(f.name, s.*m);
        },
        f.member);
  }
}

}  // namespace corvane
