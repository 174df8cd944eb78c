// The list of transferred files and the transfer hooks.
#pragma once

#include <cstdint>

#include "platform/short_string.h"

struct TransferNode {
  ShortString<64> Name;
  TransferNode* Link;
};

extern TransferNode* TransferList;
extern TransferNode* TransferLast;
extern uint8_t TransferReportMode;

void StartTransfer();
void PopTransfer(ShortString<64>& name, bool& more);
void ClearTransfers();
