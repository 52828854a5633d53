// The four counters one after another with the counter's number known when
// compiling, so that CounterValue(c, i) is the field itself: a loop over a
// number the program only knows at run time asks which field at every turn.
#pragma once

#include <type_traits>
#include <utility>

#include "stats/counters.h"

namespace quorvelt {

template <typename Each, int... I>
inline void EachCounterOf(Each& each, std::integer_sequence<int, I...>) {
  (each(std::integral_constant<int, I>{}), ...);
}

// Calls `each(i)` for i = 0 to kCounterCount - 1, in order; `i` is a
// std::integral_constant<int, N>, usable wherever an int is.
template <typename Each>
inline void EachCounter(Each&& each) {
  EachCounterOf(each, std::make_integer_sequence<int, kCounterCount>{});
}

}  // namespace quorvelt
