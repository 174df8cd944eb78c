/*
 * Prints the machine modules' variables; the transfer list is shown as its number of nodes,
 * because addresses would differ between runs.
 */
#include "tools/state_dump.h"

#include "machine/comm_port.h"
#include "machine/display_probe.h"
#include "machine/multitasker.h"
#include "machine/transfer.h"

void DumpMachineState() {
  DumpNumber("DisplayKind", DisplayKind);
  DumpNumber("MultitaskerKind", MultitaskerKind);
  DumpFlag("PortOpen", PortOpen);
  DumpNumber("TransferReportMode", TransferReportMode);
  int64_t nodes = 0;
  // An empty list counts 0; the walk ends only at a null Link.
  for (const TransferNode* node = TransferList; node != nullptr; node = node->Link) ++nodes;
  DumpNumber("TransferList", nodes);
}
