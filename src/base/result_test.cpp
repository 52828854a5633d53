/*
 * Checks that a Status gives back the number and cause it was made from, that chaining two keeps
 * the earlier failure, and that a Result can hold a value, a failure or both. The tests share no
 * state.
 */
#include "base/result.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace quorvelt {
namespace {

// What goes in comes out, the report's negative number among them; a number
// of 0 is success whatever cause was given.
TEST(Status, NumberAndCauseComeBackAsGiven) {
  const struct {
    int16_t number;
    HostError cause;
    bool ok;
    HostError kept;
  } cases[] = {
      {0, HostError::kNone, true, HostError::kNone},
      {0, HostError::kIo, true, HostError::kNone},
      {57, HostError::kIo, false, HostError::kIo},
      {61, HostError::kNone, false, HostError::kNone},
      {-2, HostError::kOther, false, HostError::kOther},
      {32767, HostError::kNetworkName, false, HostError::kNetworkName},
  };
  for (const auto& c : cases) {
    // The case of -2 tries the packing: it is held as 65534 in the low 16 bits and cast back, so
    // its sign must not spill into the cause above.
    const Status status = Status::Failure(c.number, c.cause);
    EXPECT_EQ(status.ok(), c.ok) << c.number;
    EXPECT_EQ(status.number(), c.ok ? 0 : c.number) << c.number;
    EXPECT_EQ(status.cause(), c.kept) << c.number;
  }
  // Equality compares the whole packed word, so a cause kept beside number 0 would show here.
  EXPECT_EQ(Status::Failure(0, HostError::kIo), Status());
}

TEST(Status, ThenKeepsTheFirstFailure) {
  const Status full = Status::Failure(61, HostError::kNoSpace);
  const Status io = Status::Failure(57, HostError::kIo);
  EXPECT_EQ(Status().Then(io), io);
  EXPECT_EQ(full.Then(io), full);
  EXPECT_EQ(full.Then(Status()), full);
  EXPECT_TRUE(Status().Then(Status()).ok());
}

TEST(Result, AValueAFailureOrBoth) {
  const Result<std::string> value = std::string("12/24/91");
  EXPECT_TRUE(value.ok());
  EXPECT_EQ(*value, "12/24/91");
  const Result<std::string> failed = Status::Failure(81);
  EXPECT_FALSE(failed.ok());
  EXPECT_EQ(failed.status().number(), 81);
  EXPECT_EQ(*failed, "");
  EXPECT_EQ(failed.value_or("none"), "none");
  const Result<int> part(3, Status::Failure(62));
  EXPECT_EQ(*part, 3);
  EXPECT_EQ(part.status().number(), 62);
  // A derived object's pointer is taken as the base's.
  struct Base {
    virtual ~Base() = default;
  };
  struct Derived : Base {};
  // The pointer converts inside Result's constructor template; a constructor taking only T would
  // need two user-defined conversions in a row, which C++ does not allow here.
  Result<std::unique_ptr<Base>> made = std::make_unique<Derived>();
  EXPECT_TRUE(made.ok());
  EXPECT_NE(*made, nullptr);
}

}  // namespace
}  // namespace quorvelt
