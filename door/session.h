// The door session's state and the door switches of the command line.
#pragma once

#include <cstdint>

#include "door/session_state.h"

// The SessionHook the door session starts with: ignores its argument.
void NoSessionAction(uint16_t value);

// The session-defaults module's start routine.
void StartSessionDefaults();
// The session-state module's start routine: ResetSessionState.
void StartSessionState();
// Sets the session state's start values and reads the clock for its start
// readings; may be called again.
void ResetSessionState();
// The door-session module's start routine: the settings' defaults, the
// command line, then the values computed from them.
void StartDoorSession();
// The door switches, in three passes over the arguments: the debug switch,
// then the drop-file paths, then the other switches.
void ParseCommandLine();
