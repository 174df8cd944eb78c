// The user file conversion under failing host calls: whichever call fails,
// USERS.VT is afterwards either the old file or the whole new one.
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "gamedata/game_data.h"
#include "support/host_faults.h"
#include "support/legacy_records.h"
#include "support/temp_dir.h"

namespace {

std::string OldUsers() {
  return HundredRecords([](int i) { return LegacyUserRecordBytes("Name", "Empire", static_cast<uint8_t>(i)); });
}

std::string NewUsers() {
  return HundredRecords([](int i) { return ConvertedUserRecordBytes("Name", "Empire", static_cast<uint8_t>(i)); });
}

// Runs the conversion in a child with call number failAt failing; gives the
// child's exit status, 0 when no call failed.
int ConvertFailingAt(const TempDir& dir, int failAt) {
  int status = -1;
  EXPECT_EXIT(
      {
        if (chdir(dir.Path.c_str()) != 0) _exit(120);
        // The conversion's message would go to the test's own output.
        int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, 1);
        static FaultState state;
        InstallFaults(state, FaultAction::Fail, static_cast<unsigned long>(failAt));
        ConvertUserFile();
        RemoveFaults();
        _exit(state.Fired ? 121 : 0);
      },
      [&](int s) {
        status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
        return WIFEXITED(s);
      },
      "");
  return status;
}

TEST(UserConversionDeathTest, AFailingCallNeverLeavesUsersMissingOrHalfWritten) {
  const std::string old = OldUsers(), converted = NewUsers();
  int failAt = 1;
  for (;; ++failAt) {
    SCOPED_TRACE("host call " + std::to_string(failAt) + " fails");
    TempDir dir;
    dir.Write("USERS.VT", old);
    int status = ConvertFailingAt(dir, failAt);
    std::string users = dir.Read("USERS.VT");
    EXPECT_TRUE(dir.Exists("USERS.VT"));
    EXPECT_TRUE(users == old || users == converted) << users.size() << " bytes";
    if (status == 0) {
      EXPECT_EQ(users, converted);
      EXPECT_FALSE(dir.Exists("USERS.TMP"));
      break;
    }
    ASSERT_LT(failAt, 1000) << "the conversion never finishes";
  }
  EXPECT_GT(failAt, 5);  // the failures reached every step of the conversion
}

}  // namespace
