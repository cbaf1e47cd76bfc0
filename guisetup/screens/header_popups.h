#pragma once

// The popups of the pages' header buttons: the ReSize BAR switch, the language and the list of settings changed at
// the last save. Each opens over the page and gives it back, redrawn, when the user chose or left.

#include <optional>
#include <vector>

#include "platform/base/text.h"

namespace foyer {
class CView;
}  // namespace foyer

namespace foyer::gui {

// The ReSize BAR and language lists open just below the button that asked for them.
void OpenResizeBarPopup(const CView* button = nullptr);
void OpenLanguagePopup(const CView* button = nullptr);
void OnLastModifiedButton();

// What ReSize BAR writes: "Setup" byte 1916, and when it is turned on also "Setup" byte 1960 cleared and "SaSetup"
// byte 252 set. False, and nothing written, when either store is missing or too short.
bool SetResizeBar(bool on);
// None when the stores are missing or too short.
std::optional<bool> ResizeBarOn();

// The lines of the change log, time stamps included; one line that says so when nothing was saved yet.
std::vector<String> ProvideLastModifiedRows();

}  // namespace foyer::gui
