#pragma once
// The options and settings of console/host's help table as the manual
// pages (mdoc) and the README (Markdown) show them.

#include <string>

namespace hairylark::tools {

// The options as an mdoc tag list, `.Bl` to `.El`.
std::string OptionsMdoc();

// The settings as items of the manual pages' ENVIRONMENT tag list, one
// `.It` each.
std::string SettingsMdoc();

// The README's table of settings, then the rule of each value that
// chooses by one.
std::string SettingsMarkdown();

}  // namespace hairylark::tools
