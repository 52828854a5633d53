// What a phase leaves the run sequence: go on, or the run ends here.
#pragma once

namespace quorvelt {

enum class [[nodiscard]] PhaseResult{kContinue, kEndRun};

}  // namespace quorvelt
