#pragma once

#include <optional>
#include <type_traits>
#include <utility>

#include "platform/base/status.h"

namespace foyer {

// A value, or the status that says why there is none. A function with no value to give returns a plain Status.
template <typename T>
class [[nodiscard]] Result {
 public:
  constexpr Result(Status failure) : status_(Failed(failure) ? failure : EFI_ABORTED) {}

  template <typename U = T>
  requires(std::is_convertible_v<U&&, T> && !std::is_same_v<std::remove_cvref_t<U>, Status> &&
           !std::is_same_v<std::remove_cvref_t<U>, Result>) constexpr Result(U&& value)
      : value_(std::in_place, std::forward<U>(value)) {}

  constexpr explicit operator bool() const { return value_.has_value(); }
  constexpr Status status() const { return status_; }

  constexpr T& operator*() & { return *operator->(); }
  constexpr const T& operator*() const& { return *operator->(); }
  constexpr T operator*() && { return std::move(*operator->()); }
  constexpr T* operator->() { return const_cast<T*>(std::as_const(*this).operator->()); }
  constexpr const T* operator->() const {
    if (!value_) Panic("the value of a failed Result was used");
    return &*value_;
  }

  constexpr T ValueOr(T fallback) const& { return value_ ? *value_ : std::move(fallback); }
  constexpr T ValueOr(T fallback) && { return value_ ? std::move(*value_) : std::move(fallback); }

 private:
  std::optional<T> value_;
  Status status_ = EFI_SUCCESS;
};

constexpr Status StatusOf(Status status) { return status; }
template <typename T>
constexpr Status StatusOf(const Result<T>& result) {
  return result.status();
}

namespace detail {
constexpr void Unwrap(Status) {}
template <typename T>
constexpr T Unwrap(Result<T>&& result) {
  return std::move(*result);
}
}  // namespace detail

}  // namespace foyer

// Gives the value of a Result (nothing for a Status), or returns its failure from the enclosing function.
#define TRY(...)                                                                      \
  ({                                                                                  \
    auto tried_ = (__VA_ARGS__);                                                      \
    if (::foyer::Failed(::foyer::StatusOf(tried_))) return ::foyer::StatusOf(tried_); \
    ::foyer::detail::Unwrap(std::move(tried_));                                       \
  })
