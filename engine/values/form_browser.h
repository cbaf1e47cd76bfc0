#pragma once

// The engine's Form Browser 2: other drivers have their forms shown by this setup, and read or change the
// browser's copy of their variables while one of their callbacks runs. A SendForm that arrives while setup is
// already showing runs a fresh setup for its handles on a saved and restored parse state.

#include <span>
#include <vector>

#include "platform/uefi/hii.h"

namespace foyer {

// Set while setup is shown; a SendForm then nests.
extern bool SetupActiveFlag;

// The handles that the running SendForm shows; empty when none runs.
std::vector<HiiHandle>& ShownHandleList();

FormBrowser2Protocol& EngineFormBrowser();

// Removes another driver's Form Browser 2 when exactly one handle carries one; with none or several, nothing changes.
void RemoveOtherFormBrowser();
// RemoveOtherFormBrowser, then installs the engine's.
Status InstallEngineFormBrowser();
void UninstallEngineFormBrowser();

Status SendForm(std::span<const HiiHandle> handles);

// In and out in bytes. Retrieving gives the variable's configuration without its header; storing takes blocks of
// OFFSET, WIDTH and VALUE.
Status BrowserCallback(size_t* size, char16_t* results, bool retrieve, const Guid* storeGuid,
                       const char16_t* storeName);

// The screens take the title, version line and help title from these strings of the program's own package.
void SetScreenStringIds();

// Setup is being entered: reported on every call; the first also tells other drivers, runs HOOK_SETUP_ENTERED and,
// once POST has handed over to setup, selects the 1024-wide display mode.
void SignalSetupEntered();

// Set while a special question of setup boots something; an image booted from there may run the handshake again.
extern bool SpecialQuestionBootActive;
class SpecialQuestionBootScope {
 public:
  SpecialQuestionBootScope() : was_(SpecialQuestionBootActive) { SpecialQuestionBootActive = true; }
  ~SpecialQuestionBootScope() { SpecialQuestionBootActive = was_; }
  SpecialQuestionBootScope(const SpecialQuestionBootScope&) = delete;
  SpecialQuestionBootScope& operator=(const SpecialQuestionBootScope&) = delete;

 private:
  bool was_;
};

// Frees what setup parsed and cached, after telling the form sets' drivers that their forms close. The next
// caller parses again. A setup that a nested handshake showed inside the running one frees nothing: the running
// setup still uses it all.
void ShutdownSetupData();

// The whole parse and setup state, set aside for a nested SendForm and put back after it.
Status PushSetupContext();
Status PopSetupContext();
size_t SetupContextDepth();

}  // namespace foyer
