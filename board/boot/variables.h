#pragma once

// The board's side of the variables: it answers the ones that the stock firmware write-protects, and it keeps the
// user's boot settings, which the stock firmware resets at every power-on.

#include "platform/uefi/types.h"

namespace foyer::board {

// The languages that Foyer's strings come in.
inline constexpr char kPlatformLanguages[] = "en-US;fr-FR;zh-cht;zh-chs;ja-JP;de-DE;es-ES;ru-RU;ko-KR";

// Long enough for a person to reach DEL on a machine that was never set up.
inline constexpr uint16_t kFreshTimeoutSeconds = 3;

// Puts the runtime services' variable calls behind the board's, until ExitBootServices.
Status StartVariableShim();

// Takes back what the stock firmware undid at power-on: the timeout, the language, and its own menu option and keys.
void RestoreUserBootSettings();

}  // namespace foyer::board
