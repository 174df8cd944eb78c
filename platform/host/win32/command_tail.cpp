/*
 * Moves one index past the name and the blanks, then returns a view into the caller's own text.
 */
#include "platform/host/win32/command_tail.h"

std::string_view TailOfCommandLine(std::string_view commandLine) {
  std::size_t i = 0;
  if (!commandLine.empty() && commandLine[0] == '"') {
    std::size_t close = commandLine.find('"', 1);
    // Without a closing quote the whole line counts as the name, so the tail is empty.
    i = close == std::string_view::npos ? commandLine.size() : close + 1;
  }
  while (i < commandLine.size() && commandLine[i] != ' ' && commandLine[i] != '\t') ++i;
  while (i < commandLine.size() && (commandLine[i] == ' ' || commandLine[i] == '\t')) ++i;
  return commandLine.substr(i);
}
