/*
 * Checks how the runtime rebuilds a DOS-style command tail from argv and splits it again into
 * parameters. Each test sets a command line with SetArgv and reads it back through ParamCount and
 * ParamStr, mostly by way of Arguments. The command line is global state, so a test must set its
 * own before reading.
 */
#include "platform/runtime/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Arguments() {
  std::vector<std::string> arguments;
  for (int i = 1; i <= ParamCount(); ++i) arguments.emplace_back(ParamStr(i).View());
  return arguments;
}

// The strings and pointers are gone when this returns, while the tests read the parameters
// afterwards; SetCommandLine must have kept its own copy of the tail.
void SetArgv(std::vector<std::string> argv) {
  std::vector<char*> pointers;
  for (auto& a : argv) pointers.push_back(a.data());
  pointers.push_back(nullptr);
  SetCommandLine(static_cast<int>(argv.size()), pointers.data());
}

using Strings = std::vector<std::string>;

TEST(CommandLine, JoinsTheArgumentsIntoATailOf127Characters) {
  // "/D" and 120 characters, a space, then the first four characters of
  // "/L2400" make 127.
  std::string first = "/D" + std::string(120, 'p');
  SetArgv({"moralfix", first, "/L2400", "/R"});
  EXPECT_EQ(Arguments(), (Strings{first, "/L24"}));

  // The first argument fills all 127 characters, so neither the space nor "/R" gets in.
  SetArgv({"moralfix", std::string(127, 'x'), "/R"});
  EXPECT_EQ(Arguments(), (Strings{std::string(127, 'x')}));
  SetArgv({"moralfix", std::string(200, 'x')});
  EXPECT_EQ(Arguments(), (Strings{std::string(127, 'x')}));
}

TEST(CommandLine, SplitsAtEveryCharacterUpTo32WithoutQuoting) {
  // Quotes are ordinary characters here, so the quoted path still splits at its space. Bytes 7Fh
  // and E9h lie above 32 and stay, which a comparison on signed characters would get wrong for
  // E9h.
  SetArgv({"moralfix", "/L 2400", "\"/Dc:\\my", "bbs\"", "", "/A1\t/N2\r\x01/G", "\x7f\xe9"});
  EXPECT_EQ(Arguments(), (Strings{"/L", "2400", "\"/Dc:\\my", "bbs\"", "/A1", "/N2", "/G", "\x7f\xe9"}));

  SetArgv({"moralfix", "", " \t "});
  EXPECT_EQ(ParamCount(), 0);
}

TEST(CommandLine, ArgumentsOutOfRangeAreEmpty) {
  SetArgv({"moralfix", "/R"});
  EXPECT_EQ(ParamCount(), 1);
  EXPECT_TRUE(ParamStr(2).empty());
  EXPECT_TRUE(ParamStr(-1).empty());
}

// The path comes from the running executable and not from argv[0], so this test depends on the
// binary being called unit_tests.
TEST(CommandLine, ArgumentZeroIsTheProgramsAbsolutePath) {
  SetArgv({"./relative/name"});
  std::string path(ParamStr(0).View());
  EXPECT_TRUE(path.starts_with("/")) << path;
  EXPECT_TRUE(path.ends_with("/unit_tests")) << path;
}

}  // namespace
