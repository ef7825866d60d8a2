/*
 * Checks the signed-in employee's role and per-key permissions, with every method guarded by one
 * mutex. set stores a snapshot at sign-in and clear drops it. Each require_ method takes the lock
 * once, so its sign-in test and its permission test see the same snapshot.
 */
#include "session.hpp"

namespace corvane {

bool permission_allows(std::string_view role, const json& permissions, const std::string& key) {
  if (role == "owner") return true;
  if (!permissions.is_object()) return true;
  auto it = permissions.find(key);
  if (it == permissions.end()) return true;
  // Anything other than a boolean false allows, so a true, a string or a number under the key all
  // pass.
  return !(it->is_boolean() && it->get<bool>() == false);
}

std::optional<int64_t> Session::current_id() const {
  std::lock_guard l(mu_);
  if (!user_) return std::nullopt;
  return user_->id;
}

Status Session::require_signed_in() const {
  std::lock_guard l(mu_);
  if (!user_) return fail("Not signed in.");
  return {};
}

Status Session::require_area(std::string_view area) const {
  std::lock_guard l(mu_);
  if (!user_) return fail("Not signed in.");
  if (!permission_allows(user_->role, user_->permissions, std::string(area)))
    return fail("You don't have access to " + std::string(area) + ".");
  return {};
}

Status Session::require_action(std::string_view action) const {
  std::lock_guard l(mu_);
  if (!user_) return fail("Not signed in.");
  // Actions are looked up under a prefixed key, so the action "refund" is checked as
  // "action.refund". Area keys carry no prefix.
  if (!permission_allows(user_->role, user_->permissions, "action." + std::string(action)))
    return fail("You're not allowed to do that \u2014 ask an owner.");
  return {};
}

bool Session::is_owner() const {
  std::lock_guard l(mu_);
  return user_ && user_->role == "owner";
}

void Session::set(int64_t id, std::string role, json permissions) {
  std::lock_guard l(mu_);
  user_ = AuthUser{id, std::move(role), std::move(permissions)};
}

void Session::clear() {
  std::lock_guard l(mu_);
  user_.reset();
}

Status require_owner(const Session& s) {
  if (!s.is_owner()) return fail(kOwnerRequired);
  return {};
}

}  // namespace corvane
