// What fault-run leaves for the test that started it.
#pragma once

struct FaultState {
  unsigned long Calls;  // host calls made so far
  int Fired;            // 1 once the chosen call was failed or killed at
  char Kind[16];        // the name of that call
};
