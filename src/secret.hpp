#pragma once
// A password, passphrase or password hash held in memory. Its bytes are wiped when it is
// dropped, it cannot be copied by accident, and it has no reply encoding, so it cannot end
// up in a reply, a log line or an error text.
#include <openssl/crypto.h>

#include <string>
#include <string_view>

#include "json.hpp"

namespace corvane {

class Secret {
 public:
  Secret() = default;
  Secret(const char* data, std::size_t size) : s_(data, size) {}
  explicit Secret(std::string_view v) : s_(v) {}
  // Takes the text over and wipes the source.
  static Secret take(std::string& s) {
    Secret out(s);
    wipe(s);
    return out;
  }
  // Moves copy and wipe: a short text lives inside the string object itself, so a plain
  // move would leave its bytes behind.
  Secret(Secret&& o) noexcept : s_(o.s_) { o.clear(); }
  Secret& operator=(Secret&& o) noexcept {
    if (this != &o) {
      clear();
      s_ = o.s_;
      o.clear();
    }
    return *this;
  }
  Secret(const Secret&) = delete;
  Secret& operator=(const Secret&) = delete;
  ~Secret() { wipe(s_); }

  std::string_view view() const { return s_; }
  const char* c_str() const { return s_.c_str(); }
  std::size_t size() const { return s_.size(); }
  bool empty() const { return s_.empty(); }
  void clear() {
    wipe(s_);
    s_.clear();
  }

  static void wipe(std::string& s) {
    if (!s.empty()) OPENSSL_cleanse(s.data(), s.size());
  }

 private:
  std::string s_;
};

// Arguments only: read straight from the JSON text, without a temporary copy. A value of the
// wrong type is named by its kind alone, so the error text never repeats what was typed.
inline void decode_into(const json& v, Secret& out) {
  if (!v.is_string())
    throw DecodeError{std::string("invalid type: ") + (v.is_number() ? "number" : v.type_name()) +
                      ", expected a string"};
  const auto& s = v.get_ref<const std::string&>();
  out = Secret(s.data(), s.size());
}

}  // namespace corvane
