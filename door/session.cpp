#include "door/session.h"

SessionStateRecord SessionState;

void StartSessionDefaults() {}
void StartSessionState() { ResetSessionState(); }
void ResetSessionState() {}
void StartDoorSession() {}
void ParseCommandLine() {}
