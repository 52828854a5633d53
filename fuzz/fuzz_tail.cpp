// The command tail: taking it, the help test, the tokens and the overrides.
#include "run/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quorvelt;
  std::string tail = TakeCommandTail(std::string_view(reinterpret_cast<const char*>(data), size));
  if (IsBlankTail(tail) || IsHelpRequest(tail)) return 0;
  SwitchTokens tokens = CutTokens(tail);
  size_t total = 0;
  for (const std::string& entry : tokens.entries) total += entry.size();
  if (total > tail.size()) __builtin_trap();
  RunSettings settings;
  ApplyOverrides(tokens, settings);
  return 0;
}
