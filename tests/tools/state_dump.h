// startup-state's output: one line "Name=value" per module variable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

void DumpNumber(std::string_view name, int64_t value);
void DumpFlag(std::string_view name, bool value);
// Texts and one-character settings: "\" as \\, bytes below 32 or above 126
// as \xHH.
void DumpText(std::string_view name, std::string_view text);
// Lower-case hex of the bytes.
void DumpHex(std::string_view name, const void* bytes, std::size_t count);
// Name[i] for an index.
void DumpNumber(std::string_view name, int index, int64_t value);
void DumpText(std::string_view name, int index, std::string_view text);

// Each module's variables.
void DumpGameDataState();
void DumpDoorState();
void DumpMachineState();
