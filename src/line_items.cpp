/*
 * Decodes and encodes a line item through the codec, in one member order both ways. Every member
 * is read with req, so only product_id, being optional, may be absent; any other missing member
 * fails.
 */
#include "line_items.hpp"

namespace corvane {

void decode_into(const json& j, NewLineItem& i) {
  codec::Fields f(j, "struct NewLineItem");
  f.req("product_id", i.product_id);
  f.req("description", i.description);
  f.req("kind", i.kind);
  f.req("qty", i.qty);
  f.req("unit_price", i.unit_price);
  f.req("taxable", i.taxable);
}

void to_json(ojson& j, const NewLineItem& i) {
  codec::Members(j, 6)
      .add("product_id", i.product_id)
      .add("description", i.description)
      .add("kind", i.kind)
      .add("qty", i.qty)
      .add("unit_price", i.unit_price)
      .add("taxable", i.taxable);
}

}  // namespace corvane
