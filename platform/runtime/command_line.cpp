#include "platform/runtime/command_line.h"

#include <vector>

#include "platform/host/dos_error.h"
#include "platform/host/host.h"
#include "platform/runtime/run_time.h"

namespace {
std::string ProgramName;
// Argument 0 is found on the first call that asks for it (only debug mode
// does): the host's look-up costs a system call.
const char* ProgramArgument;
bool ProgramNameKnown;
std::vector<std::string> Arguments;
// The options taken from the front of the command line.
int ArgumentsTaken;
std::vector<std::string> Directories;
bool DirectoryMissing;  // a -C with no word after it, or an empty one
OwnAnswer Answer;

// Whether argument i is the option as typed: on Windows, where the tail is
// the command line as typed, "-C" in quotes is the door's word.
bool IsOption(int argc, char** argv, int i, std::string_view option) {
  if (std::string_view(argv[i]) != option) return false;
  std::string tail = Host::Vfs->CommandTail(argc, argv, i - 1);
  return tail.compare(0, option.size(), option) == 0 &&
         (tail.size() == option.size() || static_cast<uint8_t>(tail[option.size()]) <= 32);
}

OwnAnswer AnswerOption(int argc, char** argv, int i) {
  if (IsOption(argc, argv, i, "--help") || IsOption(argc, argv, i, "/?")) return OwnAnswer::Help;
  if (IsOption(argc, argv, i, "--version")) return OwnAnswer::Version;
  return OwnAnswer::None;
}

// Takes the options from the front, help and version among them only where
// answers are taken; returns how many of those it met.
int TakeFront(int argc, char** argv, bool answers) {
  Directories.clear();
  DirectoryMissing = false;
  Answer = OwnAnswer::None;
  int met = 0;
  int i = 1;
  while (i < argc) {
    if (IsOption(argc, argv, i, "-C")) {
      if (i + 1 >= argc || argv[i + 1][0] == '\0') {
        DirectoryMissing = true;
        i = argc;
        break;
      }
      Directories.emplace_back(argv[i + 1]);
      i += 2;
    } else if (IsOption(argc, argv, i, "--check")) {
      ++i;
    } else if (OwnAnswer a = answers ? AnswerOption(argc, argv, i) : OwnAnswer::None; a != OwnAnswer::None) {
      Answer = a;
      ++met;
      ++i;
    } else {
      break;
    }
  }
  ArgumentsTaken = i - 1;
  return met;
}

// The words of a text as DOS splits a command tail: every character from 0
// to 32 separates them; there is no quoting.
std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && static_cast<uint8_t>(text[i]) <= 32) ++i;
    std::size_t start = i;
    while (i < text.size() && static_cast<uint8_t>(text[i]) > 32) ++i;
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

bool HoldsWord(std::string_view text, std::string_view word) {
  for (std::string_view w : Words(text))
    if (w == word) return true;
  return false;
}

}  // namespace

void TakeOwnOptions(int argc, char** argv) {
  // Help or version answer only as the one word beside -C DIR, with no look
  // asked; else they are the door's, as any other word. A -C without its
  // directory among them holds either way: it ends the run.
  int answers = TakeFront(argc, argv, true);
  if (DirectoryMissing) {
    Answer = OwnAnswer::None;
    return;
  }
  if (answers != 1 || ArgumentsTaken != argc - 1 || WordOnCommandLine(argc, argv, "--check"))
    TakeFront(argc, argv, false);
}

OwnAnswer AnswerAsked() { return Answer; }

bool WordOnCommandLine(int argc, char** argv, std::string_view word) {
  for (int i = 1; i < argc; ++i)
    if (HoldsWord(argv[i], word)) return true;
  return HoldsWord(Host::Vfs->CommandTail(argc, argv, 0), word);
}

std::string HostCommandTail(int argc, char** argv) { return Host::Vfs->CommandTail(argc, argv, ArgumentsTaken); }

void EnterAskedDirectory(int argc, char** argv) {
  if (DirectoryMissing) {
    SayWhatFailed("enter the game directory", "no directory given after -C");
    RunError(DosError::PathNotFound);
  }
  if (Directories.empty()) return;
  // The program's own path first, where it may depend on where it started.
  ProgramName = Host::Vfs->ProgramPath(argc > 0 ? argv[0] : nullptr);
  ProgramNameKnown = true;
  for (const std::string& directory : Directories) {
    if (HostResult code = Host::Vfs->EnterDirectory(directory.c_str()); code != 0) {
      // The directory as the host took it, where the arguments could not hold
      // its name (Windows' ANSI ones).
      const std::string& taken = code.File();
      SayWhatFailed("enter the game directory " + ShortenedName(taken.empty() ? directory : taken), code.FullReason());
      RunError(code);
    }
  }
}

void SetCommandTail(std::string_view tail, std::string_view programPath) {
  ProgramName.assign(programPath);
  ProgramNameKnown = true;
  Arguments.clear();
  for (std::string_view word : Words(tail.substr(0, MaxCommandTail))) Arguments.emplace_back(word);
}

void SetCommandLine(int argc, char** argv) {
  // A path found before the directory was entered holds.
  bool known = ProgramNameKnown && !Directories.empty();
  std::string name = ProgramName;
  SetCommandTail(HostCommandTail(argc, argv), name);
  ProgramArgument = argc > 0 ? argv[0] : nullptr;
  ProgramNameKnown = known;
}

int ParamCount() { return static_cast<int>(Arguments.size()); }

String ParamStr(int n) {
  if (n == 0) {
    if (!ProgramNameKnown) {
      ProgramName = Host::Vfs->ProgramPath(ProgramArgument);
      ProgramNameKnown = true;
    }
    return std::string_view(ProgramName);
  }
  if (n < 1 || n > ParamCount()) return {};
  return std::string_view(Arguments[static_cast<std::size_t>(n - 1)]);
}
