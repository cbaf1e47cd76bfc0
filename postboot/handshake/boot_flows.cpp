#include "postboot/handshake/boot_flows.h"

#include "engine/entry/engine_main.h"
#include "engine/forms/records.h"
#include "engine/hooks/hooks.h"
#include "platform/services/protocol.h"
#include "platform/services/status_code.h"
#include "platform/services/variable.h"
#include "postboot/boot/boot_flow.h"
#include "postboot/boot/boot_options.h"
#include "postboot/boot/launch.h"
#include "postboot/handshake/handshake.h"
#include "postboot/post/post_protocol.h"
#include "textui/passwords/password_variable.h"

namespace foyer {

uint16_t SetupStartPage = kNoStartPage;
uint16_t HotkeyBootOption = kNoHotkeyOption;

namespace {

constexpr VariableName kTpmBootFlow{u"TPMBootFlow", "B6460A49-0AC1-484F-AE58-F16EB239DB3D"_guid};
constexpr VariableName kSecureBoot{u"SecureBoot", kGlobalVariableGuid};
constexpr Guid kRemovableFallbackGroup = "06449BC5-4494-4F8C-8773-1D2464C0E7EC"_guid;
constexpr uint32_t kBootMenuRequested = 0x0302900D;
constexpr uint32_t kBootMenuCodeType = 4;

constexpr uint16_t kUpdateClass = 1, kUpdateForm = 10003;
constexpr uint16_t kFirstForm = 1;

Status RequestBootMenu(BootFlowEntry&) {
  ReportStatusCodeSimple(kBootMenuCodeType, kBootMenuRequested);
  // The menu is setup's: a password for setup alone, or both with the restricted level, keeps it shut.
  const uint8_t passwords = GetPasswordInstalledState();
  const bool both = passwords == (kFirstPasswordSet | kSecondPasswordSet);
  if (passwords == kFirstPasswordSet || (both && SystemAccessLevel == AccessLevel::kRestricted)) return EFI_SUCCESS;
  // Setup shows the boot menu first.
  SetPostStatus(PostStatus::kEnterSetup);
  SetupRequested = true;
  return EFI_SUCCESS;
}

Status BootHotkeyOption(BootFlowEntry&) {
  if (HotkeyBootOption == kNoHotkeyOption) return EFI_NOT_FOUND;
  RunHook(HOOK_BEFORE_BOOT_OVERRIDE);
  const Status status = BootOptionByNumber(HotkeyBootOption);
  // An unsupported launch passed on would keep the handshake in setup for good.
  return status == EFI_UNSUPPORTED ? EFI_LOAD_ERROR : status;
}

Status BootFlow7Handler(BootFlowEntry&) {
  BootFlowValue = kBootFlowHandBack;
  return EFI_SUCCESS;
}

constexpr BootFlowEntry Row(uint32_t flow, uint16_t startClass, uint16_t form, uint8_t select, uint8_t passOn,
                            uint8_t notStarted, uint8_t removable, uint8_t skipWait,
                            BootFlowFunction function = nullptr) {
  return BootFlowEntry{flow,   startClass, 0,          form,      {},       0,  0,
                       select, passOn,     notStarted, removable, skipWait, {}, function};
}

// In match order.
BootFlowEntry kTable[] = {
    Row(0, 0, 0, 0, 1, 0, 0, 0),
    Row(kBootFlowQuickUpdate, kUpdateClass, kUpdateForm, 1, 1, 0, 0, 0),
    Row(0xA002, kUpdateClass, kUpdateForm, 1, 1, 0, 0, 0),
    Row(1, 0xF00C, kFirstForm, 1, 0, 0, 1, 0),
    Row(2, 0x40, kFirstForm, 1, 1, 0, 1, 0),
    Row(9, 0x79, kFirstForm, 1, 1, 0, 1, 0),
    Row(kBootFlowFirmwareUi, kUpdateClass, kUpdateForm, 1, 1, 0, 1, 0),
    Row(0xB, 0, 0, 0, 1, 0, 0, 0),
    Row(kBootFlowHotkey, 0, 0, 0, 1, 0, 0, 0, BootHotkeyOption),
    Row(kBootFlowBootMenu, 0, 0, 0, 1, 0, 0, 0, RequestBootMenu),
    Row(kBootFlowBoardKey, 0, 0, 0, 1, 0, 0, 0),
    Row(5, 0, 0, 0, 1, 1, 0, 1),
    Row(kBootFlowHandBack, 0, 0, 0, 1, 0, 1, 1, BootFlow7Handler),
    Row(BootFlowEntry::kEndOfTable, 0, 0, 0, 0, 0, 0, 0),
};

uint32_t RequestedFlow() {
  const uint32_t tpm = ReadVariableAs<uint32_t>(kTpmBootFlow).ValueOr(0);
  return tpm != 0 ? tpm : ReadBootFlowVariable();
}

}  // namespace

std::span<BootFlowEntry> BootFlowTable() { return kTable; }

BootFlowEntry* FindBootFlowEntry(uint32_t flow) {
  for (BootFlowEntry& entry : kTable) {
    if (entry.flow == BootFlowEntry::kEndOfTable) break;
    if (entry.flow == flow) return &entry;
  }
  return nullptr;
}

void SelectBootFlowStartPage(const BootFlowEntry& entry) {
  const EngineForms& forms = Forms();
  if (!forms.pages.Present()) return;
  for (uint32_t index = 0; index < forms.pages.Count(); ++index) {
    const PageRecord* page = forms.pages.Page(static_cast<uint16_t>(index));
    if (page == nullptr || page->formId != entry.startForm) continue;
    const FormSetGuidEntry* formSet = forms.formSets.Entry(page->formSetIndex);
    if (formSet == nullptr || formSet->classCode != entry.startClass || formSet->subclass != entry.startSubclass) {
      continue;
    }
    SetupRequested = true;
    SetupStartPage = static_cast<uint16_t>(index);
    return;
  }
}

Status RunBootFlowEntry() {
  BootFlowEntry* entry = FindBootFlowEntry(RequestedFlow());
  if (entry == nullptr) return EFI_SUCCESS;
  const Status status = entry->function != nullptr ? entry->function(*entry) : EFI_SUCCESS;
  if (entry->selectStartPage != 0 && entry->startClass != 0) SelectBootFlowStartPage(*entry);
  if (entry->skipWait != 0) {
    SetupRequested = false;
    return EFI_NOT_STARTED;
  }
  return entry->passStatusOn != 0 ? status : EFI_UNSUPPORTED;
}

Status BootFlowBootRemovable() {
  const Status overridden = RunHook(HOOK_BOOT_FLOW_OVERRIDE);
  if (overridden == EFI_SUCCESS || overridden == EFI_NOT_STARTED) return overridden;
  const BootFlowEntry* entry = FindBootFlowEntry(RequestedFlow());
  if (entry == nullptr) return overridden;
  if (entry->startClass != 0) {
    SelectBootFlowStartPage(*entry);
    return EFI_NOT_STARTED;
  }
  const Status result = entry->fallbackNotStarted != 0 ? EFI_NOT_STARTED : EFI_UNSUPPORTED;
  if (entry->fallbackRemovable != 0) {
    BootFileFromAnyVolume(kRemovableMediaFile);
    SignalNamedEvent(kRemovableFallbackGroup);
    if (ReadVariableAs<uint8_t>(kSecureBoot).ValueOr(0) == 0) BootFirmwareVolumeFile(ShellFileGuid);
  }
  return result;
}

}  // namespace foyer
