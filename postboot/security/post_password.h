#pragma once

// The setup password box at POST, which the POST and setup-entry gates ask through.

#include <cstddef>
#include <cstdint>

#include "postboot/handshake/handshake.h"

namespace foyer {

// Asks for a setup password in a box on the text screen, with `attemptsAllowed` tries (each wrong password costs one;
// Esc only empties the field). Undecided when none was given, restricted for the first password while both are
// installed, full otherwise. The typed text is wiped whatever the outcome; the caller keeps the level.
AccessLevel PostPasswordPrompt(std::size_t& attemptsAllowed);

// HOOK_POST_SECURITY_CHECK: the POST gate, unless the platform's policy record waives it.
uint8_t CheckUserPasswordAtPost();

}  // namespace foyer
