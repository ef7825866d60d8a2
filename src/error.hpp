#pragma once
#include <expected>
#include <string>
#include <utility>

namespace corvane {

// The one error type of every command body and module function. Its text is what the page
// receives when a command fails.
class AppError {
 public:
  enum class Kind { Db, Json, Message };

  static AppError db(std::string engine_text) { return {Kind::Db, std::move(engine_text)}; }
  static AppError json(std::string reader_text) { return {Kind::Json, std::move(reader_text)}; }
  static AppError message(std::string sentence) { return {Kind::Message, std::move(sentence)}; }

  Kind kind() const { return kind_; }
  // What the error holds: the engine's text, the JSON library's text or the sentence.
  const std::string& detail() const { return detail_; }
  // The text shown to the page.
  std::string text() const;
  // Case name and contents, used only when start-up fails.
  std::string debug() const;

  bool operator==(const AppError&) const = default;

 private:
  AppError(Kind k, std::string d) : kind_(k), detail_(std::move(d)) {}
  Kind kind_;
  std::string detail_;
};

template <class T>
using Result = std::expected<T, AppError>;
using Status = Result<void>;

inline std::unexpected<AppError> fail(std::string sentence) {
  return std::unexpected(AppError::message(std::move(sentence)));
}
inline std::unexpected<AppError> fail(AppError e) { return std::unexpected(std::move(e)); }

}  // namespace corvane

// Early return of an error, for the common "call, and pass its failure on" step:
//   TRY(conn.exec("..."));
//   TRY_ASSIGN(auto id, next_number(conn, ...));
#define CORVANE_CAT2(a, b) a##b
#define CORVANE_CAT(a, b) CORVANE_CAT2(a, b)
#define TRY(expr)                                                    \
  do {                                                               \
    auto&& corvane_try_r_ = (expr);                                  \
    if (!corvane_try_r_) return std::unexpected(corvane_try_r_.error()); \
  } while (0)
#define TRY_ASSIGN_IMPL(tmp, decl, expr)               \
  auto tmp = (expr);                                   \
  if (!tmp) return std::unexpected(std::move(tmp).error()); \
  decl = std::move(*tmp)
#define TRY_ASSIGN(decl, expr) TRY_ASSIGN_IMPL(CORVANE_CAT(corvane_try_v_, __LINE__), decl, expr)
