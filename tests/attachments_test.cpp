// Pictures attached to records.
#include "repair_shop.hpp"

using corvane::json;
using corvane::test::RepairShop;

namespace {

// Inline JPEG data address used wherever the picture content does not matter; its byte length is
// checked again after the soft delete.
const char* kJpeg = "data:image/jpeg;base64,/9j/4AAQ";

// Caption defaults to JSON null, which is stored as SQL NULL, while an empty string stays an empty
// string.
json attach(const char* type, int64_t id, const std::string& data, json caption = nullptr) {
  return {{"entityType", type}, {"entityId", id}, {"data", data}, {"caption", caption}};
}

// The stored text becomes a picture's address on the page; only inline pictures may go in,
// so showing a photo can never reach out to the network.
TEST(Attachments, OnlyInlinePicturesAreAccepted) {
  RepairShop shop;
  // Covers an empty value, a bare prefix with no payload, network and protocol-relative addresses,
  // a script scheme, a non-image data type, a leading space and an upper-case prefix, so the
  // accepted prefix must match exactly and case-sensitively.
  const char* refused[] = {
      "",
      "data:image",
      "https://tracker.example.com/pixel.png",
      "//example.com/a.jpg",
      "javascript:alert(1)",
      "data:text/html;base64,PHNjcmlwdD4=",
      " data:image/png;base64,AAAA",
      "DATA:IMAGE/PNG;base64,AAAA",
  };
  for (const char* data : refused) {
    SCOPED_TRACE(data);
    EXPECT_EQ(shop.err("add_attachment", attach("ticket", 1, data)),
              "Only pictures can be attached.");
  }
  // None of the refused calls may have left a row behind.
  EXPECT_EQ(shop.count("attachments"), 0);
}

TEST(Attachments, AddListAndSoftDelete) {
  RepairShop shop;
  // Neither the kind of record nor its existence is checked.
  int64_t odd = shop.ok("add_attachment", attach("gadget", 424242, kJpeg));
  int64_t a = shop.ok("add_attachment", attach("ticket", 5, kJpeg, "front"));
  int64_t b = shop.ok("add_attachment", attach("ticket", 5, "data:image/png;base64,AA", ""));
  shop.ok("add_attachment", attach("ticket", 6, kJpeg));
  EXPECT_EQ(shop.ok("list_attachments", {{"entityType", "gadget"}, {"entityId", 424242}}).size(),
            1u);
  // Entity types match case-sensitively, so "Ticket" finds nothing that was added as "ticket".
  EXPECT_EQ(shop.ok("list_attachments", {{"entityType", "Ticket"}, {"entityId", 5}}),
            json::array());

  auto r = shop.call("list_attachments", {{"entityType", "ticket"}, {"entityId", 5}});
  ASSERT_TRUE(r.ok) << r.body;
  json list = json::parse(r.body);
  ASSERT_EQ(list.size(), 2u);
  // rfind at position 0 is a starts-with test on the raw body: it pins the key order id, data,
  // caption, created_at and puts the earlier insert a first.
  EXPECT_EQ(r.body.rfind(R"([{"id":)" + std::to_string(a) + R"(,"data":")" + kJpeg +
                             R"(","caption":"front","created_at":")",
                         0),
            0u);
  EXPECT_EQ(list[1]["id"], b);
  EXPECT_EQ(list[1]["caption"], "");
  // The null caption of the first insert reads back from SQL as "NULL", unlike b's empty string.
  EXPECT_EQ(shop.value("SELECT caption FROM attachments WHERE id = " + std::to_string(odd)),
            "NULL");

  EXPECT_EQ(shop.ok("delete_attachment", {{"id", a}}), nullptr);
  list = shop.ok("list_attachments", {{"entityType", "ticket"}, {"entityId", 5}});
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["id"], b);
  // The row survives the delete with its data intact: deleted_at set gives 1 and length(data) is
  // appended, so a 31-byte picture would give "131".
  EXPECT_EQ(shop.value("SELECT (deleted_at IS NOT NULL) || length(data) FROM attachments "
                       "WHERE id = " +
                       std::to_string(a)),
            std::string("1").append(std::to_string(std::string(kJpeg).size())));
  // An unknown id is not an error; the call answers null like a real delete.
  EXPECT_EQ(shop.ok("delete_attachment", {{"id", 9999}}), nullptr);
}

TEST(Attachments, Access) {
  RepairShop shop;
  int64_t id = shop.ok("add_attachment", attach("ticket", 1, kJpeg));
  // Clearing the session signs out, so all three commands must refuse before any other check.
  shop.state.session.clear();
  EXPECT_EQ(shop.err("add_attachment", attach("ticket", 1, kJpeg)), "Not signed in.");
  EXPECT_EQ(shop.err("list_attachments", {{"entityType", "ticket"}, {"entityId", 1}}),
            "Not signed in.");
  EXPECT_EQ(shop.err("delete_attachment", {{"id", id}}), "Not signed in.");
  // Attachments need no area; deleting one needs the delete action.
  shop.sign_in_as(2, "cashier", {{"repairs", false}, {"action.delete", false}});
  EXPECT_EQ(shop.ok("list_attachments", {{"entityType", "ticket"}, {"entityId", 1}}).size(), 1u);
  EXPECT_EQ(shop.err("delete_attachment", {{"id", id}}),
            "You're not allowed to do that \u2014 ask an owner.");
  // The refused delete left deleted_at unset.
  EXPECT_EQ(shop.value("SELECT deleted_at FROM attachments"), "NULL");
  // A missing caption is the same as null.
  EXPECT_TRUE(
      shop.ok("add_attachment", {{"entityType", "ticket"}, {"entityId", 1}, {"data", kJpeg}})
          .is_number());
}

}  // namespace
