// The command tail of a Windows process: its own command line after the
// program's name, as DOS kept it. No quote is taken out of it, since DOS had
// no quoting.
#pragma once

#include <string_view>

// The program's name ends at the closing quote when it starts with one, else
// at the first space or tab; the blanks after it do not belong to the tail.
std::string_view TailOfCommandLine(std::string_view commandLine);
