#include "machine/display_probe.h"

uint8_t DisplayKind;

void StartUtilities() {}
void ProbeDisplay() {}
