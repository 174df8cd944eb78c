// The planet file PLANETS.VT: one 256-byte record per planet slot, read and
// written one record at a time through PlanetBuffer.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr uint8_t NumPlanets = 100;

struct PlanetRecord {
  uint8_t Field0;
  uint8_t Field1;
  uint8_t Field2;
  uint8_t Value3[2];  // 16-bit, little-endian
  uint8_t Morale;
  uint8_t Value6[4];  // 32-bit, little-endian
  uint8_t Further[246];
};
static_assert(sizeof(PlanetRecord) == 256);
static_assert(offsetof(PlanetRecord, Morale) == 5);
static_assert(offsetof(PlanetRecord, Further) == 10);

// The older format: exactly the first ten bytes of a PlanetRecord.
struct LegacyPlanetRecord {
  uint8_t Field0;
  uint8_t Field1;
  uint8_t Field2;
  uint8_t Value3[2];
  uint8_t Morale;
  uint8_t Value6[4];
};
static_assert(sizeof(LegacyPlanetRecord) == 10);

inline constexpr int32_t PlanetFileSize = NumPlanets * static_cast<int32_t>(sizeof(PlanetRecord));
inline constexpr int32_t LegacyPlanetFileSize = NumPlanets * static_cast<int32_t>(sizeof(LegacyPlanetRecord));

extern PlanetRecord PlanetBuffer;

void ReadPlanet(int16_t index);
void WritePlanet(int16_t index);
void ConvertPlanetFile();
