// Staff password hashes: Argon2id in PHC string form.
#include <argon2.h>
#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "employees.hpp"

namespace corvane::employees {
namespace {

constexpr uint32_t kMemoryKiB = 19456;
constexpr uint32_t kPasses = 2;
constexpr uint32_t kLanes = 1;
constexpr size_t kSaltBytes = 16;
constexpr size_t kHashBytes = 32;

Status random_bytes(unsigned char* out, size_t n) {
  size_t got = 0;
  while (got < n) {
    ssize_t r = ::getrandom(out + got, n - got, 0);
    if (r < 0) {
      if (errno == EINTR) continue;
      return fail(std::strerror(errno));
    }
    got += static_cast<size_t>(r);
  }
  return {};
}

// The variant named by the PHC identifier; hashes made elsewhere may use another variant.
std::optional<argon2_type> variant_of(std::string_view phc) {
  if (phc.starts_with("$argon2id$")) return Argon2_id;
  if (phc.starts_with("$argon2i$")) return Argon2_i;
  if (phc.starts_with("$argon2d$")) return Argon2_d;
  return std::nullopt;
}

}  // namespace

Result<Secret> hash_password(const Secret& password) {
  if (password.size() > ARGON2_MAX_PWD_LENGTH)
    return fail(argon2_error_message(ARGON2_PWD_TOO_LONG));
  unsigned char salt[kSaltBytes];
  TRY(random_bytes(salt, sizeof salt));
  // The encoder writes the salt and hash in unpadded standard Base64.
  std::string out(argon2_encodedlen(kPasses, kMemoryKiB, kLanes, kSaltBytes, kHashBytes, Argon2_id),
                  '\0');
  int rc = argon2id_hash_encoded(kPasses, kMemoryKiB, kLanes, password.c_str(), password.size(),
                                 salt, sizeof salt, kHashBytes, out.data(), out.size());
  OPENSSL_cleanse(salt, sizeof salt);
  if (rc != ARGON2_OK) {
    Secret::wipe(out);
    return fail(argon2_error_message(rc));
  }
  out.resize(std::strlen(out.c_str()));
  return Secret::take(out);
}

bool verify_password(const Secret& phc, const Secret& password) {
  auto type = variant_of(phc.view());
  if (!type || password.size() > ARGON2_MAX_PWD_LENGTH) return false;
  // Parameters, version and salt come from the stored string itself.
  return argon2_verify(phc.c_str(), password.c_str(), password.size(), *type) == ARGON2_OK;
}

}  // namespace corvane::employees
