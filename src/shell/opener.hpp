#pragma once
// Handing addresses and files to the desktop: the default handler for web, mail, phone and SMS
// addresses, and the file manager for revealing a file.
#include <string>
#include <vector>

#include "error.hpp"
#include "plugins.hpp"

namespace corvane::shell {

// Opens an http, https, mailto, tel or sms address with the desktop's default handler; any
// other address is refused.
Status open_with_desktop(const std::string& uri);

// Shows the files in the file manager (selected where it supports that), else opens the folder
// that holds the first one.
Status reveal_in_file_manager(const std::vector<std::string>& paths);

// plugin:opener|open_url and plugin:opener|reveal_item_in_dir.
void register_opener(Plugins& plugins);

}  // namespace corvane::shell
