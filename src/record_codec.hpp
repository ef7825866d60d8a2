#pragma once
// Argument records may come as an object of named members or as an array holding the same
// members in declaration order; the array form is turned into the object form here so that
// one decoder (codec::Fields) reads both.
#include <initializer_list>
#include <string>
#include <string_view>

#include "json.hpp"

namespace corvane::codec {

inline json members_by_name(const json& j, std::initializer_list<const char*> names,
                            std::string_view what) {
  if (!j.is_array()) return j;
  if (j.size() != names.size())
    throw DecodeError{"invalid length " + std::to_string(j.size()) + ", expected " +
                      std::string(what) + " with " + std::to_string(names.size()) +
                      " elements"};
  json o = json::object();
  std::size_t i = 0;
  for (const char* n : names) o[n] = j[i++];
  return o;
}

}  // namespace corvane::codec
