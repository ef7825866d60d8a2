/*
 * Stores and reads customer signatures for each ticket, along with the shop's two terms texts. add
 * works in one transaction that first deletes any earlier signature of the same kind, so through
 * add a ticket keeps at most one intake and one pickup signature. The terms are kept as JSON under
 * one settings key and fall back to the built-in texts.
 */
#include "signatures.hpp"

#include "settings.hpp"
#include "text.hpp"

namespace corvane {

void to_json(ojson& j, const Signature& s) {
  j = ojson{{"id", s.id},
            {"ticket_id", s.ticket_id},
            {"kind", s.kind},
            {"signer_name", s.signer_name},
            {"terms", s.terms},
            {"image", s.image},
            {"signed_at", s.signed_at}};
}

SignatureTerms SignatureTerms::defaults() {
  return SignatureTerms{
      "I authorise {shop} to carry out the repair described above. I understand that a "
      "diagnostic fee may apply, that data loss can occur during repair, and that the quoted "
      "price may change if further faults are found (I will be contacted first). Devices not "
      "collected within 60 days may be sold to recover costs.",
      "I confirm I have collected my device from {shop} and am satisfied with the repair "
      "carried out."};
}

void to_json(ojson& j, const SignatureTerms& t) {
  j = ojson{{"intake", t.intake}, {"pickup", t.pickup}};
}

// Both keys must be present for the decode to fill the struct.
void decode_into(const json& j, SignatureTerms& t) {
  codec::Fields f(j, "struct SignatureTerms");
  f.req("intake", t.intake);
  f.req("pickup", t.pickup);
}

namespace signatures {
namespace {
constexpr const char* kTermsKey = "sign.terms";
constexpr std::string_view kImagePrefix = "data:image/";
}  // namespace

Result<int64_t> add(Db& db, int64_t ticket_id, const std::string& kind,
                    const std::string& signer_name, const std::string& terms,
                    const std::string& image) {
  // The checks run before the database is touched: kind first, then name, then image.
  if (kind != "intake" && kind != "pickup") return fail("Unknown signature type.");
  // The trimmed name is what gets stored, so surrounding spaces are dropped and a name made only
  // of spaces is refused.
  std::string name = text::trim(signer_name);
  if (name.empty()) return fail("A name is required.");
  // Only a data URL with an image type passes.
  if (!image.starts_with(kImagePrefix)) return fail("No signature was drawn.");
  return db.with([&](Conn& c) -> Result<int64_t> {
    // Signing again replaces the earlier signature of that kind; if the new one cannot be
    // stored (a ticket id that names no ticket), the old one stays.
    TRY_ASSIGN(Tx tx, Tx::begin(c));
    TRY(c.exec("DELETE FROM signatures WHERE ticket_id=?1 AND kind=?2", ticket_id, kind));
    TRY(
        c.exec("INSERT INTO signatures (ticket_id, kind, signer_name, terms, image) "
               "VALUES (?1, ?2, ?3, ?4, ?5)",
               ticket_id, kind, name, terms, image));
    // Read before commit, while the connection's last insert is still this one.
    int64_t id = c.last_insert_id();
    TRY(tx.commit());
    return id;
  });
}

Result<std::vector<Signature>> list(Db& db, int64_t ticket_id) {
  return db.with([&](Conn& c) {
    return c.query(
        "SELECT id, ticket_id, kind, signer_name, terms, image, signed_at "
        "FROM signatures WHERE ticket_id=?1 ORDER BY id",
        [](const Row& r) {
          return Signature{r.i64(0),  r.i64(1),  r.text(2), r.text(3),
                           r.text(4), r.text(5), r.text(6)};
        },
        ticket_id);
  });
}

Status remove(Db& db, int64_t id) {
  return db.with([&](Conn& c) -> Status {
    // Deleting an id that matches no row still succeeds.
    TRY(c.exec("DELETE FROM signatures WHERE id=?1", id));
    return {};
  });
}

SignatureTerms get_terms(Db& db) {
  // A failed read, a null stored value and a value that does not decode all give the defaults.
  auto stored = db.with([](Conn& c) { return settings::get_str(c, kTermsKey); });
  if (!stored) return SignatureTerms::defaults();
  json v = codec::parse_stored(*stored);
  if (v.is_null()) return SignatureTerms::defaults();
  try {
    return codec::decode<SignatureTerms>(v);
  } catch (const DecodeError&) {
    return SignatureTerms::defaults();
  } catch (const json::exception&) {
    return SignatureTerms::defaults();
  }
}

Status save_terms(Db& db, const SignatureTerms& terms) {
  // The terms are saved as compact JSON text.
  std::string value = codec::encode(terms).dump();
  return db.with([&](Conn& c) { return settings::set_str(c, kTermsKey, value); });
}

}  // namespace signatures
}  // namespace corvane
