#pragma once
// The signed-in employee: a snapshot taken at sign-in, kept in memory only.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "error.hpp"
#include "json.hpp"

namespace corvane {

struct AuthUser {
  int64_t id = 0;
  std::string role;
  json permissions;
};

// An owner passes every check; for anyone else only an explicit JSON false under the key
// denies, and a permissions value that is not an object denies nothing.
bool permission_allows(std::string_view role, const json& permissions, const std::string& key);

class Session {
 public:
  std::optional<int64_t> current_id() const;
  Status require_signed_in() const;
  Status require_area(std::string_view area) const;
  Status require_action(std::string_view action) const;
  bool is_owner() const;
  void set(int64_t id, std::string role, json permissions);
  void clear();

 private:
  mutable std::mutex mu_;
  std::optional<AuthUser> user_;
};

inline constexpr const char* kOwnerRequired = "This action requires an Owner sign-in.";

// Owner-only commands.
Status require_owner(const Session& s);

}  // namespace corvane
