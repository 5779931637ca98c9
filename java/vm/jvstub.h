/*
 * jvstub.h: the body every static-table stub shares, for the stubs that
 * gen/jvnatgen.py writes.
 *
 * A stub reads its argument words from the operand stack (the receiver
 * first for an instance method, a null pointer standing in for it in a
 * static one), calls its implementation with one word per one-word
 * argument and both words of a long or double, stores the result over the
 * first argument word and returns the word past it.  Each row's shape is
 * checked at compile time against the implementation's own parameter and
 * result types, so a row and its implementation can never disagree.
 */
#ifndef JVSTUB_H
#define JVSTUB_H

#include <array>
#include <cstring>
#include <type_traits>
#include <utility>

#include "beanvm16/jvnative.h"

namespace jvstub {

template <typename T>
constexpr int32 wordsOf() {
  static_assert(std::is_pointer_v<T> || std::is_arithmetic_v<T>, "a native's argument is a word or two");
  return sizeof(T) == 8 ? 2 : 1;
}

// Where each argument starts, counted in words; the last entry is the
// total.
template <typename... A>
constexpr std::array<int32, sizeof...(A) + 1> offsetsOf() {
  std::array<int32, sizeof...(A) + 1> at{};
  int32 n = 0;
  size_t i = 0;
  ((at[i++] = n, n += wordsOf<A>()), ...);
  at[i] = n;
  return at;
}

template <typename T>
T read(const uint32 *word) {
  if constexpr (std::is_pointer_v<T>) {
    return reinterpret_cast<T>(*word);
  } else if constexpr (std::is_floating_point_v<T> || sizeof(T) == 8) {
    T value;
    std::memcpy(&value, word, sizeof value);
    return value;
  } else {
    return static_cast<T>(*word);
  }
}

template <char Result, typename R>
constexpr bool resultFits() {
  if constexpr (Result == 'v') return std::is_void_v<R>;
  else if constexpr (Result == 'f') return std::is_same_v<R, float>;
  else if constexpr (Result == 'd') return sizeof(R) == 8 && std::is_arithmetic_v<R>;
  else if constexpr (Result == 'z' || Result == 'w')
    return (std::is_pointer_v<R> || std::is_integral_v<R>) && sizeof(R) <= 4;
  else return false;
}

template <char Result, typename R>
uint32 *store(uint32 *operands, R value) {
  if constexpr (Result == 'z') {
    operands[0] = value != 0 ? 1 : 0;
    return operands + 1;
  } else if constexpr (std::is_pointer_v<R>) {
    operands[0] = reinterpret_cast<uint32>(value);
    return operands + 1;
  } else if constexpr (std::is_integral_v<R> && sizeof(R) <= 4) {
    operands[0] = static_cast<uint32>(value);
    return operands + 1;
  } else {
    std::memcpy(operands, &value, sizeof value);
    return operands + sizeof value / 4;
  }
}

template <char Kind, int32 Words, char Result, typename R, typename Self, typename... A, size_t... I>
uint32 *callWith(R (*impl)(Self, A...), uint32 *operands, std::index_sequence<I...>) {
  static_assert(Kind == 's' || Kind == 'i', "a row is static (s) or instance (i)");
  static_assert(std::is_pointer_v<Self>, "an implementation takes the receiver (or null) first");
  constexpr auto at = offsetsOf<A...>();
  static_assert(at[sizeof...(A)] == Words, "the row's argument words are not the implementation's");
  static_assert(resultFits<Result, R>(), "the row's result is not the implementation's");
  const uint32 *args = operands + (Kind == 'i' ? 1 : 0);
  Self self = Kind == 'i' ? reinterpret_cast<Self>(operands[0]) : nullptr;
  if constexpr (std::is_void_v<R>) {
    impl(self, read<A>(args + at[I])...);
    return operands;
  } else {
    return store<Result>(operands, impl(self, read<A>(args + at[I])...));
  }
}

template <char Kind, int32 Words, char Result, typename R, typename Self, typename... A>
uint32 *call(R (*impl)(Self, A...), uint32 *operands) {
  return callWith<Kind, Words, Result>(impl, operands, std::index_sequence_for<A...>{});
}

}  // namespace jvstub

#endif
