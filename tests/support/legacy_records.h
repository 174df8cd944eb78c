// The user and planet files of the older format, which the start-up converts,
// and the files the conversion makes of them, for the tests to lay out and
// compare byte for byte. Each test chooses its own texts and bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The file of the 100 records record(0) to record(99), one after the other:
// the number of records an older file holds.
template <typename Record>
std::string HundredRecords(Record record) {
  std::string file;
  for (int i = 0; i < 100; ++i) file += record(i);
  return file;
}

// A 64-byte user record of the older format as it lies in the file: a
// length byte at 0 and the first text's field (up to 25 bytes) after it, a
// length byte at 26 and the second text's field (up to 36 bytes) after it,
// and the value at 63. Every byte the fields leave is fill. The length bytes
// are given apart from the fields, so that a record can hold a length that
// its field does not match.
inline std::string LegacyUserRecordBytes(uint8_t firstLength, std::string_view firstField, uint8_t secondLength,
                                         std::string_view secondField, uint8_t value, char fill = '\0') {
  std::string r(64, fill);
  r[0] = static_cast<char>(firstLength);
  r.replace(1, firstField.size(), firstField);
  r[26] = static_cast<char>(secondLength);
  r.replace(27, secondField.size(), secondField);
  r[63] = static_cast<char>(value);
  return r;
}

// The same with each length byte its text's length.
inline std::string LegacyUserRecordBytes(std::string_view first, std::string_view second, uint8_t value,
                                         char fill = '\0') {
  return LegacyUserRecordBytes(static_cast<uint8_t>(first.size()), first, static_cast<uint8_t>(second.size()), second,
                               value, fill);
}

// A 256-byte user record of the current format, as the conversion writes
// one: the first text (up to 36 characters) after its length byte at 0, the
// second after its length byte at 37, the value at 74, and zero in every
// other byte.
inline std::string ConvertedUserRecordBytes(std::string_view first, std::string_view second, uint8_t value) {
  std::string r(256, '\0');
  r[0] = static_cast<char>(first.size());
  r.replace(1, first.size(), first);
  r[37] = static_cast<char>(second.size());
  r.replace(38, second.size(), second);
  r[74] = static_cast<char>(value);
  return r;
}

// A planet file of the older format: 100 records of 10 bytes, byte b of
// record i being byteOf(i, b), taken modulo 256.
template <typename ByteOf>
std::string LegacyPlanetFileBytes(ByteOf byteOf) {
  return HundredRecords([&](int i) {
    std::string r(10, '\0');
    for (int b = 0; b < 10; ++b) r[b] = static_cast<char>(byteOf(i, b) & 0xFF);
    return r;
  });
}

// What the conversion makes of an older planet file: each record's ten
// bytes followed by 246 zero bytes. With fixed, the morale of each (byte 5)
// is 100, as the morale run after the conversion leaves it.
inline std::string ConvertedPlanetFileBytes(std::string_view legacy, bool fixed) {
  return HundredRecords([&](int i) {
    std::string r(legacy.substr(static_cast<std::size_t>(i) * 10, 10));
    r.resize(256, '\0');
    if (fixed) r[5] = 100;
    return r;
  });
}
