#include "run/run.h"

#include <string>

#include "bulletin/heading.h"
#include "bulletin/publish.h"
#include "bulletin/rows.h"
#include "dates/calcdate.h"
#include "dos/dos_files.h"
#include "dos/error_table.h"
#include "dos/noting_host.h"
#include "run/command_line.h"
#include "run/help_screen.h"
#include "run/run_screen.h"
#include "settings/board_files.h"
#include "settings/config_file.h"
#include "settings/run_settings.h"
#include "stats/history.h"
#include "stats/pcbstats.h"

namespace quorvelt {

namespace {

// Two runs in one board directory would write the same work file: a run
// started beside another waits for it, but never longer than the publish
// attempts could take, so a stuck run cannot queue every later one.
// Any other failure to take it ends the run: it never goes on unlocked.
HostError TakeBoard(Host& host, Clock& clock) {
  constexpr int kMostTicks = kCopyAttempts * kRetryWaitSeconds * kTicksPerSecond;
  for (int waited = 0;; ++waited) {
    HostError error = host.LockBoard();
    if (error != HostError::kSharing || waited == kMostTicks) return error;
    clock.PauseTicks(1);
  }
}

}  // namespace

int ExitStatus(RunOutcome outcome, bool outcome_as_status) {
  if (!outcome_as_status) return 0;
  switch (outcome) {
    case RunOutcome::kHelp:
    case RunOutcome::kPublished:
      return 0;
    case RunOutcome::kNotPublished:
      return 1;
    case RunOutcome::kEndedEarly:
      return 2;
  }
  return 2;
}

std::string PlainFailureLine(const RunFailure& failure, Host& host) {
  if (failure.what.empty()) return "";
  std::string line = "quorvelt: " + failure.what + " " + failure.name;
  std::string reason = failure.text;
  if (failure.error != HostError::kNone) {
    HostExplanation explained = host.Explain(failure.name, failure.error);
    if (!explained.path.empty() && explained.path != failure.name) {
      line += " (" + explained.path + ")";
    }
    if (!explained.reason.empty()) reason = explained.reason;
  }
  return line + ": " + reason + "\n";
}

RunOutcome Run(std::string_view command_tail, Host& real_host, Clock& clock, Screen& screen,
               RunFailure* failure) {
  constexpr RunOutcome kEnded = RunOutcome::kEndedEarly;
  // Every file operation goes through it, so the failure that ends the run
  // can be named to the sysop with the host's own reason.
  NotingHost host(real_host);
  uint64_t noted = 0;
  auto phase = [&]() { noted = host.failures(); };
  // The end of a failed run: the file the host last failed on in this
  // phase, or else `name` with the screen's text.
  DosFiles* files_in_use = nullptr;
  // `told` is the number the phase printed, when it knows it: a history past
  // what 32-bit offsets address ends a phase without any failed operation.
  auto failed = [&](const char* what, const std::string& name, RunOutcome outcome,
                    int16_t told = 0) {
    if (failure != nullptr) {
      failure->what = what;
      failure->name = name;
      const int16_t number = told != 0                 ? told
                             : files_in_use != nullptr ? files_in_use->DosErrorNumber()
                                                       : 0;
      failure->text = std::string(DosErrorText(number));
      if (host.failures() > noted) {
        failure->name = host.last_name();
        failure->error = host.last_error();
      }
    }
    return outcome;
  };
  screen.Clear();
  RunScreen shown(screen);
  std::string line_buffer(kLineBufferSize, ' ');
  RunSettings settings;
  std::string tail = TakeCommandTail(command_tail);
  SwitchTokens tokens;
  if (!IsBlankTail(tail)) {
    if (IsHelpRequest(tail)) {
      ShowHelpScreen(screen);
      return RunOutcome::kHelp;
    }
    tokens = CutTokens(tail);
    if (!IsBlankTail(tokens.config_value)) settings.ConfigFile = tokens.config_value;
  }
  // The date is read once, so a run that crosses midnight keeps its day.
  const CalendarDate today = clock.Today();
  const std::string system_date = SystemDateText(today);
  shown.ShowBanner();
  DosFiles files(host);
  files_in_use = &files;
  phase();
  if (HostError error = TakeBoard(host, clock); error != HostError::kNone) {
    shown.ShowErrorText(DosFiles::NumberOf(error));
    if (failure != nullptr) failure->text = std::string(DosErrorText(DosFiles::NumberOf(error)));
    RunOutcome outcome = failed("cannot take the board's lock in", ".", kEnded);
    if (failure != nullptr && error == HostError::kSharing) {
      failure->error = HostError::kNone;
      failure->text = "another run holds it";
    }
    return outcome;
  }
  phase();
  int16_t config = files.DosOpen(settings.ConfigFile, Access::Read, Sharing::Compatibility);
  if (files.DosFailed()) {
    shown.ShowErrorText(files.DosErrorNumber());
    return failed("cannot open the configuration file", settings.ConfigFile, kEnded);
  }
  ReadConfiguration(files, config, line_buffer, settings);
  if (files.DosFailed()) shown.ShowConfigurationFailure(files.DosErrorNumber());
  files.DosClose(config);
  ApplyOverrides(tokens, settings);

  shown.PlaceFailures();
  ReportDay report = FixReportDay(system_date, settings.DateChoice, today);
  HeadingLines heading = BuildHeading(settings.HeadingTitle, report.date, settings.FrameColor,
                                      settings.TitleColor, settings.RowColor);
  // Refused before any work, so a refused run reads and appends nothing;
  // the rest of the outputs' rules come with the copy.
  if (files.DosIsOneOf(settings.BulletinFile, RunFiles(settings))) {
    shown.ShowFailure(CodeToNumber(kCodeAccessDenied), settings.BulletinFile);
    if (failure != nullptr) {
      *failure = {"refused the bulletin file", settings.BulletinFile, HostError::kNone,
                  "it is one of the run's own files (configuration, statistics, history or "
                  "work file)"};
    }
    return kEnded;
  }
  CollectedTotals totals;
  phase();
  if (StatsReading read =
          ReadPcbStats(files, shown.Reading(), settings.StatsFile, report.stamp, &totals);
      read.result == PhaseResult::kEndRun) {
    // A file that would not open is told by its text alone; a failed read
    // by the failure line.
    if (read.opened) {
      shown.ShowFailure(read.error);
    } else {
      shown.ShowErrorText(read.error);
    }
    return failed("cannot read the statistics file", settings.StatsFile, kEnded, read.error);
  }
  phase();
  if (settings.UpdateHistory == HistoryUpdate::kAppend) {
    if (HistoryAppend append = AppendHistory(files, totals, settings.HistoryFile);
        append.result == PhaseResult::kEndRun) {
      shown.ShowFailure(append.error);
      return failed("cannot update the history", settings.HistoryFile, kEnded, append.error);
    }
  }
  phase();
  BulletinOutcome bulletin = WriteBulletin(files, shown.Writing(), heading, settings);
  if (bulletin.result == PhaseResult::kEndRun) {
    const bool history = bulletin.history_failed;
    shown.ShowFailure(bulletin.told, history ? settings.HistoryFile : std::string());
    return failed(history ? "cannot read back the history" : "cannot write the work file",
                  history ? settings.HistoryFile : std::string(kWorkFile), kEnded, bulletin.told);
  }
  // A failed write keeps the work file from being published: it is the cause.
  auto publish = [&]() {
    const Publication publication =
        PublishBulletin(files, shown.Waits(), clock, bulletin, settings.BulletinFile);
    shown.ShowPublication(publication, bulletin.written);
    return publication.published ? RunOutcome::kPublished : RunOutcome::kNotPublished;
  };
  if (bulletin.write_error != 0) {
    RunOutcome outcome = publish();
    if (outcome == RunOutcome::kPublished) return outcome;
    RunOutcome ended = failed("cannot write the work file", std::string(kWorkFile), outcome);
    if (failure != nullptr) failure->text = std::string(DosErrorText(bulletin.write_error));
    return ended;
  }
  phase();
  if (publish() == RunOutcome::kPublished) return RunOutcome::kPublished;
  // Without a row nothing was copied, so no host failure can be the cause.
  if (!bulletin.written) {
    if (failure != nullptr) {
      *failure = {"made no bulletin from", settings.HistoryFile, HostError::kNone,
                  "it holds no record of PCBSTATS.DAT record 1 (node 0), so no row was written"};
    }
    return RunOutcome::kNotPublished;
  }
  return failed("cannot publish the bulletin", settings.BulletinFile, RunOutcome::kNotPublished);
}

}  // namespace quorvelt
