// A minimal valid game directory for end-to-end runs, and the reading of
// startup-state's output.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/fixture.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

// The star map MAP-A.VT: byte k is k, so planet i lies at (2i, 2i + 1).
inline std::string GameMapBytes() {
  std::string map;
  for (int k = 0; k < 200; ++k) map += static_cast<char>(k);
  return map;
}

// ALLIES.DAT: 1400 bytes, each one its offset's low byte.
inline std::string GameAllianceBytes() {
  std::string allies;
  for (int k = 0; k < 1400; ++k) allies += static_cast<char>(k);
  return allies;
}

inline constexpr std::string_view GameConfigText = "; Vantorra settings\r\n";
// Names MAP-A.VT; update number 5.
inline constexpr std::string_view GameUpdateText = "1\r\nMAP-A.VT\r\n5\r\n";

// VANTORRA.CFG, UPDATE.VT, MAP-A.VT and a PLANETS.VT of 100 records;
// ALLIES.DAT when asked.
inline void LayOutGameDirectory(const TempDir& dir, bool withAlliances = false) {
  dir.Write("VANTORRA.CFG", GameConfigText);
  dir.Write("UPDATE.VT", GameUpdateText);
  dir.Write("MAP-A.VT", GameMapBytes());
  dir.Write("PLANETS.VT", PlanetFileBytes(100));
  if (withAlliances) dir.Write("ALLIES.DAT", GameAllianceBytes());
}

// What startup-state printed: the Name=value lines, and the console's other
// lines (the start routines' messages) in order.
struct StartupState {
  std::map<std::string, std::string> Values;
  std::vector<std::string> Messages;
  std::string operator[](const std::string& name) const {
    auto it = Values.find(name);
    return it == Values.end() ? "<missing " + name + ">" : it->second;
  }
};

inline StartupState ParseStartupState(std::string_view out) {
  StartupState state;
  while (!out.empty()) {
    std::size_t end = out.find('\n');
    std::string_view line = out.substr(0, end);
    out.remove_prefix(end == std::string_view::npos ? out.size() : end + 1);
    std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) state.Messages.emplace_back(line);
    else state.Values.emplace(std::string(line.substr(0, eq)), std::string(line.substr(eq + 1)));
  }
  return state;
}

// Lower-case hex, as startup-state writes byte tables.
inline std::string GameHex(std::string_view bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (char c : bytes) {
    hex += digits[static_cast<unsigned char>(c) >> 4];
    hex += digits[static_cast<unsigned char>(c) & 15];
  }
  return hex;
}
