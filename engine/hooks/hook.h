#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <type_traits>

namespace foyer {

// One row of the hook table: a point in the engine at which platform and board code runs.
template <typename R, typename... Arguments>
struct Hook {
  using Handler = R (*)(Arguments...);

  uint32_t id;
  Handler defaultBody = nullptr;
  // With a group, even an empty one, the default body does not run.
  std::optional<std::span<const Handler>> group = std::nullopt;
};

// What runs for a hook, in order: its group, else its default body.
template <typename R, typename... Arguments>
std::span<const typename Hook<R, Arguments...>::Handler> FindHookHandlers(const Hook<R, Arguments...>& hook) {
  if (hook.group) return *hook.group;
  return {&hook.defaultBody, hook.defaultBody != nullptr ? 1u : 0u};
}

// Gives the last handler's result, or zero when none ran. An argument taken by value is fresh for each handler.
template <typename R, typename... Arguments>
R RunHook(const Hook<R, Arguments...>& hook, std::type_identity_t<Arguments>... arguments) {
  if constexpr (std::is_void_v<R>) {
    for (const auto handler : FindHookHandlers(hook)) handler(arguments...);
  } else {
    R last{};
    for (const auto handler : FindHookHandlers(hook)) last = handler(arguments...);
    return last;
  }
}

// Gives the OR of the handlers' results.
inline uint8_t RunHookCombined(const Hook<uint8_t>& hook) {
  uint8_t combined = 0;
  for (const auto handler : FindHookHandlers(hook)) combined |= handler();
  return combined;
}

namespace detail {

// Fits a function to a hook: it may leave out the arguments, and a result that one side lacks is dropped or zero.
template <auto Function, typename R, typename... Arguments>
R CallHandler(Arguments... arguments) {
  const auto call = [&] {
    if constexpr (std::is_invocable_v<decltype(Function), Arguments&...>) {
      return Function(arguments...);
    } else {
      return Function();
    }
  };
  if constexpr (std::is_void_v<decltype(call())>) {
    return call(), R();
  } else {
    return static_cast<R>(call());
  }
}

}  // namespace detail

// A row with a group: Row<Default, First, Second>(id). Row<Default>(id) has an empty group.
template <auto Default, auto... Members>
class Row {
  template <typename R, typename... Arguments>
  static constexpr std::array<R (*)(Arguments...), sizeof...(Members)> kGroup{
      &detail::CallHandler<Members, R, Arguments...>...};

 public:
  constexpr explicit Row(uint32_t id) : id_(id) {}

  template <typename R, typename... Arguments>
  constexpr operator Hook<R, Arguments...>() const {
    return {id_, &detail::CallHandler<Default, R, Arguments...>, kGroup<R, Arguments...>};
  }

 private:
  uint32_t id_;
};

inline void DoNothing() {}

}  // namespace foyer
