/*
 * Renders an AppError two ways: text() gives the page its message, prefixing only database errors,
 * and debug() gives the case name with the detail quoted and escaped.
 */
#include "error.hpp"

namespace corvane {

std::string AppError::text() const {
  if (kind_ == Kind::Db) return "database error: " + detail_;
  return detail_;
}

std::string AppError::debug() const {
  const char* name = kind_ == Kind::Db ? "Db" : kind_ == Kind::Json ? "Json" : "Message";
  std::string quoted;
  for (char c : detail_) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return std::string(name) + "(\"" + quoted + "\")";
}

}  // namespace corvane
