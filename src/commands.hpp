#pragma once
// The command table. A command is one line:
//
//   command("record_first_render", &commands::record_first_render, "firstRenderMs"),
//
// where the function takes `AppState&` and then its arguments, each decoded from the argument
// object under the key given in the same position. The template below does the decoding, the
// three argument errors and the reply encoding once for every command.
#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "app.hpp"
#include "error.hpp"
#include "json.hpp"

namespace corvane {

struct Command {
  std::string_view name;
  std::function<Result<ojson>(AppState&, const json& args)> run;
};

// The dispatcher's error for an argument that does not fit its type. `key` may be empty when
// the arguments could not be read as an object at all.
std::string invalid_args(std::string_view cmd, std::string_view key, std::string_view why);

namespace detail {

template <class T>
struct arg_traits {
  using type = std::remove_cvref_t<T>;
};

template <class T>
bool decode_arg(const json& args, std::string_view cmd, const char* key, T& out,
                AppError& err) {
  const json* v = nullptr;
  if (args.is_object()) {
    auto it = args.find(key);
    if (it != args.end()) v = &*it;
  }
  if (!v) {
    if constexpr (codec::is_optional<T>::value) {
      out = std::nullopt;
      return true;
    } else {
      err = AppError::message("command " + std::string(cmd) + " missing required key " + key);
      return false;
    }
  }
  try {
    out = codec::decode<T>(*v);
    return true;
  } catch (const DecodeError& e) {
    err = AppError::message(invalid_args(cmd, key, e.text));
  } catch (const nlohmann::json::exception& e) {
    err = AppError::message(invalid_args(cmd, key, e.what()));
  }
  return false;
}

template <class R>
Result<ojson> to_reply(Result<R>&& r) {
  if (!r) return std::unexpected(std::move(r).error());
  if constexpr (std::is_void_v<R>) {
    return ojson(nullptr);
  } else {
    return codec::encode(*r);
  }
}

template <class R, class... A, std::size_t... I>
Command make_command(std::string_view name, std::function<Result<R>(AppState&, A...)> fn,
                     std::array<const char*, sizeof...(A)> keys, std::index_sequence<I...>) {
  return Command{name, [name, fn = std::move(fn), keys](AppState& s,
                                                        const json& args) -> Result<ojson> {
    std::tuple<std::remove_cvref_t<A>...> vals;
    AppError err = AppError::message("");
    bool ok = (decode_arg(args, name, keys[I], std::get<I>(vals), err) && ...);
    if (!ok) return std::unexpected(err);
    return to_reply(std::apply([&](auto&... v) { return fn(s, std::move(v)...); }, vals));
  }};
}

}  // namespace detail

template <class F, class... K>
Command command(std::string_view name, F fn, K... keys) {
  std::function f{fn};
  return [&]<class R, class... A>(std::function<Result<R>(AppState&, A...)> g) {
    static_assert(sizeof...(A) == sizeof...(K), "one key per argument");
    return detail::make_command<R, A...>(name, std::move(g), {keys...},
                                         std::index_sequence_for<A...>{});
  }(std::move(f));
}

// The tables of each group of commands, joined by the dispatcher (lib.cpp).
std::vector<Command> core_commands();      // commands.cpp: start-up, settings, session, audit
std::vector<Command> staff_commands();     // commands_staff.cpp: staff, sign-in, backups
std::vector<Command> customer_commands();  // commands_customers.cpp: customers, item types, assets
std::vector<Command> ticket_commands();    // commands_tickets.cpp: tickets, signatures, attachments
std::vector<Command> inventory_commands();  // commands_inventory.cpp: products, suppliers, orders
std::vector<Command> sale_commands();      // commands_sales.cpp: sales, documents, templates
std::vector<Command> scheduling_commands();  // commands_scheduling.cpp: appointments, reminders
std::vector<Command> notify_commands();    // commands_notify.cpp: customer messaging
std::vector<Command> payment_commands();   // commands_payments.cpp: card payments
std::vector<Command> reporting_commands();  // commands_reporting.cpp: report, search, import, sample

// Owner check with the first-run exception: passes for a signed-in owner, or for anybody while
// no employee exists that is not deleted.
Status require_owner_or_first_run(AppState& s);

namespace commands {
Result<std::filesystem::path> app_dir(AppState& s);

// The signed-in employee acts; the id the page sends counts only when nobody is signed in.
inline std::optional<int64_t> acting_employee(AppState& s, std::optional<int64_t> sent) {
  if (auto id = s.session.current_id()) return id;
  return sent;
}

// The area of the stored document's kind; a missing or deleted document fails before any
// permission is looked at.
Status require_document_area(AppState& s, int64_t id);
}

}  // namespace corvane
