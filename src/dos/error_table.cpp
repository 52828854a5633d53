#include "dos/error_table.h"

#include <array>
#include <utility>

namespace quorvelt {

namespace {

// The error number of each failure code, indexed by the code.
// clang-format off
constexpr std::array<int16_t, 34> kCodeNumbers = {
    0,    // 0  no error
    127,  // 1  system: invalid function
    53,   // 2  system: file not found
    76,   // 3  system: path not found
    78,   // 4  system: too many open files
    75,   // 5  system: access denied
    52,   // 6  system: invalid handle
    127, 127, 127, 127, 127, 127, 127, 127,  // 7 to 14  system: other errors
    77,   // 15 system: invalid drive
    75,   // 16 system: attempt to remove the current directory
    74,   // 17 system: not the same device
    53,   // 18 system: no more files
    64,   // 19 name empty or longer than 64 characters
    58,   // 20 (not raised)
    61,   // 21 fewer bytes written than asked: disk full
    67,   // 22 create refused, no reason known
    62,   // 23 fewer bytes read than asked, or nothing left
    80,   // 24 (not raised)
    81,   // 25 (not raised)
    82,   // 26 open: access above 2 or sharing mode above 4
    83,   // 27 buffer or length too small, or an empty text to write
    84,   // 28 (not raised)
    73,   // 29 (not raised)
    85,   // 30 lock violation
    86,   // 31 sharing violation
    87,   // 32 create refused: the existing file is read-only
    127,  // 33 and above: anything else
};

// The error number of each critical error code, as a device reports it.
constexpr std::array<int16_t, 14> kCriticalNumbers = {
    70,   // 0  disk write-protected
    68,   // 1  unknown unit
    71,   // 2  drive not ready
    57,   // 3  unknown command
    57,   // 4  data error (CRC)
    57,   // 5  bad request structure length
    57,   // 6  seek error
    72,   // 7  unknown media type
    57,   // 8  sector not found
    27,   // 9  printer out of paper
    25,   // 10 write fault
    57,   // 11 read fault
    57,   // 12 general failure
    127,  // 13 and above: anything else
};
// clang-format on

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
