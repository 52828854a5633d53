#include "dos/error_table.h"

#include <array>
#include <utility>

namespace quorvelt {

namespace {

constexpr std::array<int16_t, 34> kCodeNumbers = {
    0,  127, 53, 76, 78, 75, 52, 127, 127, 127, 127, 127, 127, 127, 127, 77, 75,
    74, 53,  64, 58, 61, 67, 62, 80,  81,  82,  83,  84,  73,  85,  86,  87, 127,
};

constexpr std::array<int16_t, 14> kCriticalNumbers = {70, 68, 71, 57, 57, 57, 57,
                                                      72, 57, 27, 25, 57, 57, 127};

constexpr std::pair<int16_t, std::string_view> kErrorMessages[] = {
    {7, "Out of memory"},          {14, "Out of string space"},
    {25, "Device fault"},          {27, "Out of paper"},
    {52, "Bad file number"},       {53, "File not found"},
    {57, "Device I/O error"},      {58, "File already exists"},
    {61, "Disk is full"},          {62, "Input past end"},
    {64, "Bad filename"},          {67, "Directory is full"},
    {68, "Device unavailable"},    {70, "Write protect violation"},
    {71, "Drive not ready"},       {72, "Disk media error"},
    {73, "Network not installed"}, {74, "Rename across disks"},
    {75, "Access denied"},         {76, "Path not found"},
    {77, "Invalid drive spec"},    {78, "Too many handles"},
    {79, "Bad FAT image"},         {80, "Invalid time data"},
    {81, "Invalid date data"},     {82, "Invalid parameter"},
    {83, "Buffer too small"},      {84, "Current directory renamed"},
    {85, "Locking conflict"},      {86, "Sharing conflict"},
    {87, "Read-only conflict"},    {100, "Insufficient number of elements"},
};
constexpr std::string_view kUndefinedError = "Undefined error";

}  // namespace

int16_t CodeToNumber(int code) {
  if (code < 0 || code > 33) code = 33;
  return kCodeNumbers[code];
}

int16_t CriticalToNumber(int critical_code) {
  if (critical_code < 0 || critical_code > 13) critical_code = 13;
  return kCriticalNumbers[critical_code];
}

std::string_view DosErrorText(int16_t number) {
  unsigned value = static_cast<uint16_t>(number);
  if (value >= 128) value = 127;
  for (const auto& [n, text] : kErrorMessages) {
    if (n == static_cast<int16_t>(value)) return text;
  }
  return kUndefinedError;
}

}  // namespace quorvelt
