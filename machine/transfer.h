// The list of transferred files and the hooks through which file-transfer
// code asks and reports about files. The transfer code itself lies outside
// this program; here the hooks hold their default handlers for the whole
// run, nothing calls them, and the list is emptied at start and stays empty.
#pragma once

#include <cstdint>

#include "platform/runtime/short_string.h"

struct TransferNode {
  ShortString<64> Name;
  TransferNode* Link;  // none at the last node
};

// Nodes live on the heap; taking a node off the list frees it.
extern TransferNode* TransferList;  // the first node, none when empty
// The last node, for the side that appends. Taking the last node off does not
// clear it: the list is empty whenever TransferList is, whatever this holds.
extern TransferNode* TransferLast;
extern uint8_t TransferReportMode;  // 2: the done handler writes its line

using TransferQueryHandler = void (*)(ShortString<64> name, int32_t value, bool& answer);
using TransferStatusHandler = void (*)(int32_t argument);
using TransferDoneHandler = void (*)(ShortString<64> name, uint16_t value);
extern TransferQueryHandler TransferQueryHook;
extern TransferStatusHandler TransferStatusHook;
extern TransferDoneHandler TransferDoneHook;

// The default handlers: the query answers yes, the status does nothing, the
// done handler writes "Transferred " and the name when TransferReportMode is 2.
void DefaultTransferQuery(ShortString<64> name, int32_t value, bool& answer);
void DefaultTransferStatus(int32_t argument);
void DefaultTransferDone(ShortString<64> name, uint16_t value);

// Fields of the transfer side; given start values only.
extern uint8_t TransferFlag;
extern ShortString<64> TransferText;

// The transfer module's start routine.
void StartTransfer();
// Takes the first node: its name, and whether nodes remain. On an empty list
// the name is empty and TransferLast is cleared.
void PopTransfer(ShortString<64>& name, bool& more);
// Takes nodes until one gives an empty name.
void ClearTransfers();
