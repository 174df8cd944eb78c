// The transfer list and the default transfer hooks.
#include "machine/transfer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runtime/console.h"

namespace {
// Lays a list of the names out on the heap, as the transfer side appends.
void MakeList(const std::vector<std::string>& names) {
  TransferList = nullptr;
  TransferNode** link = &TransferList;
  for (const std::string& name : names) {
    auto* node = new TransferNode{ShortString<64>(name), nullptr};
    *link = node;
    link = &node->Link;
    TransferLast = node;
  }
}

std::vector<std::string> ListNames() {
  std::vector<std::string> names;
  for (const TransferNode* node = TransferList; node != nullptr; node = node->Link)
    names.emplace_back(node->Name.View());
  return names;
}

// A node that is never on the list: TransferLast pointing at it shows
// whether a take cleared it.
TransferNode Elsewhere;

class TransferTest : public testing::Test {
 protected:
  void TearDown() override {
    while (TransferList != nullptr) {
      TransferNode* next = TransferList->Link;
      delete TransferList;
      TransferList = next;
    }
    TransferLast = nullptr;
  }
};

TEST_F(TransferTest, PopOnAnEmptyListClearsTheLastReference) {
  MakeList({});
  TransferLast = &Elsewhere;
  ShortString<64> name("stale");
  bool more = true;
  PopTransfer(name, more);
  EXPECT_EQ(name, "");
  EXPECT_FALSE(more);
  EXPECT_EQ(TransferList, nullptr);
  EXPECT_EQ(TransferLast, nullptr);
}

TEST_F(TransferTest, PopOfTheOnlyNodeKeepsTheLastReference) {
  MakeList({"GAME.ZIP"});
  TransferLast = &Elsewhere;
  ShortString<64> name;
  bool more = true;
  PopTransfer(name, more);
  EXPECT_EQ(name, "GAME.ZIP");
  EXPECT_FALSE(more);
  EXPECT_EQ(TransferList, nullptr);
  EXPECT_EQ(TransferLast, &Elsewhere);
  // The next take finds the list empty and clears it.
  PopTransfer(name, more);
  EXPECT_EQ(name, "");
  EXPECT_EQ(TransferLast, nullptr);
}

TEST_F(TransferTest, PopTakesFromTheFront) {
  MakeList({"FIRST.TXT", "SECOND.TXT"});
  ShortString<64> name;
  bool more = false;
  PopTransfer(name, more);
  EXPECT_EQ(name, "FIRST.TXT");
  EXPECT_TRUE(more);
  EXPECT_EQ(ListNames(), std::vector<std::string>{"SECOND.TXT"});
}

struct ClearCase {
  const char* Name;
  std::vector<std::string> Before, After;
};

const ClearCase ClearCases[] = {
    {"Empty", {}, {}},
    {"One", {"A.ZIP"}, {}},
    {"Two", {"A.ZIP", "B.ZIP"}, {}},
    // The take of the empty name ends the clearing; the nodes behind it stay.
    {"EmptyNameBeforeOthers", {"A.ZIP", "", "C.ZIP", "D.ZIP"}, {"C.ZIP", "D.ZIP"}},
};

class ClearTransfersTest : public TransferTest, public testing::WithParamInterface<ClearCase> {};

TEST_P(ClearTransfersTest, TakesUntilAnEmptyName) {
  const ClearCase& c = GetParam();
  MakeList(c.Before);
  TransferNode* last = c.Before.empty() ? &Elsewhere : TransferLast;
  TransferLast = last;
  ClearTransfers();
  EXPECT_EQ(ListNames(), c.After);
  // Only a take that finds the list empty clears the last reference.
  if (c.After.empty()) EXPECT_EQ(TransferLast, nullptr);
  else EXPECT_EQ(TransferLast, last);
}

INSTANTIATE_TEST_SUITE_P(Lists, ClearTransfersTest, testing::ValuesIn(ClearCases),
                         [](const testing::TestParamInfo<ClearCase>& info) { return info.param.Name; });

TEST_F(TransferTest, StartInstallsTheDefaultsOnAnEmptyList) {
  TransferQueryHook = nullptr;
  TransferStatusHook = nullptr;
  TransferDoneHook = nullptr;
  TransferLast = &Elsewhere;
  TransferReportMode = 0;
  TransferFlag = 1;
  TransferText = ShortString<64>("left over");
  StartTransfer();
  EXPECT_EQ(TransferQueryHook, &DefaultTransferQuery);
  EXPECT_EQ(TransferStatusHook, &DefaultTransferStatus);
  EXPECT_EQ(TransferDoneHook, &DefaultTransferDone);
  EXPECT_EQ(TransferList, nullptr);
  EXPECT_EQ(TransferLast, nullptr);
  EXPECT_EQ(TransferReportMode, 2);
  EXPECT_EQ(TransferFlag, 0);
  EXPECT_EQ(TransferText, "");
}

TEST_F(TransferTest, DefaultQueryAnswersYes) {
  for (auto [name, value] : {std::pair<const char*, int32_t>{"", 0}, {"GAME.ZIP", -1}, {"X", 2147483647}}) {
    bool answer = false;
    DefaultTransferQuery(ShortString<64>(name), value, answer);
    EXPECT_TRUE(answer) << name;
  }
  DefaultTransferStatus(12345);  // does nothing, and so prints nothing
}

// The done line on a screen row full of "x", cursor in column 2.
class DoneLineTest : public TransferTest {
 protected:
  void SetUp() override {
    ResetScreen();
    Screen.CursorRow = 3;
    for (int column = 0; column < 80; ++column) Screen.Cells[3 * 80 + column] = 0x0700 | 'x';
    Screen.CursorColumn = 2;
  }
  std::string Row(int row) const {
    std::string text;
    for (int column = 0; column < 80; ++column) text += static_cast<char>(Screen.Cells[row * 80 + column] & 0xFF);
    return text;
  }
  const String Name70 = String(std::string(64, 'N') + "TOOLONG");
};

TEST_F(DoneLineTest, ModeTwoClearsTheLineAndWritesTheFirst64Characters) {
  TransferReportMode = 2;
  testing::internal::CaptureStdout();
  DefaultTransferDone(Name70, 7);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Transferred " + std::string(64, 'N') + "\n");
  // "Transferred " and 64 characters end in column 77: the rest of the row
  // was cleared before the line.
  EXPECT_EQ(Row(3), "xxTransferred " + std::string(64, 'N') + "  ");
  EXPECT_EQ(Screen.CursorRow, 4);
  EXPECT_EQ(Screen.CursorColumn, 0);
}

TEST_F(DoneLineTest, OtherModesWriteNothingAndClearNothing) {
  for (uint8_t mode : {0, 1, 3}) {
    TransferReportMode = mode;
    testing::internal::CaptureStdout();
    TransferDoneHook = DefaultTransferDone;
    TransferDoneHook(Name70, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << int(mode);
    EXPECT_EQ(Row(3), std::string(80, 'x'));
    EXPECT_EQ(Screen.CursorColumn, 2);
  }
}
}  // namespace
