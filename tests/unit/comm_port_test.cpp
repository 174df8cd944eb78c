// The serial-port module: its place in the exit hook chain and the restore of
// an open port on the simulated PC.
#include "machine/comm_port.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "platform/runtime/files.h"
#include "machine/pc.h"
#include "platform/runtime/run_time.h"
#include "platform/runtime/start.h"

namespace {
int EarlierRoutineCalls;
void EarlierRoutine() { ++EarlierRoutineCalls; }

// What the end sequence does with the exit hook.
void RunExitRoutines() {
  while (ExitHook != nullptr) {
    ExitRoutine routine = ExitHook;
    // Cleared before the call, because a routine may put its predecessor into ExitHook to keep the
    // chain going; clearing afterwards would lose that entry. EarlierRoutine sets nothing, so the
    // loop ends after it.
    ExitHook = nullptr;
    routine();
  }
}

class CommPortTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetPc();
    ExitHook = nullptr;
    EarlierRoutineCalls = 0;
  }
  void TearDown() override {
    ResetPc();
    ExitHook = nullptr;
    // These globals outlive the fixture, so a test that fails midway must not hand an open port to
    // the next one.
    PortOpen = false;
  }
};

TEST_F(CommPortTest, StartPutsTheExitRoutineInFrontOfTheOneBefore) {
  ExitHook = EarlierRoutine;
  PortOpen = true;
  // EEh is none of the values expected below, so each checked entry must have been written by
  // StartCommPort. PortOpen is set to true above for the same reason.
  for (uint8_t& s : PortSettings) s = 0xEE;
  StartCommPort();
  EXPECT_EQ(ExitHook, &CommPortExit);
  EXPECT_EQ(SavedExitHook, &EarlierRoutine);
  EXPECT_FALSE(PortOpen);
  EXPECT_EQ(PortSettings[0], 0);
  EXPECT_EQ(PortSettings[1], 1);
  EXPECT_EQ(PortSettings[2], 1);
  EXPECT_EQ(PortSettings[3], 99);
}

TEST_F(CommPortTest, ClosedPortTouchesNothingAndTheEarlierRoutineStillRuns) {
  ExitHook = EarlierRoutine;
  StartCommPort();
  RunExitRoutines();
  EXPECT_EQ(EarlierRoutineCalls, 1);
  EXPECT_TRUE(Pc.Events.empty());
  EXPECT_FALSE(Pc.InterruptsDisabled);
  for (uint32_t vector : Pc.Vectors) EXPECT_EQ(vector, 0u);
}

struct OpenPort {
  const char* Name;
  uint16_t Base;
  uint8_t Irq;
  uint8_t MaskBefore, MaskAfter;
  uint16_t Ier, Mcr, Lcr;  // the ports written
  uint8_t Vector;
};

const OpenPort Ports[] = {
    {"Com1", 0x3F8, 4, 0xA1, 0xB1, 0x3F9, 0x3FC, 0x3FB, 0x0C},
    {"Com2", 0x2F8, 3, 0x00, 0x08, 0x2F9, 0x2FC, 0x2FB, 0x0B},
    // A line already masked stays masked; no other bit changes.
    {"Com2AlreadyMasked", 0x2F8, 3, 0xFF, 0xFF, 0x2F9, 0x2FC, 0x2FB, 0x0B},
};

class RestoreTest : public CommPortTest, public testing::WithParamInterface<OpenPort> {};

// Puts the module in the state of a port in use. StartCommPort comes first because it clears
// PortOpen and saves the current ExitHook; a test that wants an earlier routine must therefore set
// the hook before calling this.
void Open(const OpenPort& p) {
  StartCommPort();
  PortBase = p.Base;
  PortIrq = p.Irq;
  SavedPortVector = 0xF000FEA5;
  // Three different values, so that a register restored from the wrong variable shows in the
  // events.
  SavedIER = 0x05;
  SavedMCR = 0x0B;
  SavedLCR = 0x03;
  Pc.Ports[0x21] = p.MaskBefore;
  PortOpen = true;
}

TEST_P(RestoreTest, HandsThePortBackInOrder) {
  const OpenPort& p = GetParam();
  Open(p);
  RestoreCommPort();
  using K = PcEvent::Kind;
  // Interrupts off around masking the line and the interrupt-enable write
  // only; the vector last.
  std::vector<PcEvent> expected = {
      {K::PortRead, 0x21, p.MaskBefore, false}, {K::PortWrite, 0x21, p.MaskAfter, false},
      {K::PortWrite, p.Ier, 0x05, false},       {K::PortWrite, p.Mcr, 0x0B, true},
      {K::PortWrite, p.Lcr, 0x03, true},        {K::SetVector, p.Vector, 0xF000FEA5, true},
  };
  // Compares kind, port, value and order at once; an extra access fails as well as a missing one.
  EXPECT_EQ(Pc.Events, expected);
  EXPECT_FALSE(Pc.InterruptsDisabled);
  EXPECT_EQ(Pc.Vectors[p.Vector], 0xF000FEA5u);
  EXPECT_FALSE(PortOpen);

  // The first restore cleared PortOpen, so a second call must not touch the hardware. This lets
  // the exit routine run after an explicit restore.
  Pc.Events.clear();
  RestoreCommPort();
  EXPECT_TRUE(Pc.Events.empty());
}

TEST_P(RestoreTest, RunsAtTheEndBeforeTheEarlierRoutine) {
  ExitHook = EarlierRoutine;
  Open(GetParam());
  RunExitRoutines();
  EXPECT_FALSE(PortOpen);
  EXPECT_EQ(Pc.Vectors[GetParam().Vector], 0xF000FEA5u);
  EXPECT_EQ(EarlierRoutineCalls, 1);
}

// The name becomes part of the test's name, so it must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(OpenPorts, RestoreTest, testing::ValuesIn(Ports),
                         [](const testing::TestParamInfo<OpenPort>& info) { return info.param.Name; });

// Every end of the program runs the restore: an exit routine installed
// before the module's reports on stderr what it finds when its turn comes.
void ReportRestore() {
  bool restored = !PortOpen && Pc.Vectors[0x0C] == 0xF000FEA5 && (Pc.Ports[0x21] & 0x10) != 0;
  const char* text = restored ? "port restored\n" : "port left open\n";
  // Written straight to the descriptor, so the text needs no flush as the process ends.
  ssize_t ignored = write(2, text, strlen(text));
  (void)ignored;
}

// Runs in the child process of a death test. ReportRestore is hooked before Open, so StartCommPort
// saves it as the predecessor and it reports after the port's own exit routine.
void StartWithOpenPort() {
  static char name[] = "moralfix";
  static char* argv[] = {name, nullptr};
  StartRunTime(1, argv);
  ResetPc();
  ExitHook = ReportRestore;
  Open(Ports[0]);
}

using CommPortDeathTest = CommPortTest;

// EXPECT_EXIT runs the block in a child process, so Halt ends only that process and the changed
// globals do not reach the other tests.
TEST_F(CommPortDeathTest, RestoresOnANormalEnd) {
  EXPECT_EXIT(
      {
        StartWithOpenPort();
        Halt(0);
      },
      testing::ExitedWithCode(0), "port restored");
}

TEST_F(CommPortDeathTest, RestoresOnARunTimeError) {
  // The pattern also fixes the order: the port is restored before the error message appears,
  // whatever lines stand between.
  EXPECT_EXIT(
      {
        StartWithOpenPort();
        RunError(100);
      },
      testing::ExitedWithCode(100), "port restored\n(.|\n)*Runtime error 100 at ");
}

TEST_F(CommPortDeathTest, RestoresOnABreak) {
  // ExitedWithCode does not accept a process killed by a signal, so SIGINT has to become an
  // orderly end with code 255.
  EXPECT_EXIT(
      {
        StartWithOpenPort();
        raise(SIGINT);
        RecordFile f;
        Assign(f, "NOSUCH.VT");
        Reset(f, 1);
      },
      testing::ExitedWithCode(255), "port restored");
}
}  // namespace
