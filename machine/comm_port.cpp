#include "machine/comm_port.h"

#include "machine/pc.h"

bool PortOpen;
uint16_t PortBase;
uint8_t PortIrq;
uint32_t SavedPortVector;
uint8_t SavedIER;
uint8_t SavedMCR;
uint8_t SavedLCR;
ExitRoutine SavedExitHook;
uint8_t PortSettings[4];

namespace {
constexpr uint16_t InterruptMaskPort = 0x21;  // the first interrupt controller's mask
constexpr uint8_t FirstIrqVector = 8;
}  // namespace

void StartCommPort() {
  SavedExitHook = ExitHook;
  ExitHook = CommPortExit;
  PortOpen = false;
  PortSettings[0] = 0;
  PortSettings[1] = 1;
  PortSettings[2] = 1;
  PortSettings[3] = 99;
}

void CommPortExit() {
  RestoreCommPort();
  ExitHook = SavedExitHook;
}

void RestoreCommPort() {
  if (!PortOpen) return;
  // No interrupt may come between masking the line and quieting the UART.
  DisableInterrupts();
  PortOut(InterruptMaskPort, static_cast<uint8_t>(PortIn(InterruptMaskPort) | 1u << PortIrq));
  PortOut(static_cast<uint16_t>(PortBase + 1), SavedIER);
  EnableInterrupts();
  PortOut(static_cast<uint16_t>(PortBase + 4), SavedMCR);
  PortOut(static_cast<uint16_t>(PortBase + 3), SavedLCR);
  // The line stays masked; its handler is no longer reached when the vector
  // changes.
  SetIntVec(static_cast<uint8_t>(PortIrq + FirstIrqVector), SavedPortVector);
  PortOpen = false;
}
