#pragma once
// Encrypted backups keyed by a passphrase, and the staging of a restore for the next start.
#include <filesystem>
#include <string>
#include <vector>

#include "db.hpp"
#include "json.hpp"
#include "secret.hpp"

namespace corvane {

struct BackupFile {
  std::string name;
  std::string path;
  int64_t size_kb = 0;
};
void to_json(ojson& j, const BackupFile& b);

namespace backup {

inline constexpr const char* kFolder = "backups";

// "corvane-backup-%Y-%m-%d_%H%M%S.db" in local time.
std::string file_name(std::time_t when);
// The backup files of `folder`, newest name first; a folder that cannot be opened (none
// made yet) is an empty list, one that fails part-way through is an error.
Result<std::vector<BackupFile>> list(const std::filesystem::path& folder);

// A complete copy of the live database under the Db lock, keyed by the passphrase with
// SQLCipher's own passphrase derivation. The file appears under `dest` only once complete
// and flushed; a failed or interrupted export leaves nothing that is listed.
Status export_encrypted(Db& db, const std::filesystem::path& dest, const Secret& passphrase);

// Checks the backup (passphrase, a complete schema of a known version, quick check) and
// re-encrypts it with `machine_key` (hex) into the staging file beside `db_path`, which
// Db::open swaps in at the next start. The staging file appears only once complete.
Status stage_restore(const std::filesystem::path& db_path, const std::filesystem::path& backup_path,
                     const Secret& passphrase, const std::string& machine_key);

}  // namespace backup
}  // namespace corvane
