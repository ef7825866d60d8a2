/*
 * Holds the file steps behind owner-only files and crash-safe publishing. publish ties them
 * together: it fsyncs the complete file through sync, renames it over the final path, then fsyncs
 * the folder through sync_folder_of so that the new entry reaches the disk. Only sync and rename
 * failures come back as a Status.
 */
#include "files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace corvane::files {
namespace fs = std::filesystem;

void remove_quietly(const fs::path& p) {
  std::error_code ec;
  fs::remove(p, ec);
}

void make_private(const fs::path& p) {
  int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;
  (void)::fchmod(fd, 0600);
  ::close(fd);
}

void restrict_if_present(const fs::path& p) { (void)::chmod(p.c_str(), 0600); }

static Status sync_with(const fs::path& p, int flags) {
  int fd = ::open(p.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return fail(std::strerror(errno));
  int rc = ::fsync(fd);
  // errno is saved before close, because close may overwrite it.
  int err = errno;
  ::close(fd);
  if (rc != 0) return fail(std::strerror(err));
  return {};
}

Status sync(const fs::path& p) { return sync_with(p, O_RDONLY); }

void sync_folder_of(const fs::path& p) {
  // A bare name such as "db" has an empty parent, so "." is flushed instead.
  fs::path dir = p.parent_path().empty() ? fs::path(".") : p.parent_path();
  // A failure leaves the rename done in memory; there is nothing better to do about it.
  (void)sync_with(dir, O_RDONLY | O_DIRECTORY);
}

Status publish(const fs::path& complete, const fs::path& final_path) {
  TRY(sync(complete));
  std::error_code ec;
  fs::rename(complete, final_path, ec);
  if (ec) return fail(ec.message());
  sync_folder_of(final_path);
  return {};
}

}  // namespace corvane::files
