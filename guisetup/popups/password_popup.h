#pragma once

// The password popup that every password question opens: the current password (shown only while one is set), the
// new one and its confirmation. The typed texts are checked against the stored password through the engine's
// encoding, and never outlive the popup: every way out wipes them.

#include <cstdint>
#include <optional>

#include "engine/forms/records.h"
#include "platform/base/text.h"

namespace foyer::gui {

enum class PasswordResult : uint8_t {
  kChanged = 1,       // stored
  kAskClear = 2,      // the right current password and no new one: clearing asks first
  kInvalid = 3,       // a refused new password, or one that could not be stored
  kWrongCurrent = 4,  // the current password does not match
};

// What the user typed into the three fields.
struct TypedPasswords {
  String current, fresh, confirmation;

  TypedPasswords() = default;
  TypedPasswords(const TypedPasswords&) = delete;
  TypedPasswords& operator=(const TypedPasswords&) = delete;
  ~TypedPasswords() { Wipe(); }
  void Wipe();
};

// Whether the question holds a password now.
bool IsPasswordSet(const ControlRecord& question);

// Checks the typed texts against the question and, when they pass, stores the new password (encoded for a setup
// password). A failing callback of an interactive question gives kInvalid and leaves the old value.
PasswordResult ValidatePasswordFields(const ControlRecord& question, const TypedPasswords& typed);

// Stores the empty password, after the user agreed to clear the old one.
Status ClearPassword(const ControlRecord& question);

// Runs the popup for the question to its end, with the warning and the errors that follow and their retries.
// Gives the last result, or none when the user cancelled.
std::optional<PasswordResult> RunPasswordPopup(const ControlRecord& question);

}  // namespace foyer::gui
