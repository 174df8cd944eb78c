// The console stream, the speaker, the command line and the error line on
// the Windows host.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "platform/runtime/command_line.h"
#include "platform/runtime/console.h"
#include "platform/runtime/run_time.h"
#include "platform/host/win32/command_tail.h"
#include "platform/host/win32/windows_api.h"
#include "support/temp_dir.h"
#include "util/beep.h"

namespace {

// Standard output put into a file for as long as it lives.
struct CapturedOutput {
  HANDLE Saved = ::GetStdHandle(STD_OUTPUT_HANDLE);
  HANDLE File;
  explicit CapturedOutput(const char* name) {
    File = ::CreateFileA(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
    ::SetStdHandle(STD_OUTPUT_HANDLE, File);
  }
  ~CapturedOutput() {
    ::SetStdHandle(STD_OUTPUT_HANDLE, Saved);
    ::CloseHandle(File);
  }
};

TEST(Win32Console, LinesEndInCarriageReturnAndLineFeedAndOtherBytesPassAsTheyAre) {
  TempDir dir;
  CurrentDirectory cwd{dir.Path};
  {
    CapturedOutput out("OUT.TXT");
    ConsoleWriteLine("Vantorra");
    ConsoleWrite("...");
    ConsoleWrite(std::string("a\nb", 3));
    ConsoleWriteLine(std::string(300, 'x'));
  }
  EXPECT_EQ(dir.Read("OUT.TXT"), "Vantorra\r\n...a\nb" + std::string(300, 'x') + "\r\n");
}

TEST(Win32Console, TheErrorLineEndsAsAWindowsLineDoes) {
  // The dying child runs in a process of its own: a name both know.
  std::string name = (std::filesystem::temp_directory_path() / "moralfix-win32-error-line.txt").string();
  ::DeleteFileA(name.c_str());
  EXPECT_EXIT(
      {
        HANDLE file = ::CreateFileA(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
        ::SetStdHandle(STD_ERROR_HANDLE, file);
        RunError(5);
      },
      ::testing::ExitedWithCode(5), "");
  std::ifstream in(name, std::ios::binary);
  std::string err((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  ::DeleteFileA(name.c_str());
  // The run-time error line, then the line that says what failed.
  ASSERT_GT(err.size(), 33u) << err;
  EXPECT_EQ(err.substr(0, 21), "Runtime error 005 at ");
  EXPECT_EQ(err.substr(30, 3), ".\r\n");
  // Led by the game directory, the current one.
  std::string line = err.substr(33);
  ASSERT_EQ(line.rfind("moralfix: ", 0), 0u) << line;
  EXPECT_EQ(line.substr(line.find(": ", 10)), ": run-time error 005: access denied (status 5)\r\n");
}

TEST(Win32Speaker, ThreeBeepsLastAboutThreeHundredMillisecondsEvenWithoutASoundDevice) {
  auto start = std::chrono::steady_clock::now();
  Beep();
  Beep();
  Beep();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  EXPECT_GE(ms, 290);  // the tick count moves in steps of about 16 ms
  EXPECT_LT(ms, 2000);
}

struct TailCase {
  const char* CommandLine;
  const char* Tail;
};

TEST(Win32CommandLine, TheTailIsWhatFollowsTheProgramsNameQuotesAndAll) {
  const TailCase cases[] = {
      {"moralfix", ""},
      {"moralfix /DEBUG", "/DEBUG"},
      {"moralfix.exe \t /N3  /L2400 ", "/N3  /L2400 "},
      {"\"C:\\Program Files\\moralfix.exe\" /BBS\"My Board\"", "/BBS\"My Board\""},
      {"\"unclosed /DEBUG", ""},
      {"C:\\doors\\moralfix.exe \"/Dc:\\my drop\"", "\"/Dc:\\my drop\""},
      {"", ""},
  };
  for (const TailCase& c : cases) EXPECT_EQ(TailOfCommandLine(c.CommandLine), c.Tail) << c.CommandLine;
  // Split as DOS splits it, with no quoting.
  SetCommandTail(TailOfCommandLine("moralfix \"/Dc:\\my drop\"  /N3"), "");
  ASSERT_EQ(ParamCount(), 3);
  EXPECT_EQ(ParamStr(1).View(), "\"/Dc:\\my");
  EXPECT_EQ(ParamStr(2).View(), "drop\"");
  EXPECT_EQ(ParamStr(3).View(), "/N3");
}

TEST(Win32CommandLine, ArgumentZeroIsTheExecutablesFullPath) {
  char* argv[] = {const_cast<char*>("unit_tests")};
  SetCommandLine(1, argv);
  std::string path(ParamStr(0).View());
  char module[MAX_PATH];
  DWORD n = ::GetModuleFileNameA(nullptr, module, MAX_PATH);
  EXPECT_EQ(path, std::string(module, n).substr(0, 255));
  EXPECT_TRUE(std::filesystem::path(path).is_absolute()) << path;
}

}  // namespace
