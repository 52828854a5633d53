// The run's screen, laid out in one place: the banner on rows 2 to 5, the
// reading row 7 and the writing row 8 with their dots, failures told from
// row 15, column 10, the wait between copy attempts below the last row of
// dots and the outcome lines under it, each in its colour. The phases only
// say what they found; this draws it, on `console/`.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/progress.h"
#include "bulletin/publish.h"
#include "console/progress_dots.h"
#include "console/screen.h"

namespace quorvelt {

// The banner's lines under the version.
constexpr std::string_view kNoticeFirst = "PCBoard statistics bulletins";  // 28 characters
constexpr std::string_view kNoticeSecond = "Run once each night";          // 19 characters
// Shown below the reason when a full disk cut the work file short.
constexpr std::string_view kWorkFileRemoved = "The Work File Quorvelt.Tmp Was Removed";

class RunScreen final : private WaitDisplay {
 public:
  explicit RunScreen(Screen& screen);

  // Rows 2 to 5 under the cleared first row: the version, the two notices
  // and the rule.
  void ShowBanner();

  // At the cursor: a DOS error's text alone on its line, or as the one
  // failure line ("Error: ", the name when there is one, the text).
  void ShowErrorText(Status failure);
  void ShowFailure(Status failure, std::string_view name = {});
  // A configuration file that failed part way: a blank line, the number,
  // then the failure line.
  void ShowConfigurationFailure(Status failure);
  // Where the failures of the later phases are told, clear of the
  // progress rows above.
  void PlaceFailures();

  // "Reading PCBSTATS.DAT" on row 7 and a dot per two records.
  RecordProgress& Reading() { return reading_; }
  // "Creating New Bulletin" on row 8 and a dot per four records, down the
  // rows below it.
  RecordProgress& Writing() { return writing_; }
  // The wait after a failed copy, on the two rows below the writing dots.
  WaitDisplay& Waits() { return *this; }

  // The outcome lines below the wait rows, or straight below the dots when
  // no copy was tried (`copied` false).
  void ShowPublication(const Publication& publication, bool copied);

 private:
  class DotsRow final : public RecordProgress {
   public:
    DotsRow(Screen& screen, std::string_view label, const DotRules& rules)
        : screen_(screen), label_(label), rules_(rules), dots_(rules) {}
    void Begin() override;
    void Count(int32_t records) override;
    int16_t row() const { return dots_.row(); }

   private:
    Screen& screen_;
    const std::string_view label_;
    const DotRules rules_;
    ProgressDots dots_;
  };

  void CopyFailed() override;
  void SecondWaited(int second) override;
  int WaitRow() const { return writing_.row() + 1; }

  Screen& screen_;
  DotsRow reading_;
  DotsRow writing_;
};

}  // namespace quorvelt
