#include "machine/transfer.h"

TransferNode* TransferList;
TransferNode* TransferLast;
uint8_t TransferReportMode;

void StartTransfer() {}
void PopTransfer(ShortString<64>& name, bool& more) {
  name = ShortString<64>();
  more = false;
}
void ClearTransfers() {}
