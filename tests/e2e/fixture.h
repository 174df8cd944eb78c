// A small game directory for end-to-end runs: every file a full start-up
// reads, with planet records whose bytes tell them apart.
#pragma once

#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "support/legacy_records.h"
#include "support/temp_dir.h"

inline constexpr int RecordBytes = 256;

// Record i: every byte a function of i and its offset, morale i % 50.
inline std::string PlanetRecordBytes(int i) {
  std::string r(RecordBytes, '\0');
  for (int b = 0; b < RecordBytes; ++b) r[b] = static_cast<char>((i * 7 + b * 3 + 1) & 0xFF);
  r[5] = static_cast<char>(i % 50);
  return r;
}

inline std::string PlanetFileBytes(int records) {
  std::string s;
  for (int i = 0; i < records; ++i) s += PlanetRecordBytes(i);
  return s;
}

// The same file with the morale of the first `fixed` records set to 100.
inline std::string FixedPlanetFileBytes(std::string file, int fixed) {
  for (int i = 0; i < fixed && (i + 1) * RecordBytes <= static_cast<int>(file.size()); ++i)
    file[i * RecordBytes + 5] = 100;
  return file;
}

inline const std::string Banner = "Vantorra Moral Fixer Program\n";

// The settings, the update state, the star map and the alliance file; the
// planet file is each test's own.
inline void WriteGameFiles(const TempDir& dir) {
  dir.Write("VANTORRA.CFG", "; test game\r\nCOMPNAME Test Computer\r\nTOWIN 50\r\n");
  dir.Write("UPDATE.VT", "3\r\nMAP-A.VT\r\n12\r\n");
  std::string map(200, '\0');
  for (int i = 0; i < 200; ++i) map[i] = static_cast<char>(i % 40 + 1);
  dir.Write("MAP-A.VT", map);
  dir.Write("ALLIES.DAT", std::string(1400, '\0'));
}

// Old user and planet files: user i is "NamX?" (X the letter i % 26) of
// "Foe", with value i; byte n of the planet file is n * 13 + 1.
inline std::string LegacyUsers() {
  return HundredRecords([](int i) {
    return LegacyUserRecordBytes(std::string("Nam") + static_cast<char>('A' + i % 26) + "?", "Foe",
                                 static_cast<uint8_t>(i));
  });
}

inline std::string LegacyPlanets() {
  return LegacyPlanetFileBytes([](int i, int b) { return (i * 10 + b) * 13 + 1; });
}

// A game that needs every conversion: old user and planet files, no
// alliance file.
inline void LayOldGame(const TempDir& dir) {
  WriteGameFiles(dir);
  std::filesystem::remove(dir / "ALLIES.DAT");
  dir.Write("USERS.VT", LegacyUsers());
  dir.Write("PLANETS.VT", LegacyPlanets());
}

inline std::string Dots(int n) { return std::string(static_cast<std::size_t>(n), '.'); }

// Standard error of a run that ended with a run-time error: exactly one line
// naming the code in three digits and the place of the failing call.
inline bool IsErrorLine(const std::string& err, int code) {
  char pattern[160];
  std::snprintf(pattern, sizeof pattern,
                "Runtime error %03d at [0-9A-F]{4}:[0-9A-F]{4}\\.\nmoralfix: [^\n]+ \\(status %d\\)\n", code, code);
  return std::regex_match(err, std::regex(pattern));
}

// The last line of standard error, "moralfix: <game directory>: <what
// failed> (status N)": the text after the directory, or "" when there is no
// such line. The directory is the first part up to ": ", which a test's
// directory never holds.
inline std::string WhatFailed(const std::string& err, int status) {
  std::string tail = " (status " + std::to_string(status) + ")\n";
  std::size_t start = err.rfind("moralfix: ");
  if (start == std::string::npos || err.size() < tail.size() ||
      err.compare(err.size() - tail.size(), tail.size(), tail) != 0)
    return "";
  start += 10;
  std::size_t what = err.find(": ", start);
  if (what == std::string::npos || what > err.size() - tail.size()) return "";
  return err.substr(what + 2, err.size() - tail.size() - what - 2);
}

// A name as that line gives it: every byte below 32, 127 and above it as
// \xNN.
inline std::string Escaped(const std::string& name) {
  std::string text;
  for (unsigned char c : name) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02x", c);
    text += c >= 32 && c < 127 ? std::string(1, static_cast<char>(c)) : hex;
  }
  return text;
}

// The game directory that the last line of standard error names.
inline std::string FailureDirectory(const std::string& err) {
  std::size_t start = err.rfind("moralfix: ");
  if (start == std::string::npos) return "";
  start += 10;
  std::size_t end = err.find(": ", start);
  return end == std::string::npos ? "" : err.substr(start, end - start);
}
