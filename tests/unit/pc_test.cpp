// The simulated PC that the machine probes and the serial-port restore run
// on: what the text memories show, how the interrupts answer, and what the
// tests read back.
#include "machine/pc.h"

#include <gtest/gtest.h>

#include "platform/runtime/console.h"

namespace {
class PcTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetScreen();
    ResetPc();
  }
  void TearDown() override { ResetPc(); }
};

TEST_F(PcTest, ColourMemoryIsTheConsoleScreen) {
  Screen.Cells[81] = 0x1E41;  // row 1, column 1
  EXPECT_EQ(ReadMemW(ColourSegment, 162), 0x1E41);
  // A word at an odd offset joins two cells, low byte first.
  Screen.Cells[82] = 0x0742;
  EXPECT_EQ(ReadMemW(ColourSegment, 163), 0x421E);

  WriteMemW(ColourSegment, 0, 0x4F5A);
  EXPECT_EQ(Screen.Cells[0], 0x4F5A);
  WriteMemW(ColourSegment, 3, 0xAABB);  // high byte of cell 1, low byte of cell 2
  EXPECT_EQ(Screen.Cells[1] >> 8, 0xBB);
  EXPECT_EQ(Screen.Cells[2] & 0xFF, 0xAA);
}

TEST_F(PcTest, MemoryWithoutAdapterReadsAllOnesAndKeepsNothing) {
  Screen.Cells[0] = 0x0741;
  EXPECT_EQ(ReadMemW(MonoSegment, 0), 0xFFFF);
  WriteMemW(MonoSegment, 0, 0x0741);
  EXPECT_EQ(ReadMemW(MonoSegment, 0), 0xFFFF);
  EXPECT_EQ(Screen.Cells[0], 0x0741);

  // Past the 80 by 25 cells, and in any other segment, nothing answers.
  EXPECT_EQ(ReadMemW(ColourSegment, 2 * 80 * 25), 0xFFFF);
  EXPECT_EQ(ReadMemW(ColourSegment, 2 * 80 * 25 - 1), 0xFF00 | (Screen.Cells[80 * 25 - 1] >> 8));
  EXPECT_EQ(ReadMemW(0xA000, 0), 0xFFFF);
}

TEST_F(PcTest, TestsChooseWhatEachMemoryHolds) {
  Pc.Mono.Backing = TextMemory::Screen;
  Pc.Colour.Backing = TextMemory::Held;
  Pc.Colour.Held[5] = 0x0741;
  Screen.Cells[5] = 0x0720;
  EXPECT_EQ(ReadMemW(MonoSegment, 10), 0x0720);
  EXPECT_EQ(ReadMemW(ColourSegment, 10), 0x0741);
  WriteMemW(ColourSegment, 10, 0x1234);
  EXPECT_EQ(Pc.Colour.Held[5], 0x1234);
  EXPECT_EQ(Screen.Cells[5], 0x0720);
}

TEST_F(PcTest, InterruptsAnswerAsPlainDos) {
  Registers multiplex;
  multiplex.AX = 0x1680;
  Intr(0x2F, multiplex);
  EXPECT_EQ(multiplex.AX, 0x1680);

  Registers setDate;
  setDate.AX = 0x2B01;
  setDate.CX = 0x4445;
  setDate.DX = 0x5351;
  Intr(0x21, setDate);
  EXPECT_EQ(setDate.AX, 0x2BFF);
  EXPECT_EQ(setDate.CX, 0x4445);
  EXPECT_EQ(setDate.DX, 0x5351);

  ASSERT_EQ(Pc.InterruptCalls.size(), 2u);
  EXPECT_EQ(Pc.InterruptCalls[0].Number, 0x2F);
  EXPECT_EQ(Pc.InterruptCalls[0].In.AX, 0x1680);
  EXPECT_EQ(Pc.InterruptCalls[1].Number, 0x21);
  EXPECT_EQ(Pc.InterruptCalls[1].In.AX, 0x2B01);  // the registers as they went in
}

TEST_F(PcTest, ATestSlotAnswersInsteadOfDos) {
  Pc.Answer = [](uint8_t number, Registers& regs) {
    if (number == 0x2F) regs.AX = 0;
  };
  Registers regs;
  regs.AX = 0x1680;
  Intr(0x2F, regs);
  EXPECT_EQ(regs.AX, 0);
  ResetPc();
  regs.AX = 0x1680;
  Intr(0x2F, regs);
  EXPECT_EQ(regs.AX, 0x1680);
}

TEST_F(PcTest, PortsFlagAndVectorsAreRecordedInOrder) {
  Pc.Ports[0x21] = 0xB8;
  DisableInterrupts();
  EXPECT_TRUE(Pc.InterruptsDisabled);
  uint8_t mask = PortIn(0x21);
  PortOut(0x3F9, 0x0F);
  EnableInterrupts();
  SetIntVec(0x0C, 0xF000FF53);

  EXPECT_EQ(mask, 0xB8);
  EXPECT_EQ(Pc.Ports[0x3F9], 0x0F);
  EXPECT_EQ(PortIn(0x3F9), 0x0F);
  EXPECT_EQ(Pc.Vectors[0x0C], 0xF000FF53u);
  EXPECT_FALSE(Pc.InterruptsDisabled);
  std::vector<PcEvent> expected = {
      {PcEvent::Kind::PortRead, 0x21, 0xB8, false},
      {PcEvent::Kind::PortWrite, 0x3F9, 0x0F, false},
      {PcEvent::Kind::SetVector, 0x0C, 0xF000FF53, true},
      {PcEvent::Kind::PortRead, 0x3F9, 0x0F, true},
  };
  EXPECT_EQ(Pc.Events, expected);

  ResetPc();
  EXPECT_EQ(Pc.Ports[0x3F9], 0);
  EXPECT_EQ(Pc.Vectors[0x0C], 0u);
  EXPECT_TRUE(Pc.Events.empty());
}
}  // namespace
