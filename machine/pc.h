// The PC as the machine probes and the serial-port restore see it: the two
// text memories, software interrupts, I/O ports, the interrupt flag and the
// interrupt vector table. On the host it is a simulated PC inside the
// program; nothing here reaches real hardware. Tests set what the memories
// hold and what the interrupts answer, and read back the ports, the order of
// the port accesses, the interrupt flag and the vectors.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/runtime/console.h"

inline constexpr uint16_t MonoSegment = 0xB000;
inline constexpr uint16_t ColourSegment = 0xB800;

// What stands behind a text memory segment.
enum class TextMemory : uint8_t {
  Standard,  // as the PC starts: no adapter at B000h, the console's screen at B800h
  Absent,    // no adapter: every byte reads FFh, writes are lost
  Screen,    // the cells of the console's Screen
  Held,      // the cells a test put into the memory's Held array
};

struct VideoMemory {
  TextMemory Backing = TextMemory::Standard;
  uint16_t Held[TextScreen::MaxCells] = {};
};

// 16-bit cell of a text memory at a byte offset, low byte first; bytes past
// the memory's 80 by 25 cells read FFh and take no writes. Other segments
// are no text memory and behave as an absent adapter.
uint16_t ReadMemW(uint16_t segment, uint16_t offset);
void WriteMemW(uint16_t segment, uint16_t offset, uint16_t value);

// The register set of a software interrupt call, in and out.
struct Registers {
  uint16_t AX = 0, BX = 0, CX = 0, DX = 0, BP = 0, SI = 0, DI = 0, DS = 0, ES = 0, Flags = 0;
  uint8_t AL() const { return static_cast<uint8_t>(AX & 0xFF); }
  uint8_t AH() const { return static_cast<uint8_t>(AX >> 8); }
};

// Calls software interrupt `number` with the registers; they come back as
// the handler left them.
void Intr(uint8_t number, Registers& regs);
// How plain DOS answers: interrupt 2Fh function 1680h is not served (AX comes
// back unchanged); interrupt 21h function 2Bh (set date) is refused with
// AL = FFh, since the simulated PC's clock cannot be set. Every other call
// leaves the registers as they are.
void PlainDosInterrupt(uint8_t number, Registers& regs);
using InterruptAnswer = void (*)(uint8_t number, Registers& regs);

struct InterruptCall {
  uint8_t Number;
  Registers In;
};

// One port access or vector change, with the interrupt flag at that moment.
struct PcEvent {
  enum class Kind : uint8_t { PortRead, PortWrite, SetVector };
  Kind What;
  uint16_t Where;  // the port, or the vector's number
  uint32_t Value;  // the byte read or written, or the vector's address
  bool InterruptsEnabled;
  friend bool operator==(const PcEvent&, const PcEvent&) = default;
};

// All zero at the start, so that the simulated PC, with its 64 KiB of
// ports, takes no room in the program file and memory only where a run
// touches it; what a run touches stands first, the cells and ports last.
struct SimulatedPc {
  InterruptAnswer Answer = nullptr;           // none: plain DOS
  std::vector<InterruptCall> InterruptCalls;  // in the order made
  bool InterruptsDisabled = false;            // the interrupt flag clear (CLI)
  uint32_t Vectors[256] = {};                 // segment high, offset low
  std::vector<PcEvent> Events;                // port accesses and vector changes, in order
  VideoMemory Mono;                           // B000h
  VideoMemory Colour;                         // B800h
  uint8_t Ports[65536] = {};
};
extern SimulatedPc Pc;

// Back to the state at program start, for tests.
void ResetPc();

uint8_t PortIn(uint16_t port);
void PortOut(uint16_t port, uint8_t value);
void DisableInterrupts();
void EnableInterrupts();
// DOS function 25h: sets interrupt vector `number` to a segment:offset
// address (segment in the high 16 bits).
void SetIntVec(uint8_t number, uint32_t address);
