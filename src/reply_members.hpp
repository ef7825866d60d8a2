#pragma once
// Reply records appended member by member: the initializer-list form of ojson builds a
// two-element array for every member first, which is most of the cost of a long list.
//
//   void to_json(ojson& j, const Thing& t) { codec::Members(j, 2).add("id", t.id).add(...); }
#include <cstddef>

#include "json.hpp"

namespace corvane::codec {

class Members {
 public:
  Members(ojson& j, std::size_t count) : o_((j = ojson::object()).get_ref<ojson::object_t&>()) {
    o_.reserve(count);
  }
  template <class T>
  Members& add(const char* key, const T& v) {
    o_.emplace_back(key, encode(v));
    return *this;
  }

 private:
  ojson::object_t& o_;
};

}  // namespace corvane::codec
