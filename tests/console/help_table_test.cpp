// The help table against what the programs really take: each setting's
// values and default as ReadSettings reads them, and a row for every
// setting ReadSettings reads.

#include "hairylark/help_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>

#include "hairylark/settings.h"

namespace hairylark {
namespace {

// The warnings ReadSettings gives for one variable set to `value`; the
// names it looked up go to `looked_up`.
std::string WarningsFor(const std::string& variable, const std::string& value,
                        std::set<std::string>* looked_up = nullptr) {
  std::string warnings;
  ReadSettings(
      [&](const char* name) -> const char* {
        if (looked_up != nullptr) {
          looked_up->insert(name);
        }
        return variable == name ? value.c_str() : nullptr;
      },
      warnings);
  return warnings;
}

std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](char ch) { return static_cast<char>(std::toupper(ch)); });
  return text;
}

const SettingRow* RowOf(std::string_view variable) {
  for (const SettingRow& row : SettingRows()) {
    if (row.variable == variable) {
      return &row;
    }
  }
  return nullptr;
}

TEST(HelpTableTest, EachSettingTakesTheValuesItsRowListsAndFallsBackToItsDefault) {
  for (const SettingRow& row : SettingRows()) {
    const SettingRow* values_of = row.same_as.empty() ? &row : RowOf(row.same_as);
    ASSERT_NE(values_of, nullptr) << row.variable << " is the same as a variable with no row";
    if (!values_of->any_value.empty()) {
      continue;  // free values: nothing to refuse
    }
    std::string accepted;
    for (const SettingValue& value : values_of->Values()) {
      const std::string name(value.name);
      EXPECT_EQ(WarningsFor(std::string(row.variable), name), "") << row.variable << "=" << name;
      EXPECT_EQ(WarningsFor(std::string(row.variable), Upper(name)), "")
          << row.variable << "=" << Upper(name) << ": values are matched ignoring case";
      accepted += (accepted.empty() ? "" : ", ") + name;
    }
    EXPECT_FALSE(accepted.empty()) << row.variable << " lists no values";
    // The warning lists what the setting takes and names what it uses
    // instead, the default.
    EXPECT_EQ(WarningsFor(std::string(row.variable), "no-such-value"),
              std::string(row.variable) + ": unknown value \"no-such-value\"; accepted values: " +
                  accepted + "; using " + std::string(values_of->default_value) + "\n");
  }
}

TEST(HelpTableTest, EverySettingTheProgramsReadHasARowAndEveryRowIsRead) {
  std::set<std::string> looked_up;
  WarningsFor("", "", &looked_up);
  std::set<std::string> settings_read;
  for (const std::string& name : looked_up) {
    if (name.starts_with("HAIRYLARK_") || name == "NO_COLOR") {
      settings_read.insert(name);
    }
  }
  std::set<std::string> rows;
  for (const SettingRow& row : SettingRows()) {
    EXPECT_TRUE(rows.insert(std::string(row.variable)).second) << "two rows for " << row.variable;
    if (!row.default_value.empty()) {
      const auto values = row.Values();
      EXPECT_TRUE(
          std::any_of(values.begin(), values.end(),
                      [&](const SettingValue& value) { return value.name == row.default_value; }))
          << row.variable << ": its default is one of its values";
    }
  }
  EXPECT_EQ(rows, settings_read);
  // The settings of the README's and the manual pages' lists since the
  // programs had settings.
  for (const char* name : {"HAIRYLARK_COLOUR", "HAIRYLARK_COLOR", "HAIRYLARK_BLINK",
                           "HAIRYLARK_PACE", "HAIRYLARK_AUDIO", "HAIRYLARK_DISPLAY", "NO_COLOR"}) {
    EXPECT_TRUE(rows.contains(name)) << name;
  }
}

}  // namespace
}  // namespace hairylark
