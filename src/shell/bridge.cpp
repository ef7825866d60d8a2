/*
 * Parses incoming calls, builds answer texts, and holds the two scripts that carry calls between
 * the page and the shell. The page's script turns invoke into a cancelable DOM event. The channel
 * script, in its own world, cancels that event, posts the call text to the message handler and
 * dispatches the answer back, matched to its promise by call id. parse_call reads that text on the
 * native side.
 */
#include "bridge.hpp"

#include <span>

#include "lib.hpp"

namespace corvane::shell {

std::optional<Call> parse_call(std::string_view text) {
  codec::Parsed p = codec::parse_bounded(text);
  json& j = p.value;
  // A text cut for nesting too deep still counts if the part read is an array with a string first
  // element. Anything else, including more than two elements, is not a call.
  if (!(p.ok || p.too_deep) || !j.is_array() || j.empty() || j.size() > 2 || !j[0].is_string())
    return std::nullopt;
  Call c{j[0].get<std::string>(), json::object(), {}};
  if (p.too_deep) {
    // Cut inside the second element: the arguments, one level down.
    if (j.size() != 2) return std::nullopt;
    c.refusal = too_deep_args(c.name, std::span<const std::string>(p.members).subspan(1));
    return c;
  }
  // Null or missing arguments keep the empty object. Any other value, even one that is not an
  // object, is passed on as given.
  if (j.size() == 2 && !j[1].is_null()) c.args = std::move(j[1]);
  return c;
}

std::string ok_answer(std::string_view json_value) {
  // The value is spliced in as text without being checked, so the caller must pass valid JSON.
  return "{\"ok\":" + std::string(json_value) + "}";
}

std::string error_answer(std::string_view text) {
  // The replace handler turns invalid UTF-8 in the text into U+FFFD instead of letting dump throw.
  return json{{"err", text}}.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::optional<int64_t> channel_id(const json& arg) {
  // Only an object with exactly this one key counts, so a page object that merely contains the key
  // among others stays plain data.
  if (!arg.is_object() || arg.size() != 1) return std::nullopt;
  auto it = arg.find("__corvaneChannel");
  if (it == arg.end() || !it->is_number_integer()) return std::nullopt;
  return it->get<int64_t>();
}

// Calls and answers cross between the page's world and the channel's as DOM events on the
// document, carrying JSON text. A listener runs inside dispatchEvent, so the channel takes a
// call by cancelling its event, and the page knows at once when no channel is there.
std::string_view bridge_script() {
  // encode swaps each top-level function argument for a channel id, and those ids are deleted once
  // the call settles. A function can therefore be reached through __deliver only while its call is
  // pending. If no listener cancels the event, dispatchEvent returns true and the call fails at
  // once.
  static constexpr std::string_view kScript = R"JS((() => {
  'use strict';
  if (window.corvane) return;
  const channels = new Map();
  const pending = new Map();
  let nextChannel = 1;
  let nextCall = 1;
  const text = (e) => (e && typeof e === 'object' && 'message' in e ? String(e.message) : String(e));
  const encode = (args, used) => {
    if (args === undefined || args === null) return {};
    if (typeof args !== 'object' || Array.isArray(args)) return args;
    const out = {};
    for (const [key, value] of Object.entries(args)) {
      if (typeof value === 'function') {
        const id = nextChannel++;
        channels.set(id, value);
        used.push(id);
        out[key] = { __corvaneChannel: id };
      } else {
        out[key] = value;
      }
    }
    return out;
  };
  document.addEventListener('corvane:answer', (e) => {
    let reply;
    try {
      reply = JSON.parse(e.detail);
    } catch {
      return;
    }
    const settle = reply && pending.get(reply.id);
    if (!settle) return;
    pending.delete(reply.id);
    settle(reply);
  });
  const send = (message) =>
    new Promise((resolve) => {
      const id = nextCall++;
      pending.set(id, resolve);
      const call = new CustomEvent('corvane:call', {
        detail: JSON.stringify({ id, message }),
        cancelable: true,
      });
      if (document.dispatchEvent(call)) {
        pending.delete(id);
        resolve({ error: 'The command channel is not available.' });
      }
    });
  const invoke = async (command, args) => {
    const used = [];
    let message;
    try {
      message = JSON.stringify([String(command), encode(args, used)]);
    } catch (e) {
      throw text(e);
    }
    let reply;
    try {
      reply = await send(message);
    } finally {
      for (const id of used) channels.delete(id);
    }
    if (typeof reply.error === 'string') throw reply.error;
    if (typeof reply.answer !== 'string') throw 'The command channel gave no answer.';
    const answer = JSON.parse(reply.answer);
    if (Object.prototype.hasOwnProperty.call(answer, 'err')) throw answer.err;
    return answer.ok;
  };
  const deliver = (id, message) => {
    const fn = channels.get(id);
    if (fn) fn(JSON.parse(message));
  };
  Object.defineProperty(window, 'corvane', {
    value: Object.freeze({ invoke, __deliver: deliver }),
    enumerable: false, configurable: false, writable: false,
  });
})();
)JS";
  return kScript;
}

std::string_view channel_script() {
  // Runs only where the message handler exists. It ignores events whose detail lacks a string
  // message, and the answer it returns is the value of postMessage's promise.
  static constexpr std::string_view kScript = R"JS((() => {
  'use strict';
  const handlers = window.webkit && window.webkit.messageHandlers;
  const handler = handlers && handlers.corvane;
  if (!handler) return;
  const text = (e) => (e && typeof e === 'object' && 'message' in e ? String(e.message) : String(e));
  document.addEventListener('corvane:call', (e) => {
    let call;
    try {
      call = JSON.parse(e.detail);
    } catch {
      return;
    }
    if (!call || typeof call.message !== 'string') return;
    e.preventDefault();
    const reply = (r) =>
      document.dispatchEvent(
        new CustomEvent('corvane:answer', { detail: JSON.stringify({ id: call.id, ...r }) }));
    handler.postMessage(call.message).then(
      (answer) => reply({ answer }),
      (err) => reply({ error: text(err) }));
  });
})();
)JS";
  return kScript;
}

}  // namespace corvane::shell
