#include "machine/multitasker.h"

uint8_t MultitaskerKind;

void StartMultitasker() {}
void ProbeMultitasker() {}
