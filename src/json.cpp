/*
 * Reads JSON text through a SAX handler that builds the value itself and refuses to open any
 * container past a depth cap, then offers lenient entry points on top. parse turns every failure
 * into a discarded value, and parse_stored turns a failure or a leading byte-order sequence into
 * null. When the cap stops a read, the partial value is kept together with the member names along
 * the open path, so callers can name the argument that was too deep. describe and mismatch build
 * the error wording that decode uses.
 */
#include "json.hpp"

namespace corvane::codec {
namespace {

// Builds the value like the library's own reader does, but stops at the depth cap instead of
// going on: nothing deeper than the cap is ever allocated, and the scan ends there.
class BoundedReader final : public nlohmann::json_sax<json> {
 public:
  BoundedReader(json& root, std::size_t max_depth) : root_(root), max_depth_(max_depth) {}

  bool null() override { return put(nullptr); }
  bool boolean(bool b) override { return put(b); }
  bool number_integer(number_integer_t n) override { return put(n); }
  bool number_unsigned(number_unsigned_t n) override { return put(n); }
  bool number_float(number_float_t x, const string_t&) override { return put(x); }
  bool string(string_t& s) override { return put(std::move(s)); }
  bool binary(binary_t& b) override { return put(json::binary(std::move(b))); }
  bool start_object(std::size_t) override { return open(json::object()); }
  bool start_array(std::size_t) override { return open(json::array()); }
  bool key(string_t& k) override {
    // members_ holds one slot per open container, and this fills the innermost slot. Arrays leave
    // their slot empty, so {"a":{"b":[[ gives "a", "b", "", "".
    members_.back() = k;
    return true;
  }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }
  // Returning false makes sax_parse stop and return false rather than throw.
  bool parse_error(std::size_t, const std::string&, const json::exception&) override {
    return false;
  }

  bool too_deep() const { return too_deep_; }
  // Returns a copy. After a too-deep stop it is the path from the outermost object inward.
  std::vector<std::string> members() const { return members_; }

 private:
  // A pointer to the value stored. Pointers to open containers stay valid: values are only
  // added to the innermost open one, and object members never move.
  json* place(json v) {
    if (open_.empty()) {
      root_ = std::move(v);
      return &root_;
    }
    json& top = *open_.back();
    if (top.is_array()) {
      top.push_back(std::move(v));
      return &top.back();
    }
    // The key arrives before its value. A repeated key finds the existing member and overwrites
    // it, so the last duplicate wins.
    json& slot = top[members_.back()];
    slot = std::move(v);
    return &slot;
  }
  bool put(json v) {
    place(std::move(v));
    return true;
  }
  bool open(json v) {
    // open_.size() counts the containers already open. With a cap of 1 the top-level object opens,
    // but any nested object or array is refused.
    if (open_.size() >= max_depth_) {
      too_deep_ = true;
      return false;
    }
    // The container is placed in its parent first, so open_ points at its stored copy and not at
    // the temporary.
    open_.push_back(place(std::move(v)));
    members_.emplace_back();
    return true;
  }
  bool close() {
    open_.pop_back();
    members_.pop_back();
    return true;
  }

  json& root_;
  std::size_t max_depth_;
  std::vector<json*> open_;
  std::vector<std::string> members_;
  bool too_deep_ = false;
};

}  // namespace

Parsed parse_bounded(std::string_view text, std::size_t max_depth) {
  Parsed p;
  BoundedReader reader(p.value, max_depth);
  p.ok = json::sax_parse(text, &reader);
  if (!p.ok) {
    p.too_deep = reader.too_deep();
    if (p.too_deep) {
      p.members = reader.members();
    } else {
      // A syntax error drops the half-built value, so no caller mistakes it for data. A too-deep
      // stop keeps it.
      p.value = json(json::value_t::discarded);
    }
  }
  return p;
}

json parse(std::string_view text) {
  Parsed p = parse_bounded(text);
  return p.ok ? std::move(p.value) : json(json::value_t::discarded);
}

json parse_stored(std::string_view text) {
  // Text starting with these three bytes is treated as having no value, the same as unreadable
  // text.
  if (text.starts_with("\xEF\xBB\xBF")) return nullptr;
  json v = parse(text);
  return v.is_discarded() ? json(nullptr) : v;
}

std::string too_deep_text() {
  return "nested more than " + std::to_string(kMaxDepth) + " levels deep";
}

std::string describe(const json& v) {
  switch (v.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::boolean:
      return std::string("boolean `") + (v.get<bool>() ? "true" : "false") + "`";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
      return "integer `" + v.dump() + "`";
    case json::value_t::number_float:
      return "floating point `" + v.dump() + "`";
    case json::value_t::string:
      return "string " + v.dump();
    case json::value_t::array:
      return "sequence";
    case json::value_t::object:
      return "map";
    default:
      return "value";
  }
}

void mismatch(const json& v, std::string_view expected) {
  throw DecodeError{"invalid type: " + describe(v) + ", expected " + std::string(expected)};
}

}  // namespace corvane::codec
