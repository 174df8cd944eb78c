// The multitasker probe against environments of the simulated PC.
#include "machine/multitasker.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/runtime/clock.h"
#include "machine/pc.h"

namespace {
void TimeSliceRelease(uint8_t number, Registers& regs) {
  if (number == 0x2F && regs.AX == 0x1680) regs.AX = 0x0000;
  else PlainDosInterrupt(number, regs);
}

void Desqview(uint8_t number, Registers& regs) {
  // DESQview 2.x answers its installation check with its version in BX and
  // AL 0.
  if (number == 0x21 && regs.AX == 0x2B01 && regs.CX == 0x4445 && regs.DX == 0x5351) {
    regs.AX = 0x2B00;
    regs.BX = 0x0200;
  } else {
    PlainDosInterrupt(number, regs);
  }
}

void TimeSliceReleaseAndDesqview(uint8_t number, Registers& regs) {
  if (number == 0x2F) TimeSliceRelease(number, regs);
  else Desqview(number, regs);
}

// A multiplex handler that answers with AL neither 00h nor unchanged.
void MultiplexAnswersOne(uint8_t number, Registers& regs) {
  if (number == 0x2F) regs.AX = 0x1601;
  else PlainDosInterrupt(number, regs);
}

struct EnvironmentCase {
  const char* Name;
  InterruptAnswer Answer;
  int Kind;
  std::vector<uint8_t> Calls;  // the interrupts called, in order
};

const EnvironmentCase Cases[] = {
    // The multiplex call comes back with AX unchanged (AL 80h): no.
    {"PlainDos", nullptr, 0, {0x2F, 0x21}},
    {"TimeSliceRelease", TimeSliceRelease, 2, {0x2F}},
    {"TimeSliceReleaseAndDesqview", TimeSliceReleaseAndDesqview, 2, {0x2F}},
    {"DesqviewAlone", Desqview, 1, {0x2F, 0x21}},
    {"MultiplexAnswersOtherThanZero", MultiplexAnswersOne, 0, {0x2F, 0x21}},
};

class MultitaskerTest : public testing::TestWithParam<EnvironmentCase> {
 protected:
  void SetUp() override { ResetPc(); }
  void TearDown() override { ResetPc(); }
};

TEST_P(MultitaskerTest, TellsTheEnvironment) {
  const EnvironmentCase& c = GetParam();
  Pc.Answer = c.Answer;
  MultitaskerKind = 9;
  ProbeMultitasker();
  EXPECT_EQ(MultitaskerKind, c.Kind);
  std::vector<uint8_t> calls;
  for (const InterruptCall& call : Pc.InterruptCalls) calls.push_back(call.Number);
  EXPECT_EQ(calls, c.Calls);
}

INSTANTIATE_TEST_SUITE_P(Environments, MultitaskerTest, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<EnvironmentCase>& info) { return info.param.Name; });

TEST(MultitaskerProbeTest, AsksWithTheRegistersOfBothServices) {
  ResetPc();
  StartMultitasker();
  ASSERT_EQ(Pc.InterruptCalls.size(), 2u);
  EXPECT_EQ(Pc.InterruptCalls[0].In.AX, 0x1680);
  const Registers& desqview = Pc.InterruptCalls[1].In;
  EXPECT_EQ(desqview.AX, 0x2B01);
  EXPECT_EQ(desqview.CX, 0x4445);  // "DE"
  EXPECT_EQ(desqview.DX, 0x5351);  // "SQ"
  EXPECT_EQ(MultitaskerKind, 0);
}

TEST(MultitaskerProbeTest, PlainDosKeepsTheDate) {
  ResetPc();
  DosDateTime before = ReadClock();
  ProbeMultitasker();
  DosDateTime after = ReadClock();
  EXPECT_EQ(MultitaskerKind, 0);
  EXPECT_EQ(after.Year, before.Year);
  EXPECT_EQ(after.Month, before.Month);
  // The day can only change here in the instant of midnight.
  EXPECT_TRUE(after.Day == before.Day || after.Hour == 0);
}
}  // namespace
