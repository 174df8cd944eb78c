/*
 * The door side of the state dump has nothing to write.
 */
#include "fixer/state_dump.h"

void DumpDoorState() {}
