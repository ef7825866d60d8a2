/*
 * Offers the page two commands: one asks the update server whether a newer signed release exists,
 * the other downloads and installs one that a check returned. Each command checks its input on the
 * main thread, does its network work on a detached thread, and posts the result back to the main
 * thread before answering, so the shared UpdaterState is touched only there. A check that finds an
 * update stores it under a fresh rid. An install looks the update up by that rid and sets
 * installing, which refuses a second install until the posted completion clears it.
 */
#include "updater.hpp"

#include <curl/curl.h>
#include <sys/utsname.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <unordered_map>

#include "bridge.hpp"
#include "build_config.hpp"
#include "http_fetch.hpp"
#include "update_package.hpp"

namespace corvane::shell {
namespace build_update {
const char* endpoint();
const char* platform();
const char* public_key();
}  // namespace build_update

namespace {

constexpr const char* kCheck = "plugin:updater|check";
constexpr const char* kInstall = "plugin:updater|download_and_install";
// These limits go to http_get: a manifest may be at most 1 MiB and a package at most 1 GiB.
constexpr std::size_t kMaxManifest = 1 << 20;
constexpr std::size_t kMaxPackage = std::size_t(1) << 30;
// Progress is reported in steps of at least this many bytes, so a fast download does not
// flood the page with events.
constexpr std::size_t kProgressStep = 64 * 1024;

// Touched on the main thread only; the threads get copies of what they need.
struct UpdaterState {
  UpdaterConfig config;
  Plugins* plugins = nullptr;
  // Updates found by checks, keyed by the rid sent to the page; entries stay here after an
  // install.
  std::unordered_map<int64_t, UpdateInfo> found;
  // Starts at 1 and grows by one for each check that finds an update, so every rid names one
  // check's result.
  int64_t next_rid = 1;
  bool installing = false;
};

std::string arch() {
  utsname u{};
  // Falls back to "unknown" when uname fails; the result fills the arch part of the endpoint
  // address.
  return ::uname(&u) == 0 ? u.machine : "unknown";
}

// Compact output that replaces invalid UTF-8 instead of throwing.
std::string dump(const ojson& j) { return j.dump(-1, ' ', false, ojson::error_handler_t::replace); }

void check(std::shared_ptr<UpdaterState> st, const json&, ReplyPtr reply) {
  // Without a key no manifest could be verified, so the check is refused before any request is
  // made.
  if (st->config.public_key.empty()) {
    reply->error("This build has no update key, so it cannot update itself.");
    return;
  }
  std::string url =
      expand_endpoint(st->config.endpoint, st->config.current_version, "linux", arch());
  // The reply moves into the thread and then into the posted closure, so it is answered on the
  // main thread.
  std::thread([st, url, reply = std::move(reply)]() mutable {
    FetchResult fetched = http_get(url, kMaxManifest);
    post_to_main([st, fetched = std::move(fetched), reply = std::move(reply)] {
      if (!fetched.ok) {
        reply->error("Couldn't reach the update server: " + fetched.error);
        return;
      }
      // There are three outcomes: an error result, an empty optional meaning no newer update
      // (answered as null), or an update.
      auto found = read_manifest(fetched.body, st->config.current_version, st->config.platform,
                                 st->config.public_key);
      if (!found) {
        reply->error(found.error().text());
        return;
      }
      if (!*found) {
        reply->ok("null");
        return;
      }
      int64_t rid = st->next_rid++;
      const UpdateInfo& info = **found;
      ojson out = ojson::object();
      out["rid"] = rid;
      out["currentVersion"] = st->config.current_version;
      out["version"] = info.version;
      out["date"] = info.date;
      out["body"] = info.notes;
      // Round-tripped through text to turn the stored json into the ordered ojson type.
      out["rawJson"] = ojson::parse(info.raw.dump());
      // Moved into the map only after every field above has been copied out of it.
      st->found[rid] = std::move(**found);
      reply->ok(dump(out));
    });
  }).detach();
}

// Runs on the download thread: fetch, check the signature, put the file in place. Events and
// the answer go to the main thread.
void download_and_install(std::shared_ptr<UpdaterState> st, UpdateInfo info,
                          std::optional<int64_t> channel, ReplyPtr reply) {
  // Without a channel every event is dropped; otherwise each event is converted to json and
  // delivered on the main thread.
  auto emit = [st, channel](ojson event) {
    if (!channel) return;
    post_to_main([st, id = *channel, e = json::parse(dump(event))] { st->plugins->emit(id, e); });
  };
  std::size_t pending = 0;
  FetchProgress progress;
  // The callbacks capture pending by reference, which works because http_get runs them before this
  // function returns.
  progress.started = [&](std::optional<uint64_t> length) {
    ojson data = ojson::object();
    if (length) data["contentLength"] = *length;
    emit(ojson{{"event", "Started"}, {"data", data}});
  };
  progress.chunk = [&](std::size_t n) {
    pending += n;
    // Chunk sizes add up until at least 64 KiB are pending. For example, four 16 KiB chunks give
    // one Progress event with chunkLength 65536, and then the count restarts.
    if (pending < kProgressStep) return;
    emit(ojson{{"event", "Progress"}, {"data", {{"chunkLength", pending}}}});
    pending = 0;
  };
  FetchResult fetched = http_get(info.url, kMaxPackage, &progress);
  Status result;
  if (!fetched.ok) {
    result = fail("Couldn't download the update: " + fetched.error);
  } else {
    // Bytes still pending from the last step are reported before Finished, so the chunk lengths
    // add up to the bytes received; a failed download sends no Finished.
    if (pending > 0) emit(ojson{{"event", "Progress"}, {"data", {{"chunkLength", pending}}}});
    emit(ojson{{"event", "Finished"}});
    result = verify_package(fetched.body, info.sha256);
    // The program file is replaced only when the package passed verification.
    if (result) result = replace_file(st->config.program, fetched.body);
  }
  post_to_main([st, result = std::move(result), reply = std::move(reply)] {
    // Cleared on the main thread before answering, whatever the outcome.
    st->installing = false;
    if (result)
      reply->ok("null");
    else
      reply->error(result.error().text());
  });
}

void start_install(std::shared_ptr<UpdaterState> st, const json& args, ReplyPtr reply) {
  const json* rid = args.is_object() && args.contains("rid") ? &args["rid"] : nullptr;
  if (!rid) return reply->error(std::string("command ") + kInstall + " missing required key rid");
  if (!rid->is_number_integer())
    return reply->error(std::string("invalid args `rid` for command `") + kInstall +
                        "`: expected an integer");
  // Checks run in this order: rid present, rid an integer, rid known, no install running.
  auto it = st->found.find(rid->get<int64_t>());
  if (it == st->found.end()) return reply->error("No such update; check for updates again.");
  if (st->installing) return reply->error("An update is already being installed.");
  std::optional<int64_t> channel;
  if (args.contains("onEvent")) channel = channel_id(args["onEvent"]);
  st->installing = true;
  // The UpdateInfo is copied into the thread, so the map entry stays and the same rid can be
  // installed again after this install ends.
  std::thread([st, info = it->second, channel, reply = std::move(reply)]() mutable {
    download_and_install(st, std::move(info), channel, std::move(reply));
  }).detach();
}

}  // namespace

UpdaterConfig updater_config(const std::filesystem::path& program, bool automation) {
  UpdaterConfig c{build_update::endpoint(), build_update::platform(), build_update::public_key(),
                  std::string(build::app_version()), program};
#ifdef CORVANE_AUTOMATION
  // Test builds only: the end-to-end tests run their own update server and signing key.
  if (automation) {
    // Each variable overrides only when it is set; an unset one keeps the build value.
    if (const char* e = std::getenv("CORVANE_TEST_UPDATE_ENDPOINT")) c.endpoint = e;
    if (const char* k = std::getenv("CORVANE_TEST_UPDATE_PUBKEY")) c.public_key = k;
  }
#else
  (void)automation;
#endif
  return c;
}

void register_updater(Plugins& plugins, UpdaterConfig config) {
  // libcurl's global set-up is not safe to race, so it is done here, on the main thread,
  // before any download thread exists.
  curl_global_init(CURL_GLOBAL_DEFAULT);
  // Both commands share this one state through the shared pointer, which also keeps it alive for
  // threads still running.
  auto st = std::make_shared<UpdaterState>();
  st->config = std::move(config);
  st->plugins = &plugins;
  plugins.add(kCheck,
              [st](const json& args, ReplyPtr reply) { check(st, args, std::move(reply)); });
  plugins.add(kInstall, [st](const json& args, ReplyPtr reply) {
    start_install(st, args, std::move(reply));
  });
}

}  // namespace corvane::shell
