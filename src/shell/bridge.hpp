#pragma once
// The command channel's wire format, shared by the window and its tests.
//
// The page's `window.corvane.invoke(command, args)` posts the text of a JSON array
// `[command, args]`; every answer is the text of `{"ok": <value>}` or `{"err": "<text>"}`, which
// the injected script parses, so back-end text never becomes script source. A function passed
// as an argument becomes `{"__corvaneChannel": <id>}`; the shell sends it messages through
// `window.corvane.__deliver(id, <JSON text>)`.
//
// The message handler exists only in a script world of its own, and the one script of that
// world is injected into the top frame of the app's pages: no other frame, and no script of a
// page, can post to the shell directly. The page reaches it through `window.corvane`.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "json.hpp"

namespace corvane::shell {

// Name of the script-message handler (window.webkit.messageHandlers.<name>) and of the script
// world it lives in.
inline constexpr const char* kChannelName = "corvane";
inline constexpr const char* kChannelWorld = "corvane-channel";

struct Call {
  std::string name;
  json args;  // an object; absent or null arguments become {}
  // Set when the arguments nest too deeply to be read: the argument error to answer instead.
  std::string refusal;
};

// None when the text is not a well-formed call.
std::optional<Call> parse_call(std::string_view text);

std::string ok_answer(std::string_view json_value);
std::string error_answer(std::string_view text);

// The channel id of an argument that was a function in the page, if it was one.
std::optional<int64_t> channel_id(const json& arg);

// The scripts injected at document start into the top frame of the app's pages: the page's
// `window.corvane`, and the channel's side in its own world.
std::string_view bridge_script();
std::string_view channel_script();

// The body (with the parameters `id` and `message`) that delivers a channel message.
inline constexpr const char* kDeliverBody = "window.corvane.__deliver(id, message);";

}  // namespace corvane::shell
