#pragma once
// Text helpers that have to agree with what the page sees as a character.
#include <string>
#include <string_view>

namespace corvane::text {

// Unicode White_Space (tabs, line breaks, no-break and ideographic spaces among them).
bool is_white_space(char32_t cp);

// Removes Unicode white space from both ends; bytes that are not valid UTF-8 are kept.
std::string trim(std::string_view s);

// ASCII letters A to Z folded to lower case, every other byte kept: the engine's lower().
std::string lower_ascii(std::string_view s);

// Decodes one UTF-8 character at `i` and advances `i` past it. A byte that does not start a
// valid sequence is given back as U+FFFD and skipped alone.
char32_t next_code_point(std::string_view s, std::size_t& i);

}  // namespace corvane::text
