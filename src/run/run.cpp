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

RunEnd Run(std::string_view command_tail, Host& real_host, Clock& clock, Screen& screen) {
  constexpr RunOutcome kEnded = RunOutcome::kEndedEarly;
  // Every file operation goes through it, so the failure that ends the run
  // can be named to the sysop with the host's own reason.
  NotingHost host(real_host);
  uint64_t noted = 0;
  auto phase = [&]() { noted = host.failures(); };
  // The end of a failed run: the file the host last failed on in this
  // phase, or else `name` with the screen's text for the phase's failure.
  auto failed = [&](const char* what, const std::string& name, RunOutcome outcome, Status why) {
    RunEnd end{outcome, {what, name, HostError::kNone, std::string(DosErrorText(why.number()))}};
    if (host.failures() > noted) {
      end.failure.name = host.last_name();
      end.failure.error = host.last_error();
    }
    return end;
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
      return {RunOutcome::kHelp, {}};
    }
    tokens = CutTokens(tail);
    if (!IsBlankTail(tokens.config_value)) settings.ConfigFile = tokens.config_value;
  }
  // The date is read once, so a run that crosses midnight keeps its day.
  const CalendarDate today = clock.Today();
  const std::string system_date = SystemDateText(today);
  shown.ShowBanner();
  DosFiles files(host);
  phase();
  if (HostError error = TakeBoard(host, clock); error != HostError::kNone) {
    const Status locked = HostFailure(error);
    shown.ShowErrorText(locked);
    RunEnd end = failed("cannot take the board's lock in", ".", kEnded, locked);
    if (error == HostError::kSharing) {
      end.failure.error = HostError::kNone;
      end.failure.text = "another run holds it";
    }
    return end;
  }
  phase();
  {
    Result<DosHandle> config =
        files.DosOpen(settings.ConfigFile, Access::Read, Sharing::Compatibility);
    if (!config.ok()) {
      shown.ShowErrorText(config.status());
      return failed("cannot open the configuration file", settings.ConfigFile, kEnded,
                    config.status());
    }
    // A configuration that fails to read is told, and the run goes on with
    // what came of it.
    if (Status read = ReadConfiguration(files, *config, line_buffer, settings); !read.ok()) {
      shown.ShowConfigurationFailure(read);
    }
  }
  ApplyOverrides(tokens, settings);

  shown.PlaceFailures();
  ReportDay report = FixReportDay(system_date, settings.DateChoice, today);
  HeadingLines heading = BuildHeading(settings.HeadingTitle, report.date, settings.FrameColor,
                                      settings.TitleColor, settings.RowColor);
  // Refused before any work, so a refused run reads and appends nothing;
  // the rest of the outputs' rules come with the copy.
  if (files.DosIsOneOf(settings.BulletinFile, RunFiles(settings))) {
    shown.ShowFailure(DosFiles::CodeFailure(kCodeAccessDenied), settings.BulletinFile);
    return {kEnded,
            {"refused the bulletin file", settings.BulletinFile, HostError::kNone,
             "it is one of the run's own files (configuration, statistics, history or "
             "work file)"}};
  }
  CollectedTotals totals;
  phase();
  if (StatsReading read =
          ReadPcbStats(files, shown.Reading(), settings.StatsFile, report.stamp, &totals);
      !read.status.ok()) {
    // A file that would not open is told by its text alone; a failed read
    // by the failure line.
    if (read.opened) {
      shown.ShowFailure(read.status);
    } else {
      shown.ShowErrorText(read.status);
    }
    return failed("cannot read the statistics file", settings.StatsFile, kEnded, read.status);
  }
  phase();
  if (settings.UpdateHistory == HistoryUpdate::kAppend) {
    if (Status appended = AppendHistory(files, totals, settings.HistoryFile); !appended.ok()) {
      shown.ShowFailure(appended);
      return failed("cannot update the history", settings.HistoryFile, kEnded, appended);
    }
  }
  phase();
  BulletinOutcome bulletin = WriteBulletin(files, shown.Writing(), heading, settings);
  if (bulletin.ends_run()) {
    const bool history = bulletin.failed == BulletinOutcome::Failed::kHistory;
    shown.ShowFailure(bulletin.status, history ? settings.HistoryFile : std::string());
    return failed(history ? "cannot read back the history" : "cannot write the work file",
                  history ? settings.HistoryFile : std::string(kWorkFile), kEnded, bulletin.status);
  }
  auto publish = [&]() {
    const Publication publication = PublishBulletin(files, shown.Waits(), clock, bulletin,
                                                    settings.BulletinFile, RunFiles(settings));
    shown.ShowPublication(publication, bulletin.written);
    return publication.status;
  };
  // A failed write keeps the work file from being published: it is the cause.
  if (bulletin.failed == BulletinOutcome::Failed::kWrite) {
    const Status published = publish();
    return failed("cannot write the work file", std::string(kWorkFile), RunOutcome::kNotPublished,
                  published);
  }
  phase();
  const Status published = publish();
  if (published.ok()) return {RunOutcome::kPublished, {}};
  // Without a row nothing was copied, so no host failure can be the cause.
  if (!bulletin.written) {
    return {RunOutcome::kNotPublished,
            {"made no bulletin from", settings.HistoryFile, HostError::kNone,
             "it holds no record of PCBSTATS.DAT record 1 (node 0), so no row was written"}};
  }
  return failed("cannot publish the bulletin", settings.BulletinFile, RunOutcome::kNotPublished,
                published);
}

}  // namespace quorvelt
