#pragma once
// Customer signatures on a ticket (drop-off and collection) and the shop's terms texts.
#include <cstdint>
#include <string>
#include <vector>

#include "db.hpp"
#include "json.hpp"

namespace corvane {

struct Signature {
  int64_t id = 0;
  int64_t ticket_id = 0;
  std::string kind;
  std::string signer_name;
  std::string terms;
  std::string image;
  std::string signed_at;
};
void to_json(ojson& j, const Signature& s);

// The texts shown to the customer before signing; "{shop}" is filled in by the page.
struct SignatureTerms {
  std::string intake;
  std::string pickup;
  static SignatureTerms defaults();
};
void to_json(ojson& j, const SignatureTerms& t);
void decode_into(const json& j, SignatureTerms& t);

namespace signatures {

Result<int64_t> add(Db& db, int64_t ticket_id, const std::string& kind,
                    const std::string& signer_name, const std::string& terms,
                    const std::string& image);
Result<std::vector<Signature>> list(Db& db, int64_t ticket_id);
Status remove(Db& db, int64_t id);
// Never fails: anything unreadable gives the built-in texts.
SignatureTerms get_terms(Db& db);
Status save_terms(Db& db, const SignatureTerms& terms);

}  // namespace signatures
}  // namespace corvane
