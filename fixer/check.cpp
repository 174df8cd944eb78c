// The look runs the program's own start-up and morale run, unchanged, with
// the overlay of platform/overlay in front of the host: every file the run
// creates, writes, converts or replaces is kept in memory, and the run reads
// back its own changes from there. When the run ends, the overlay hands its
// status here, and the look reports from what the overlay holds: which files
// the run met, in the order it met them, what became of each, and which
// planets' morale it set. A look cannot tell another story than the run's,
// since it is the run, with its writes kept back.
#include "fixer/check.h"

#include <algorithm>
#include <string>
#include <vector>

#include "gamedata/game_data.h"
#include "gamedata/planet_file.h"
#include "gamedata/update_state.h"
#include "platform/host/dos_error.h"
#include "platform/host/host.h"
#include "platform/overlay/overlay.h"
#include "platform/runtime/command_line.h"
#include "platform/runtime/run_time.h"

namespace {

// 25600 as "25,600".
std::string Number(int64_t n) {
  std::string digits = std::to_string(n);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<std::size_t>(at), ",");
  return digits;
}

// "A", "A and B", "A, B and C".
std::string Listed(const std::vector<std::string>& items) {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += i + 1 == items.size() ? " and " : ", ";
    text += items[i];
  }
  return text;
}

// "0", "0 or 2": each status once, in order.
std::string EitherOf(std::vector<unsigned> statuses) {
  std::sort(statuses.begin(), statuses.end());
  statuses.erase(std::unique(statuses.begin(), statuses.end()), statuses.end());
  std::string text;
  for (unsigned status : statuses) text += (text.empty() ? "" : " or ") + std::to_string(status);
  return text;
}

bool Temporary(std::string_view name) { return name.size() > 4 && name.compare(name.size() - 4, 4, ".TMP") == 0; }

struct Look {
  std::vector<std::string> Lines;
  uint8_t Status = 0;
  std::vector<unsigned> Statuses;  // every status a run could end with, where that depends on its draw
  bool OwnFailure = false;         // the look says what failed, not the run
};

// A map that the look's run tried in place of a draw and could not open:
// what a run that drew it would say, and end with.
struct MapRefusal {
  std::string Name;
  uint8_t Code;
  std::string What, Why;
};
std::vector<MapRefusal> MapsRefused;
bool MapsTried;

std::string MapLetterName(char letter) { return std::string("MAP-") + letter + ".VT"; }

// In place of the run's draw: MAP-A.VT to MAP-H.VT in turn, the first that
// opens taken, so that every look at a directory tells the same.
void TryEveryMap(ShortString<8>& mapName) {
  MapsTried = true;
  std::string first;
  for (char letter = 'A'; letter <= 'H'; ++letter) {
    std::string map = MapLetterName(letter);
    Host::Handle handle = -1;
    if (HostResult code = Host::Vfs->OpenFile(map, Host::Access::Read, handle); code != 0) {
      std::string what = "open " + map;
      const std::string& hostFile = code.File();
      if (!hostFile.empty() && hostFile != map) what += " (" + hostFile + ")";
      MapsRefused.push_back({map, code, what, code.FullReason()});
      continue;
    }
    // Only whether it opens counts.
    static_cast<void>(Host::Vfs->CloseFile(handle));
    if (first.empty()) first = map;
  }
  // With none to open, the run meets the first as a run that drew it would.
  mapName = std::string_view(first.empty() ? MapLetterName('A') : first);
}

bool IsMap(const std::string& name) {
  return name.size() == 8 && name.compare(0, 4, "MAP-") == 0 && name[4] >= 'A' && name[4] <= 'H' &&
         name.compare(5, 3, ".VT") == 0;
}

// What the run's calls on a file found, in a word.
std::string Found(const Overlay::Entry& e) {
  if (e.Read) return "read";
  if (e.Existed) return "found";
  return "missing";
}

// The call on a file that ended the run.
std::string Refusal(const Overlay::Entry& e) {
  return e.FailedCode == 0 ? std::string() : ": a run cannot " + std::string(e.FailedCall);
}

// The line of a user or planet file, whose format the run told from the
// size its directory search gave.
std::string FormatLine(const Overlay::Entry& e, int64_t legacySize) {
  if (!e.FoundBySearch) return std::string(e.Name) + ": missing";
  if (e.SearchedSize == legacySize)
    return std::string(e.Name) + ": older format (" + Number(e.SearchedSize) + " bytes): a run " +
           (e.Replaced ? "converts it to the current one" : "begins to convert it and stops");
  if (e.Name == "USERS.VT") return "USERS.VT: current format (" + Number(e.SearchedSize) + " bytes)" + Refusal(e);
  int64_t record = static_cast<int64_t>(sizeof(PlanetRecord));
  return "PLANETS.VT: current format, " + Number(e.SearchedSize / record) + " planets" +
         (e.SearchedSize % record != 0 ? " and a part of one" : "") + Refusal(e);
}

std::string UpdateLine(const Overlay::Entry& e) {
  if (!e.FoundBySearch) return "UPDATE.VT: missing: a run draws its star map at random from MAP-A.VT to MAP-H.VT";
  std::string map(MapName.View());
  const Overlay::Entry* m = map.empty() ? nullptr : Overlay::Find(map);
  // The run stops in it where it meets no map after it.
  if (!MapsTried && m == nullptr)
    return "UPDATE.VT: " + Found(e) + (e.FailedCode != 0 ? Refusal(e) : ": a run stops in it");
  std::string line = "UPDATE.VT: day " + std::to_string(UpdateNumber);
  if (MapsTried) return line + ", no star map named: a run draws one at random from MAP-A.VT to MAP-H.VT";
  if (m->Read) return line + ", star map " + map + " (read)";
  if (m->FailedCode == DosError::FileNotFound || !m->Existed) return line + ", star map " + map + " (missing)";
  return line + ", star map " + map + " (a run cannot " +
         (m->FailedCode != 0 ? std::string(m->FailedCall) : "read it") + ")";
}

// The line of one file the run met.
void Describe(const Overlay::Entry& e, Look& look) {
  const std::string name(e.Name);
  if (Temporary(name) || name == MapName.View() || (MapsTried && IsMap(name))) return;
  // The log is named where the run could not write it; its lines are the
  // run's own, and the last line names it among the changes.
  if (name == "DEBUG.LOG" && e.FailedCode == 0) return;
  if (name == "ALLIES.DAT") {
    if (e.Created) look.Lines.push_back("ALLIES.DAT: missing: a run creates it");
    else look.Lines.push_back("ALLIES.DAT: " + Found(e) + Refusal(e));
  } else if (name == "USERS.VT") {
    look.Lines.push_back(FormatLine(e, LegacyUserFileSize));
  } else if (name == "PLANETS.VT") {
    look.Lines.push_back(FormatLine(e, LegacyPlanetFileSize));
  } else if (name == "UPDATE.VT") {
    look.Lines.push_back(UpdateLine(e));
  } else {
    look.Lines.push_back(name + (e.FailedCode != 0 ? Refusal(e) : ": " + Found(e)));
  }
}

// The maps tried in place of a draw: one that cannot be opened would end a
// run that drew it, and the first of them from A to H is the look's status.
void DescribeMaps(Look& look) {
  if (MapsRefused.empty()) {
    look.Lines.push_back("star maps: MAP-A.VT to MAP-H.VT all there");
    return;
  }
  std::vector<std::string> missing, unreadable, parts;
  for (const MapRefusal& map : MapsRefused) {
    (map.Code == DosError::FileNotFound ? missing : unreadable).push_back(map.Name);
    look.Statuses.push_back(map.Code);
  }
  if (!missing.empty()) parts.push_back(Listed(missing) + (missing.size() == 1 ? " is missing" : " are missing"));
  if (!unreadable.empty()) parts.push_back(Listed(unreadable) + " cannot be opened");
  look.Lines.push_back("star maps: " + parts[0] + (parts.size() > 1 ? ", " + parts[1] : "") + ": a run that draws " +
                       (MapsRefused.size() == 1 ? "it" : "one of them") + " ends with status " +
                       EitherOf(look.Statuses));
  // A run that took the first map and failed there has said so itself.
  const MapRefusal& first = MapsRefused.front();
  if (look.Status == first.Code && first.Name == MapName.View()) return;
  SayWhatFailed(first.What, first.Why);
  look.Status = first.Code;
  look.OwnFailure = true;
}

// The morale run's writes to the planet file that changed its bytes.
void DescribeMorale(Look& look) {
  const Overlay::Entry* planets = Overlay::Find("PLANETS.VT");
  if (planets == nullptr || planets->WriteCount == 0) return;
  std::vector<int64_t> changed;
  for (int64_t at : planets->ChangedAt) {
    int64_t planet = at / static_cast<int64_t>(sizeof(PlanetRecord)) + 1;
    if (std::find(changed.begin(), changed.end(), planet) == changed.end()) changed.push_back(planet);
  }
  std::sort(changed.begin(), changed.end());
  std::string written = Number(static_cast<int64_t>(planets->WriteCount));
  if (changed.empty()) {
    look.Lines.push_back("morale: all " + written + " planets at 100");
    return;
  }
  // Runs of three or more as "1-30", so that a game never fixed gives a line
  // that a terminal shows whole.
  std::string list;
  for (std::size_t i = 0; i < changed.size();) {
    std::size_t j = i;
    while (j + 1 < changed.size() && changed[j + 1] == changed[j] + 1) ++j;
    if (!list.empty()) list += ", ";
    if (j - i >= 2) {
      list += std::to_string(changed[i]) + "-" + std::to_string(changed[j]);
      i = j + 1;
    } else {
      list += std::to_string(changed[i]);
      ++i;
    }
  }
  look.Lines.push_back("morale: " + Number(static_cast<int64_t>(changed.size())) + " of " + written +
                       " planets not at 100 (planet" + (changed.size() == 1 ? " " : "s ") + list +
                       "): a run sets them to 100");
}

void Report(uint8_t status) {
  Look look;
  look.Status = status;
  for (const Overlay::Entry& e : Overlay::Entries()) Describe(e, look);
  DescribeMorale(look);
  if (MapsTried) DescribeMaps(look);
  std::vector<std::string> changed;
  for (const Overlay::Entry& e : Overlay::Entries())
    if (!Temporary(e.Name) && Overlay::Changed(e)) changed.emplace_back(e.Name);
  std::string last = "a run would change " + (changed.empty() ? std::string("nothing") : Listed(changed)) + ", and ";
  // The status of the run that took the first map that opens, beside those
  // of the runs that draw one that does not.
  std::vector<unsigned> statuses = look.Statuses;
  statuses.push_back(status);
  last += "end with status " + EitherOf(statuses);
  look.Lines.push_back(last);

  std::string text;
  for (const std::string& line : look.Lines) {
    text += line;
    text += Host::LineEnd;
  }
  // The run's own failure line, where the look ends as the run did.
  Overlay::ReleaseStandardError(!look.OwnFailure);
  const Host::Services& host = Overlay::Behind();
  HostResult code = host.WriteStandardOutput(text.data(), text.size());
  if (code == 0) code = host.CloseStandardOutput();
  if (code != 0) {
    SayWhatFailed("write to standard output", code.FullReason());
    look.Status = code;
    look.OwnFailure = true;
  }
  // A run that fails has said so; the look says what only the look found.
  if (look.OwnFailure) WriteFailureLine(look.Status);
  if (look.Status == 0 && !changed.empty()) look.Status = 1;
  host.ExitProcess(look.Status);
}

}  // namespace

bool LookAsked(int argc, char** argv) { return WordOnCommandLine(argc, argv, "--check"); }

constexpr std::string_view LookOfExhaustedHeap = "a run would run out of memory, and end with status 203";

void PrepareLookOfExhaustedHeap() { PrepareHeapExhaustedLook(*Host::Vfs, LookOfExhaustedHeap, false); }

void StartLook() {
  ShowErrorLine = false;
  Overlay::Install();
  Overlay::EndHook = Report;
  ChooseMapHook = TryEveryMap;
  PrepareHeapExhaustedLook(Overlay::Behind(), LookOfExhaustedHeap, true);
}
