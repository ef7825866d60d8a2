#pragma once
// The shop's settings record, stored as rows of the key/value table `settings`.
#include <optional>
#include <string>

#include "db.hpp"
#include "json.hpp"

namespace corvane {

struct ShopSettings {
  std::string shop_name = "My Corvane";
  std::string country = "US";
  std::string currency = "USD";
  std::string currency_symbol = "$";
  std::string tax_label = "Sales Tax";
  double tax_rate = 0;
  std::string locale = "en-US";
  std::string trade_preset = "generic";
  std::string item_noun;
  std::string item_noun_plural;
  bool setup_complete = false;
  std::string logo;
  std::string address;
  std::string phone;
  std::string email;
  std::string website;
  std::string tax_id;
  std::string expedited_fee_mode = "off";
  double expedited_fee_amount = 0;
  std::string expedited_fee_label = "Expedited service";
  bool expedited_fee_taxable = true;
  bool tax_after_discount = false;
  bool prevent_oversell = false;
};
void to_json(ojson& j, const ShopSettings& s);
void decode_into(const json& j, ShopSettings& s);

namespace settings {

std::optional<std::string> get_str(Conn& c, std::string_view key);
Status set_str(Conn& c, std::string_view key, std::string_view value);
ShopSettings load(Db& db);
Status save(Db& db, const ShopSettings& s);
bool prevent_oversell(Db& db);
bool tax_after_discount(Db& db);
std::string default_expedited_fee_mode();
std::string default_expedited_fee_label();

// Stored number texts: the shortest text that reads back to the same value, no exponent,
// no fraction part for whole numbers. Parsing takes the whole text or gives none.
std::string format_number(double v);
std::optional<double> parse_number(std::string_view text);

}  // namespace settings
}  // namespace corvane
