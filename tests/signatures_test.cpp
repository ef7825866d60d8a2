// Signatures on a ticket and the shop's signature terms.
#include "repair_shop.hpp"

using corvane::json;
using corvane::test::RepairShop;

namespace {

// Any text starting with data:image/ is accepted in these tests, so this value needn't be a
// complete image.
const char* kPng = "data:image/png;base64,iVBORw0KGgo=";

// Builds add_signature arguments. The keys are camelCase, while the listed rows come back with
// snake_case names.
json sign(int64_t ticket, const char* kind, const char* name, const char* image,
          const char* terms = "I agree") {
  return {{"ticketId", ticket},
          {"kind", kind},
          {"signerName", name},
          {"terms", terms},
          {"image", image}};
}

// The checks run in this order, each before anything is written.
TEST(Signatures, RefusalsInOrder) {
  RepairShop shop;
  int64_t t = shop.create_ticket();
  struct Case {
    json args;
    const char* error;
  } cases[] = {
      {sign(t, "Intake", "Jane", kPng), "Unknown signature type."},
      {sign(t, " pickup", "Jane", kPng), "Unknown signature type."},
      {sign(t, "other", "", ""), "Unknown signature type."},
      {sign(t, "intake", " \t\u00a0\u3000 ", ""), "A name is required."},  // name before image
      {sign(t, "intake", "Jane", ""), "No signature was drawn."},
      {sign(t, "intake", "Jane", "data:image"), "No signature was drawn."},
      {sign(t, "intake", "Jane", "https://example.com/a.png"), "No signature was drawn."},
  };
  // The kind must be exactly intake or pickup, so case and a leading space both count. A name made
  // only of whitespace, including no-break and ideographic spaces, counts as empty. The image must
  // begin with data:image/.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.dump());
    EXPECT_EQ(shop.err("add_signature", c.args), c.error);
  }
  // None of the refused calls wrote a row.
  EXPECT_EQ(shop.count("signatures"), 0);
  // The shortest accepted image is the bare prefix.
  EXPECT_TRUE(shop.ok("add_signature", sign(t, "intake", "Jane", "data:image/")).is_number());
}

TEST(Signatures, SigningAgainReplacesThatKindOnly) {
  RepairShop shop;
  int64_t t = shop.create_ticket();
  int64_t intake = shop.ok("add_signature", sign(t, "intake", "Jane", kPng));
  int64_t first = shop.ok("add_signature", sign(t, "pickup", "Jane", kPng));
  // Signing pickup again replaces the earlier pickup with a new row under a larger id; the intake
  // signature is untouched.
  int64_t second = shop.ok(
      "add_signature", sign(t, "pickup", "  Jane\u00a0Smith \n", "data:image/png;x", "T {shop}"));
  EXPECT_GT(second, first);
  json list = shop.ok("list_signatures", {{"ticketId", t}});
  // Two rows remain, intake and the second pickup; the first pickup is gone.
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]["id"], intake);
  // Whitespace around the name is trimmed, the trailing newline included, but the inner no-break
  // space is kept. The terms are stored verbatim with {shop} unexpanded.
  EXPECT_EQ(list[1], (json{{"id", second},
                           {"ticket_id", t},
                           {"kind", "pickup"},
                           {"signer_name", "Jane\u00a0Smith"},
                           {"terms", "T {shop}"},
                           {"image", "data:image/png;x"},
                           {"signed_at", list[1]["signed_at"]}}));
  // signed_at is 19 characters, a date and time to the second with no zone.
  EXPECT_EQ(list[1]["signed_at"].get<std::string>().size(), 19u);
  auto r = shop.call("list_signatures", {{"ticketId", t}});
  // The raw body keeps the column order rather than sorting keys, which the parsed comparison
  // above can't see; ids start at 1 in a fresh database.
  EXPECT_EQ(r.body.rfind(R"([{"id":1,"ticket_id":1,"kind":"intake","signer_name":"Jane",)", 0), 0u);
  // An unknown ticket gives an empty list, not an error.
  EXPECT_EQ(shop.ok("list_signatures", {{"ticketId", 99}}), json::array());
}

// The delete and the insert are one transaction: a signature that cannot be stored leaves the
// earlier one in place.
TEST(Signatures, FailedResignKeepsTheEarlierSignature) {
  RepairShop shop;
  // Foreign keys are switched off only for this insert, so a signature can exist for a ticket that
  // doesn't. Re-signing that ticket then fails the foreign key check on insert.
  shop.sql(
      "PRAGMA foreign_keys = OFF;"
      "INSERT INTO signatures (ticket_id, kind, signer_name, image) "
      "VALUES (999999, 'pickup', 'Old', 'data:image/png;old');"
      "PRAGMA foreign_keys = ON;");
  EXPECT_EQ(shop.err("add_signature", sign(999999, "pickup", "New", kPng)),
            "database error: FOREIGN KEY constraint failed");
  // Old survives, so the delete that came before the failed insert was undone.
  EXPECT_EQ(shop.value("SELECT signer_name FROM signatures"), "Old");
}

TEST(Signatures, DeleteAndAccess) {
  RepairShop shop;
  int64_t t = shop.create_ticket();
  int64_t id = shop.ok("add_signature", sign(t, "intake", "Jane", kPng));
  // Permission switches are checked per command. Without action.delete a technician can't delete;
  // without repairs they can neither list nor add.
  shop.sign_in_as(2, "technician", {{"action.delete", false}});
  EXPECT_EQ(shop.err("delete_signature", {{"id", id}}),
            "You're not allowed to do that \u2014 ask an owner.");
  shop.sign_in_as(2, "technician", {{"repairs", false}});
  EXPECT_EQ(shop.err("list_signatures", {{"ticketId", t}}), "You don't have access to repairs.");
  // Access is checked before the kind, since the bad kind Intake still gets the access message.
  EXPECT_EQ(shop.err("add_signature", sign(t, "Intake", "Jane", kPng)),
            "You don't have access to repairs.");
  shop.state.session.clear();
  // With no session, the sign-in check answers first.
  EXPECT_EQ(shop.err("delete_signature", {{"id", id}}), "Not signed in.");
  // None of the refusals removed the row.
  EXPECT_EQ(shop.count("signatures"), 1);

  shop.sign_in_as(1, "owner");
  // Delete returns null, and deleting the same id again also succeeds, so a missing id is not an
  // error.
  EXPECT_EQ(shop.ok("delete_signature", {{"id", id}}), nullptr);
  EXPECT_EQ(shop.count("signatures"), 0);  // gone for real
  EXPECT_EQ(shop.ok("delete_signature", {{"id", id}}), nullptr);
  // Deleting the ticket leaves its signatures.
  shop.ok("add_signature", sign(t, "intake", "Jane", kPng));
  shop.ok("delete_ticket", {{"id", t}});
  EXPECT_EQ(shop.ok("list_signatures", {{"ticketId", t}}).size(), 1u);
}

TEST(SignatureTerms, DefaultsWhenNothingUsableIsStored) {
  RepairShop shop;
  shop.state.session.clear();  // no session is needed to read them
  // The default texts keep the {shop} placeholder unexpanded.
  json defaults = shop.ok("get_signature_terms");
  EXPECT_EQ(defaults["intake"].get<std::string>().rfind("I authorise {shop} to carry out", 0), 0u);
  EXPECT_EQ(defaults["intake"].get<std::string>().size(), 306u);
  EXPECT_EQ(defaults["pickup"],
            "I confirm I have collected my device from {shop} and am satisfied with the repair "
            "carried out.");
  auto r = shop.call("get_signature_terms");
  EXPECT_EQ(r.body.rfind(R"({"intake":)", 0), 0u);
  // Anything other than a JSON object with string intake and pickup falls back to both defaults,
  // not just the missing one.
  const char* broken[] = {
      "not json",
      R"({"intake":"only intake"})",
      R"({"intake":"a","pickup":7})",
      "null",
      "[]",
      R"("text")",
      "",
      "\xEF\xBB\xBF{\"intake\":\"a\",\"pickup\":\"b\"}",  // a byte order mark is not JSON
  };
  for (const char* stored : broken) {
    SCOPED_TRACE(stored);
    // The upsert overwrites the same key on each pass, so each stored value is tested on its own.
    auto stored_ok = shop.db().with([&](corvane::Conn& c) {
      return c.exec(
          "INSERT INTO settings (key, value) VALUES ('sign.terms', ?1) "
          "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
          stored);
    });
    ASSERT_TRUE(stored_ok);
    EXPECT_EQ(shop.ok("get_signature_terms"), defaults);
  }
}

TEST(SignatureTerms, SavedTextsAreUsedEvenWhenEmpty) {
  RepairShop shop;
  // Only intake and pickup are kept and extra is dropped. They are stored with intake first
  // whatever the input order, and surrounding spaces are kept.
  json mine = {{"pickup", "Collected from {shop}."}, {"intake", "  Drop-off  "}, {"extra", 1}};
  EXPECT_EQ(shop.ok("save_signature_terms", {{"terms", mine}}), nullptr);
  EXPECT_EQ(shop.value("SELECT value FROM settings WHERE key = 'sign.terms'"),
            R"({"intake":"  Drop-off  ","pickup":"Collected from {shop}."})");
  EXPECT_EQ(shop.ok("get_signature_terms"),
            (json{{"intake", "  Drop-off  "}, {"pickup", "Collected from {shop}."}}));
  // Empty strings are valid terms and are returned as saved, not replaced by the defaults.
  shop.ok("save_signature_terms", {{"terms", {{"intake", ""}, {"pickup", ""}}}});
  EXPECT_EQ(shop.ok("get_signature_terms"), (json{{"intake", ""}, {"pickup", ""}}));
}

TEST(SignatureTerms, OnlyAnOwnerSaves) {
  RepairShop shop;
  // Saved before the refusals; the final check shows none of them changed it.
  shop.ok("save_signature_terms", {{"terms", {{"intake", "A"}, {"pickup", "B"}}}});
  struct Case {
    const char* role;
    json terms;
    const char* error;
  } cases[] = {
      {"manager", {{"intake", "x"}, {"pickup", "y"}}, "This action requires an Owner sign-in."},
      {nullptr, {{"intake", "x"}, {"pickup", "y"}}, "This action requires an Owner sign-in."},
      {"owner",
       {{"intake", "x"}},
       "invalid args `terms` for command `save_signature_terms`: missing field `pickup`"},
      {"owner",
       {{"intake", "x"}, {"pickup", nullptr}},
       "invalid args `terms` for command `save_signature_terms`: invalid type: null, expected "
       "a string"},
  };
  // A manager and a signed-out caller get the same owner message. An owner whose terms lack a
  // field, or have a null one, gets the argument error naming it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.terms.dump());
    if (c.role)
      shop.sign_in_as(1, c.role);
    else
      shop.state.session.clear();
    EXPECT_EQ(shop.err("save_signature_terms", {{"terms", c.terms}}), c.error);
  }
  EXPECT_EQ(shop.ok("get_signature_terms"), (json{{"intake", "A"}, {"pickup", "B"}}));
}

}  // namespace
