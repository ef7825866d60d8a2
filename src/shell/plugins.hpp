#pragma once
// The shell's own commands, named "plugin:<plugin>|<operation>"; they never reach the
// dispatcher.
#include <functional>
#include <string>
#include <unordered_map>

#include "error.hpp"
#include "json.hpp"
#include "window.hpp"

namespace corvane::shell {

class Plugins {
 public:
  using Handler = std::function<void(const json& args, ReplyPtr reply)>;
  using SyncHandler = std::function<Result<ojson>(const json& args)>;

  void add(std::string name, Handler handler);
  // For operations that answer at once.
  void add_sync(std::string name, SyncHandler handler);
  // False when no plugin has that operation.
  bool route(const std::string& name, const json& args, ReplyPtr reply) const;

 private:
  std::unordered_map<std::string, Handler> handlers_;
};

// Argument readers with the dispatcher's wording for missing and mistyped keys.
Result<std::string> string_arg(const json& args, std::string_view command, const char* key);
Result<std::optional<std::string>> optional_string_arg(const json& args, std::string_view command,
                                                       const char* key);

}  // namespace corvane::shell
