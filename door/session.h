// The door session's state and the door switches of the command line.
#pragma once

#include <cstdint>

struct SessionStateRecord {
  bool DebugMode;
};
extern SessionStateRecord SessionState;

// The session-defaults module's start routine.
void StartSessionDefaults();
// The session-state module's start routine: ResetSessionState.
void StartSessionState();
void ResetSessionState();
// The door-session module's start routine.
void StartDoorSession();
void ParseCommandLine();
