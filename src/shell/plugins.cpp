/*
 * Keeps a name-to-handler table that routes the shell's own commands and reads their string
 * arguments. add_sync wraps a handler returning a result into one that answers its reply at once,
 * with JSON text on success or the error text otherwise. route returns false without touching the
 * reply when no handler exists, so the caller answers not-found itself.
 */
#include "plugins.hpp"

namespace corvane::shell {

void Plugins::add(std::string name, Handler handler) {
  handlers_.emplace(std::move(name), std::move(handler));
}

void Plugins::add_sync(std::string name, SyncHandler handler) {
  add(std::move(name), [handler = std::move(handler)](const json& args, ReplyPtr reply) {
    auto r = handler(args);
    if (r)
      reply->ok(r->dump(-1, ' ', false, ojson::error_handler_t::replace));
    else
      reply->error(r.error().text());
  });
}

bool Plugins::route(const std::string& name, const json& args, ReplyPtr reply) const {
  auto it = handlers_.find(name);
  if (it == handlers_.end()) return false;
  it->second(args, std::move(reply));
  return true;
}

Result<std::optional<std::string>> optional_string_arg(const json& args, std::string_view command,
                                                       const char* key) {
  // A non-object args, an absent key and a null value all mean the argument was not given.
  if (!args.is_object()) return std::optional<std::string>();
  auto it = args.find(key);
  if (it == args.end() || it->is_null()) return std::optional<std::string>();
  if (!it->is_string())
    return fail("invalid args `" + std::string(key) + "` for command `" + std::string(command) +
                "`: expected a string");
  return std::optional<std::string>(it->get<std::string>());
}

Result<std::string> string_arg(const json& args, std::string_view command, const char* key) {
  TRY_ASSIGN(auto v, optional_string_arg(args, command, key));
  // A missing key and an explicit null both produce this error.
  if (!v) return fail("command " + std::string(command) + " missing required key " + key);
  return *v;
}

}  // namespace corvane::shell
