#pragma once
// Job templates: saved sets of lines for a common job, added to a sale or document at once.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db.hpp"
#include "json.hpp"
#include "line_items.hpp"

namespace corvane {

using TemplateItem = NewLineItem;

struct NewTemplate {
  std::string name;
  std::optional<std::string> note;
  std::vector<TemplateItem> items;
};
void decode_into(const json& j, NewTemplate& t);

struct Template {
  int64_t id = 0;
  std::string name;
  std::optional<std::string> note;
  std::vector<TemplateItem> items;
};
void to_json(ojson& j, const Template& t);

struct TemplateListItem {
  int64_t id = 0;
  std::string name;
  std::optional<std::string> note;
  int64_t item_count = 0;
  double total = 0;
};
void to_json(ojson& j, const TemplateListItem& t);

namespace templates {

Result<std::vector<TemplateListItem>> list(Db& db);
Result<std::optional<Template>> get(Db& db, int64_t id);
Result<int64_t> create(Db& db, const NewTemplate& in);
Status update(Db& db, int64_t id, const NewTemplate& in);
Status remove(Db& db, int64_t id);  // `delete` is a keyword: soft delete
// The lines in list order with sort_order 0, 1, 2, …; the first failing insert stops.
Status insert_items(Conn& c, int64_t template_id, const std::vector<TemplateItem>& items);

}  // namespace templates
}  // namespace corvane
