#pragma once
// The one rule by which a priced record (a sale, a quote, an invoice) turns its lines, a
// discount and a tax rate into the stored figures. Amounts are doubles of whole currency
// units; every stored figure is rounded to cents.
#include <span>
#include <string>
#include <vector>

#include "error.hpp"

namespace corvane::money {

// Times 100, nearest whole number with ties away from zero, divided by 100. The tie is
// decided on the double the multiplication produced: 1.005 gives 1.00, 2.345 gives 2.35.
double round_cents(double amount);

struct Line {
  double qty = 0;
  double unit_price = 0;
  bool taxable = false;
};

struct Totals {
  std::vector<double> line_totals;  // one per line, in line order
  double subtotal = 0;
  double discount = 0;  // the requested discount rounded, never negative
  double tax = 0;
  double total = 0;
};

inline constexpr const char* kBadLine =
    "line prices can't be negative and quantities must be greater than zero";

// Every price at least 0 and every quantity above 0, or kBadLine.
Status check_lines(std::span<const Line> lines);

// The figures of a record. Sums run in line order, and the operation order is part of the
// rule: the same inputs must always give the same cents.
Totals compute(std::span<const Line> lines, double discount, double tax_rate,
               bool tax_after_discount);

// The lines of any record with qty, unit_price and taxable members.
template <class Item>
std::vector<Line> lines_of(const std::vector<Item>& items) {
  std::vector<Line> out;
  out.reserve(items.size());
  for (const auto& i : items) out.push_back({i.qty, i.unit_price, i.taxable});
  return out;
}

}  // namespace corvane::money
