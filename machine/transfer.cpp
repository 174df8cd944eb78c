/*
 * Keeps a singly linked list of names that is emptied from the front, and three hooks preset with
 * default handlers. StartTransfer sets the hooks and both list ends, and ClearTransfers drains the
 * list through PopTransfer, whose empty name signals the end.
 */
#include "machine/transfer.h"

#include "platform/runtime/console.h"

TransferNode* TransferList;
TransferNode* TransferLast;
uint8_t TransferReportMode;
TransferQueryHandler TransferQueryHook;
TransferStatusHandler TransferStatusHook;
TransferDoneHandler TransferDoneHook;
uint8_t TransferFlag;
ShortString<64> TransferText;

void DefaultTransferQuery(ShortString<64>, int32_t, bool& answer) { answer = true; }

void DefaultTransferStatus(int32_t) {}

void DefaultTransferDone(ShortString<64> name, uint16_t) {
  if (TransferReportMode != 2) return;
  ClearToEndOfLine();
  ConsoleWriteLine(Concat({"Transferred ", name.View()}).View());
}

void StartTransfer() {
  TransferQueryHook = DefaultTransferQuery;
  TransferStatusHook = DefaultTransferStatus;
  TransferDoneHook = DefaultTransferDone;
  TransferLast = nullptr;
  TransferList = nullptr;
  ClearTransfers();
  TransferFlag = 0;
  TransferReportMode = 2;
  TransferText = ShortString<64>();
}

void PopTransfer(ShortString<64>& name, bool& more) {
  if (TransferList != nullptr) {
    name = TransferList->Name;
    // Link is read before the delete, since the node is gone afterwards.
    TransferNode* next = TransferList->Link;
    delete TransferList;
    TransferList = next;
  } else {
    name = ShortString<64>();
    TransferLast = nullptr;
  }
  more = TransferList != nullptr;
}

void ClearTransfers() {
  ShortString<64> name;
  bool more;
  // With two named nodes this makes three passes: the third finds the list empty, clears
  // TransferLast and ends the loop.
  do {
    PopTransfer(name, more);
  } while (!name.empty());
}
