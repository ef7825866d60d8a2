// Built with -ffp-contract=off (CMakeLists.txt): a fused multiply-add would round once where
// the rule rounds twice and move a figure by a cent.
#include "money.hpp"

#include <cmath>

namespace corvane::money {

double round_cents(double amount) {
  double scaled = amount * 100;
  return std::round(scaled) / 100;
}

Status check_lines(std::span<const Line> lines) {
  for (const auto& l : lines) {
    // Written so that a NaN fails too.
    if (!(l.unit_price >= 0) || !(l.qty > 0)) return fail(kBadLine);
  }
  return {};
}

namespace {
// Raised to zero when negative; also turns -0.0 into 0.
double floor_zero(double v) { return v > 0 ? v : 0.0; }
}  // namespace

Totals compute(std::span<const Line> lines, double discount, double tax_rate,
               bool tax_after_discount) {
  double raw = 0, taxable = 0;
  for (const auto& l : lines) {
    double amount = l.qty * l.unit_price;
    raw += amount;
    if (l.taxable) taxable += amount;
  }
  Totals t;
  t.discount = floor_zero(round_cents(discount));
  // The discount falls on taxable and untaxed lines in proportion to their amounts; only
  // the taxable share lowers the base.
  double base = taxable;
  if (tax_after_discount && raw > 0) {
    double share = taxable / raw;
    double off = share * t.discount;
    base = floor_zero(taxable - off);
  }
  double tax = base * tax_rate;
  t.tax = round_cents(tax);
  t.line_totals.reserve(lines.size());
  double sum = 0;
  for (const auto& l : lines) {
    double amount = l.qty * l.unit_price;
    double line_total = round_cents(amount);
    t.line_totals.push_back(line_total);
    sum += line_total;
  }
  t.subtotal = round_cents(sum);
  double less = t.subtotal - t.discount;
  double total = less + t.tax;
  t.total = floor_zero(round_cents(total));
  return t;
}

}  // namespace corvane::money
