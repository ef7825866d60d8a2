#pragma once
// Strict decoding of command arguments and records, and encoding of replies.
//
// nlohmann converts numbers silently ({"qty": 2.7} read into an int gives 2, -1 into an
// unsigned gives 4294967295), so every narrowing is checked here instead, and the wording of
// a mismatch is made in one place.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace corvane {

using json = nlohmann::json;                // stored JSON: compact, keys sorted
using ojson = nlohmann::ordered_json;       // replies: fields in declaration order

struct DecodeError {
  std::string text;
};

namespace codec {

std::string describe(const json& v);  // "string \"x\"", "floating point `2.5`", "null", …
[[noreturn]] void mismatch(const json& v, std::string_view expected);

template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};
template <class T>
struct is_vector : std::false_type {};
template <class T>
struct is_vector<std::vector<T>> : std::true_type {};

// A record type T opts in by declaring `void decode_into(const json&, T&)` beside it.
template <class T>
concept Record = requires(const json& j, T& t) { decode_into(j, t); };

template <class T>
T decode(const json& v);

template <class T>
T decode(const json& v) {
  if constexpr (std::is_same_v<T, json>) {
    return v;
  } else if constexpr (std::is_same_v<T, bool>) {
    if (!v.is_boolean()) mismatch(v, "a boolean");
    return v.get<bool>();
  } else if constexpr (std::is_same_v<T, int64_t>) {
    if (v.is_number_unsigned()) {
      if (v.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX))
        throw DecodeError{"invalid value: integer `" + v.dump() + "`, expected i64"};
      return static_cast<int64_t>(v.get<uint64_t>());
    }
    if (!v.is_number_integer()) mismatch(v, "i64");
    return v.get<int64_t>();
  } else if constexpr (std::is_same_v<T, uint64_t>) {
    if (v.is_number_unsigned()) return v.get<uint64_t>();
    if (v.is_number_integer()) {
      if (v.get<int64_t>() < 0)
        throw DecodeError{"invalid value: integer `" + v.dump() + "`, expected u64"};
      return static_cast<uint64_t>(v.get<int64_t>());
    }
    mismatch(v, "u64");
  } else if constexpr (std::is_same_v<T, double>) {
    if (!v.is_number()) mismatch(v, "f64");
    return v.get<double>();
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!v.is_string()) mismatch(v, "a string");
    return v.get<std::string>();
  } else if constexpr (is_optional<T>::value) {
    if (v.is_null()) return std::nullopt;
    return decode<typename T::value_type>(v);
  } else if constexpr (is_vector<T>::value) {
    if (!v.is_array()) mismatch(v, "a sequence");
    T out;
    out.reserve(v.size());
    for (const auto& e : v) out.push_back(decode<typename T::value_type>(e));
    return out;
  } else {
    static_assert(Record<T>, "no decoder for this type");
    T out{};
    decode_into(v, out);
    return out;
  }
}

// Reads the members of one record:
//   codec::Fields f(j, "struct ShopSettings");
//   f.req("shop_name", s.shop_name); f.opt("logo", s.logo);
// A required member missing fails with "missing field `name`"; a defaulted member may be
// absent and then keeps the value it has (null still has to fit its type); members of
// optional type take null as none; unknown members are ignored.
class Fields {
 public:
  Fields(const json& j, std::string_view what) : j_(j) {
    if (!j.is_object()) mismatch(j, what);
  }
  template <class T>
  void req(const char* name, T& out) const {
    auto it = j_.find(name);
    if (it == j_.end()) {
      if constexpr (is_optional<T>::value) {
        out = std::nullopt;
        return;
      } else {
        throw DecodeError{std::string("missing field `") + name + "`"};
      }
    }
    out = decode<T>(*it);
  }
  template <class T>
  void opt(const char* name, T& out) const {
    auto it = j_.find(name);
    if (it == j_.end()) return;
    out = decode<T>(*it);
  }

 private:
  const json& j_;
};

// Replies. Records declare `void to_json(ojson&, const T&)`; optionals become null.
template <class T>
ojson encode(const T& v) {
  if constexpr (is_optional<T>::value) {
    if (!v) return nullptr;
    return encode(*v);
  } else if constexpr (is_vector<T>::value) {
    ojson a = ojson::array();
    for (const auto& e : v) a.push_back(encode(e));
    return a;
  } else if constexpr (std::is_same_v<T, json>) {
    return ojson::parse(v.dump());
  } else {
    return ojson(v);
  }
}

// Reply objects appended member by member: the initializer-list form builds a two-element
// array for every member first, which is most of the cost of a list of a few hundred rows.
//   Members(j, 3).add("id", r.id).add("name", r.name).add("note", r.note);
class Members {
 public:
  Members(ojson& j, size_t count) : o_((j = ojson::object()).get_ref<ojson::object_t&>()) {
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

}  // namespace codec
}  // namespace corvane
