#pragma once
// File steps shared by the database and its backups: owner-only files, and files that
// appear under their final name only once complete.
#include <filesystem>

#include "error.hpp"

namespace corvane::files {

void remove_quietly(const std::filesystem::path& p);

// Creates the file when missing and makes it readable and writable by its owner alone.
// Best effort: a failure shows up when the file is opened for real.
void make_private(const std::filesystem::path& p);
// The same for a file that may exist; nothing is created.
void restrict_if_present(const std::filesystem::path& p);

// Flushes a file, or a folder's entries, to the disk.
Status sync(const std::filesystem::path& p);
void sync_folder_of(const std::filesystem::path& p);

// Moves a complete file into place: flushed first, so a crash after the rename can never
// leave a partly written file under the final name; the folder is flushed afterwards so the
// rename itself lasts.
Status publish(const std::filesystem::path& complete, const std::filesystem::path& final_path);

}  // namespace corvane::files
