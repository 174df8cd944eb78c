/*
 * Keeps the whole simulated machine in the one object Pc. A memory access goes from the segment to
 * its VideoMemory, from there to the cells behind it, and then byte by byte; a null pointer on the
 * way stands for no adapter. Port accesses and vector changes also append an event, so that their
 * order can be checked afterwards.
 */
#include "machine/pc.h"

SimulatedPc Pc;

// The console's Screen is not part of Pc and keeps its contents.
void ResetPc() {
  Pc.Mono = VideoMemory{};
  Pc.Colour = VideoMemory{};
  Pc.Answer = nullptr;
  Pc.InterruptCalls.clear();
  for (uint8_t& port : Pc.Ports) port = 0;
  Pc.InterruptsDisabled = false;
  for (uint32_t& vector : Pc.Vectors) vector = 0;
  Pc.Events.clear();
}

namespace {
VideoMemory* MemoryAt(uint16_t segment) {
  if (segment == MonoSegment) return &Pc.Mono;
  if (segment == ColourSegment) return &Pc.Colour;
  return nullptr;
}

// The memory's cells, or none where no adapter answers.
uint16_t* CellsOf(VideoMemory* memory) {
  if (memory == nullptr) return nullptr;
  switch (memory->Backing) {
    // Only the colour memory shows the console here, so a character written to the screen is found
    // at B800h and not at B000h.
    case TextMemory::Standard: return memory == &Pc.Colour ? Screen.Cells : nullptr;
    case TextMemory::Screen: return Screen.Cells;
    case TextMemory::Held: return memory->Held;
    case TextMemory::Absent: break;
  }
  return nullptr;
}

constexpr uint32_t MemoryBytes = 2 * TextScreen::MaxCells;

uint8_t ReadByte(uint16_t* cells, uint32_t offset) {
  if (cells == nullptr || offset >= MemoryBytes) return 0xFF;
  // The low byte of a cell is at the even offset: a cell of 0741h reads 41h at offset 0 and 07h at
  // offset 1.
  return static_cast<uint8_t>(cells[offset / 2] >> (offset % 2 * 8));
}

void WriteByte(uint16_t* cells, uint32_t offset, uint8_t value) {
  if (cells == nullptr || offset >= MemoryBytes) return;
  uint16_t& cell = cells[offset / 2];
  if (offset % 2 == 0) cell = static_cast<uint16_t>((cell & 0xFF00) | value);
  else cell = static_cast<uint16_t>((cell & 0x00FF) | value << 8);
}
}  // namespace

uint16_t ReadMemW(uint16_t segment, uint16_t offset) {
  uint16_t* cells = CellsOf(MemoryAt(segment));
  // The 1u keeps the sum wider than 16 bits, so offset FFFFh goes on to 10000h, past the memory,
  // and does not wrap to the first cell.
  return static_cast<uint16_t>(ReadByte(cells, offset) | ReadByte(cells, offset + 1u) << 8);
}

void WriteMemW(uint16_t segment, uint16_t offset, uint16_t value) {
  uint16_t* cells = CellsOf(MemoryAt(segment));
  WriteByte(cells, offset, static_cast<uint8_t>(value));
  WriteByte(cells, offset + 1u, static_cast<uint8_t>(value >> 8));
}

void PlainDosInterrupt(uint8_t number, Registers& regs) {
  // AH is kept: a call with AX 2B01h comes back with 2BFFh.
  if (number == 0x21 && regs.AH() == 0x2B) regs.AX = static_cast<uint16_t>((regs.AX & 0xFF00) | 0xFF);
}

void Intr(uint8_t number, Registers& regs) {
  // Recorded before the answer runs, so the entry holds the registers as the caller passed them.
  Pc.InterruptCalls.push_back({number, regs});
  (Pc.Answer != nullptr ? Pc.Answer : PlainDosInterrupt)(number, regs);
}

uint8_t PortIn(uint16_t port) {
  // A port reads back the last byte written to it, or zero; no device stands behind it.
  uint8_t value = Pc.Ports[port];
  Pc.Events.push_back({PcEvent::Kind::PortRead, port, value, !Pc.InterruptsDisabled});
  return value;
}

void PortOut(uint16_t port, uint8_t value) {
  Pc.Ports[port] = value;
  Pc.Events.push_back({PcEvent::Kind::PortWrite, port, value, !Pc.InterruptsDisabled});
}

// Changing the flag adds no event of its own; it shows in the events that follow.
void DisableInterrupts() { Pc.InterruptsDisabled = true; }
void EnableInterrupts() { Pc.InterruptsDisabled = false; }

void SetIntVec(uint8_t number, uint32_t address) {
  Pc.Vectors[number] = address;
  Pc.Events.push_back({PcEvent::Kind::SetVector, number, address, !Pc.InterruptsDisabled});
}
