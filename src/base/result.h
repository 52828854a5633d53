// How an operation ended, as a value the caller must look at: success, or
// the DOS error number the sysop is shown, with the host's cause when the
// host failed. Nothing in the core throws, and nothing keeps a failure
// aside to be asked for later; a program turns a failure into text only at
// its edge.
#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>

#include "base/host_error.h"

namespace quorvelt {

class [[nodiscard]] Status {
 public:
  constexpr Status() = default;
  // `number` 0 is success, whatever the cause says.
  static constexpr Status Failure(int16_t number, HostError cause = HostError::kNone) {
    Status status;
    status.bits_ = number == 0 ? 0
                               : static_cast<uint16_t>(number) |
                                     static_cast<uint32_t>(static_cast<uint8_t>(cause)) << 16;
    return status;
  }

  constexpr bool ok() const { return bits_ == 0; }
  // 0 on success.
  constexpr int16_t number() const { return static_cast<int16_t>(bits_ & 0xFFFF); }
  // kNone when the host did not fail (or the operation succeeded).
  constexpr HostError cause() const { return static_cast<HostError>(bits_ >> 16); }
  // The first failure of the two: a later one does not hide it.
  constexpr Status Then(Status later) const { return ok() ? later : *this; }

  friend constexpr bool operator==(Status, Status) = default;

 private:
  // The number in the low 16 bits, the cause above it: one word, which a
  // record-by-record caller gets back in a register rather than through a
  // stack slot filled a byte at a time.
  uint32_t bits_ = 0;
};

// A value and how getting it ended. An operation may leave a value beside a
// failure (the part of a line that came, the records read up to the end of
// the file); it says so where it does. Otherwise a failure's value is T().
// `E` is the failure: a `Status` where the host or DOS has a number for it;
// a companion's own reasons (a wrong command line, a library that would not
// draw) are a small value of that program's, any type with `ok()` whose
// default is success.
template <typename T, typename E = Status>
class [[nodiscard]] Result {
 public:
  Result() = default;
  // A value, or whatever converts to one (a derived class's pointer); or a
  // failure. Both implicit, so an operation returns either as it is.
  // NOLINTBEGIN(google-explicit-constructor)
  template <typename U = T>
  requires(std::is_convertible_v<U&&, T> && !std::is_same_v<std::remove_cvref_t<U>, E> &&
           !std::is_same_v<std::remove_cvref_t<U>, Result>) Result(U&& value)
      : value_(std::forward<U>(value)) {}
  Result(E status) : status_(std::move(status)) {}
  // NOLINTEND(google-explicit-constructor)
  Result(T value, E status) : value_(std::move(value)), status_(std::move(status)) {}

  bool ok() const { return status_.ok(); }
  E status() const { return status_; }
  T& value() & { return value_; }
  const T& value() const& { return value_; }
  T&& value() && { return std::move(value_); }
  T& operator*() & { return value_; }
  const T& operator*() const& { return value_; }
  T* operator->() { return &value_; }
  const T* operator->() const { return &value_; }
  // The value on success, `fallback` on failure.
  T value_or(T fallback) const& { return ok() ? value_ : std::move(fallback); }

 private:
  T value_{};
  E status_;
};

}  // namespace quorvelt
