#include "fixer/usage.h"

#include <string>
#include <string_view>

#include "platform/host/host.h"
#include "platform/runtime/command_line.h"
#include "platform/runtime/run_time.h"

#ifndef MORALFIX_VERSION
#error "MORALFIX_VERSION is the project's version, given by the build"
#endif

namespace {

// At most 79 columns, so that no console wraps a line.
constexpr std::string_view UsageLines[] = {
    "Usage: moralfix [-C DIR] [/DEBUG] [/Dpath] [/Lbaud] [/G] [/Nn] [/An] [/R]",
    "       moralfix [-C DIR] --check [switches] | moralfix --help | /? | --version",
    "Sets the morale of every planet in PLANETS.VT, the Vantorra game's planet",
    "file in the current directory, to 100, after the game's start-up has run.",
    "",
    "  -C DIR   works in DIR as if started there   (own options first, any order)",
    "  --check  anywhere: what a run would do, changing nothing: 0 nothing to do,",
    "           1 a run would change files, else the status a run would end with",
    "Door switches (\"-\" for \"/\", letters in either case, the value right after",
    "the letter); any other argument is ignored:",
    "  /DEBUG   debug mode, logged to DEBUG.LOG   /Dpath   the drop-file path",
    "  /Lbaud   locks the baud rate               /R       forces RIP mode",
    "  /G, /Nn, /An   kept for the game",
    "Files, all in the current directory: reads VANTORRA.CFG, UPDATE.VT and the",
    "star map MAP-?.VT; creates ALLIES.DAT when missing; converts a USERS.VT and",
    "a PLANETS.VT of the old formats through USERS.TMP and PLANETS.TMP (a new",
    "ALLIES.DAT through ALLIES.TMP); fixes PLANETS.VT; appends to DEBUG.LOG with",
    "/DEBUG only.",
    "Exit status: 0 every planet fixed; 99 no PLANETS.VT or no VANTORRA.CFG;",
    "255 interrupted; any other is a DOS run-time error code: 2 file missing,",
    "3 path missing, 4 too many open files, 5 access denied or the directory in",
    "use by another run, 100 file too short, 101 write failed (full disk or",
    "output), 106 bad number in UPDATE.VT, 150 disk read-only, 160/161 disk",
    "write/read error, 162 other failure; standard error says what failed.",
    "See the manual page, moralfix(1) (moralfix.txt on Windows).",
};

// A text that cannot be written (a full device, a reader that has gone)
// ends with its code and the line that says so, alone: the run-time error
// line belongs to a run.
[[noreturn]] void Print(const std::string& text, std::string_view what) {
  // A reader that has gone makes the write fail, as at any console write.
  Host::Vfs->IgnoreBrokenPipe();
  HostResult code = Host::Vfs->WriteStandardOutput(text.data(), text.size());
  if (code != 0) WriteAnswerFailureLine(code, what, code.FullReason());
  Host::EndProcess(code);
}

}  // namespace

void AnswerHelpOrVersion() {
  if (AnswerAsked() == OwnAnswer::Version)
    Print("moralfix " MORALFIX_VERSION + std::string(Host::LineEnd), "write the version");
  if (AnswerAsked() == OwnAnswer::Help) {
    std::string text;
    for (std::string_view line : UsageLines) {
      text += line;
      text += Host::LineEnd;
    }
    Print(text, "write the help text");
  }
}
