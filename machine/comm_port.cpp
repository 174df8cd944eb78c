#include "machine/comm_port.h"

bool PortOpen;

void StartCommPort() {}
void CommPortExit() {}
void RestoreCommPort() {}
