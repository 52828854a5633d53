/*
 * Turns the host's arguments or a raw tail into switch tokens and lays them over the run's
 * settings. TakeCommandTail has to come first, since help words and switch keys are compared in
 * capitals. CutTokens then splits the tail and picks out the configuration's name, and
 * ApplyOverrides belongs after that configuration is read, so that the switches win.
 */
#include "run/command_line.h"

#include "base/ascii.h"

namespace quorvelt {

namespace {

constexpr std::string_view kDelimiters = "/-;+";

bool IsBlankOrNul(char c) { return c == ' ' || c == '\0'; }

}  // namespace

std::string TailFromArguments(int argc, const char* const* argv, HostRequest* request) {
  *request = HostRequest::kRun;
  if (argc == 2) {
    std::string_view only = argv[1];
    if (only == "--help" || only == "-h") return "/HELP";
    if (only == "--version") {
      *request = HostRequest::kVersion;
      // The empty tail looks like a run without switches, so the caller must look at the request
      // as well.
      return {};
    }
  }
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  return tail;
}

std::string TakeCommandTail(std::string_view raw) {
  size_t i = 0;
  while (i < raw.size() && raw[i] == ' ') ++i;
  std::string tail;
  for (; i < raw.size() && raw[i] != '\r' && raw[i] != '\0'; ++i) {
    tail += ToUpperAscii(raw[i]);
  }
  return tail;
}

bool IsBlankTail(std::string_view tail) {
  for (char c : tail) {
    if (!IsBlankOrNul(c)) return false;
  }
  return true;
}

bool IsHelpRequest(std::string_view tail) { return tail == "/?" || tail == "/HELP"; }

SwitchTokens CutTokens(std::string_view tail) {
  SwitchTokens tokens;
  size_t p = 0;  // the next unread byte, 0-based
  // The body runs at least once, so an empty tail gives one empty token. The loop stops when at
  // most one byte is unread: in "/D=X/Y" the "Y" is dropped.
  do {
    size_t start = p;
    while (p < tail.size() && (tail[p] == ' ' || tail[p] == '\t' || tail[p] == '\0')) ++p;
    while (p < tail.size() && kDelimiters.find(tail[p]) == std::string_view::npos) ++p;
    std::string_view token = tail.substr(start, p - start);
    if (p < tail.size()) ++p;  // the delimiter belongs to no token
    while (!token.empty() && IsBlankOrNul(token.front())) token.remove_prefix(1);
    while (!token.empty() && IsBlankOrNul(token.back())) token.remove_suffix(1);
    tokens.entries.emplace_back(token);
  } while (tail.size() > p + 1);
  for (const std::string& entry : tokens.entries) {
    if (entry.compare(0, 2, "C=") == 0) tokens.config_value = entry.substr(2);
  }
  return tokens;
}

void ApplyOverrides(const SwitchTokens& tokens, RunSettings& settings) {
  for (const std::string& entry : tokens.entries) {
    std::string_view key = std::string_view(entry).substr(0, 2);
    // Taking the text from position 2 of a shorter entry would throw. "B=" gives an empty value,
    // which clears the setting.
    std::string value = entry.size() > 2 ? entry.substr(2) : std::string();
    if (key == "D=") {
      settings.DateChoice = DateChoiceOf(value);
    } else if (key == "L=") {
      settings.SeparatorColor = value;
    } else if (key == "U=") {
      settings.UpdateHistory = HistoryUpdateOf(value);
    } else if (key == "T=") {
      settings.Style = StyleOf(value);
    } else if (key == "B=") {
      settings.BulletinFile = value;
    } else if (key == "S=") {
      settings.StatsFile = value;
    }
  }
}

}  // namespace quorvelt
