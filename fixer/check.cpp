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

bool Temporary(const std::string& name) { return name.size() > 4 && name.compare(name.size() - 4, 4, ".TMP") == 0; }

struct Look {
  std::vector<std::string> Lines;
  uint8_t Status = 0;
  bool CouldFail = false;  // a map drawn at random may be one that is missing
};

std::string Converted(const Overlay::Entry& e) {
  return e.Name + ": older format (" + Number(e.SizeBefore) + " bytes): a run converts it to the current one";
}

// The line of one file the run met.
void Describe(const Overlay::Entry& e, Look& look) {
  const std::string& name = e.Name;
  std::string map(MapName.View());
  if (Temporary(name) || name == "DEBUG.LOG" || name == map) return;
  if (name == "ALLIES.DAT") {
    // A run that cannot create it (a link into a disk not mounted) ends
    // there, and its line says why.
    if (e.Created) look.Lines.push_back("ALLIES.DAT: missing: a run creates it");
    else look.Lines.push_back(e.Existed ? "ALLIES.DAT: read" : "ALLIES.DAT: missing");
  } else if (name == "USERS.VT" || name == "PLANETS.VT") {
    if (e.Replaced) look.Lines.push_back(Converted(e));
    else if (!e.Existed) look.Lines.push_back(name + ": missing");
    else if (name == "USERS.VT") look.Lines.push_back("USERS.VT: current format (" + Number(e.SizeBefore) + " bytes)");
    else
      look.Lines.push_back("PLANETS.VT: current format, " + Number(e.SizeBefore / sizeof(PlanetRecord)) + " planets" +
                           (e.SizeBefore % sizeof(PlanetRecord) != 0 ? " and a part of one" : ""));
  } else if (name == "UPDATE.VT") {
    if (!e.Existed) {
      look.Lines.push_back("UPDATE.VT: missing: a run draws its star map at random from MAP-A.VT to MAP-H.VT");
    } else {
      std::string line = "UPDATE.VT: day " + std::to_string(UpdateNumber);
      if (MapDrawnAtRandom) line += ", no star map named: a run draws one at random from MAP-A.VT to MAP-H.VT";
      else {
        const Overlay::Entry* m = Overlay::Find(map);
        line += ", star map " + map + (m != nullptr && m->Opened ? " (read)" : " (missing)");
      }
      look.Lines.push_back(line);
    }
  } else if (e.Opened) {
    look.Lines.push_back(name + ": read");
  } else if (e.Searched && !e.Existed) {
    look.Lines.push_back(name + ": missing");
  }
}

// Every map that a run could draw, where it draws one: a missing one would
// end that run with 2.
void LookAtEveryMap(Look& look) {
  std::vector<std::string> missing;
  for (char letter = 'A'; letter <= 'H'; ++letter) {
    std::string map = std::string("MAP-") + letter + ".VT";
    std::vector<DirEntry> found;
    if (Overlay::Behind().ListMatches(map, FileAttr::AnyFile, found) != 0 || found.empty()) missing.push_back(map);
  }
  if (missing.empty()) {
    look.Lines.push_back("star maps: MAP-A.VT to MAP-H.VT all there");
    return;
  }
  look.Lines.push_back("star maps: " + Listed(missing) + (missing.size() == 1 ? " is" : " are") +
                       " missing: a run that draws " + (missing.size() == 1 ? "it" : "one of them") +
                       " ends with status 2");
  look.CouldFail = true;
  if (look.Status == 0) {
    SayWhatFailed("draw a star map at random", Listed(missing) + (missing.size() == 1 ? " is" : " are") + " missing");
    look.Status = DosError::FileNotFound;
  }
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
  if (MapDrawnAtRandom) LookAtEveryMap(look);
  std::vector<std::string> changed;
  for (const Overlay::Entry& e : Overlay::Entries())
    if (!Temporary(e.Name) && Overlay::Changed(e)) changed.push_back(e.Name);
  std::string last = "a run would change " + (changed.empty() ? std::string("nothing") : Listed(changed)) + ", and ";
  last += look.CouldFail && status == 0 ? "end with status 0 or 2"
                                        : "end with status " + std::to_string(static_cast<unsigned>(status));
  look.Lines.push_back(last);

  std::string text;
  for (const std::string& line : look.Lines) {
    text += line;
    text += Host::LineEnd;
  }
  const Host::Services& host = Overlay::Behind();
  uint8_t code = host.WriteStandardOutput(text.data(), text.size());
  if (code == 0) code = host.CloseStandardOutput();
  if (code != 0) {
    SayWhatFailed("write to standard output", Host::LastFailure.Reason);
    look.Status = code;
  }
  // A run that fails has said so; the look says what only the look found.
  if (look.Status != status) WriteFailureLine(look.Status);
  if (look.Status == 0 && !changed.empty()) look.Status = 1;
  host.ExitProcess(look.Status);
}

}  // namespace

bool LookAsked(int argc, char** argv) { return HostCommandTail(argc, argv) == "--check"; }

void StartLook() {
  Overlay::Install();
  Overlay::EndHook = Report;
}
