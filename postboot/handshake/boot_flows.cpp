#include "postboot/handshake/boot_flows.h"

#include "engine/entry/engine_main.h"
#include "engine/forms/records.h"
#include "engine/hooks/hooks.h"
#include "platform/services/event.h"
#include "platform/services/pool.h"
#include "platform/services/protocol.h"
#include "platform/services/status_code.h"
#include "platform/services/variable.h"
#include "postboot/boot/boot_flow.h"
#include "postboot/boot/boot_options.h"
#include "postboot/boot/launch.h"
#include "postboot/handshake/handshake.h"
#include "postboot/post/logo.h"
#include "postboot/post/post_members.h"
#include "postboot/post/post_protocol.h"
#include "postboot/post/post_screen.h"
#include "textui/dialogs/message_box.h"
#include "textui/objects/action_source.h"
#include "textui/passwords/password_variable.h"
#include "textui/screen/graphics.h"
#include "textui/screen/print.h"
#include "textui/screen/screen.h"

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

constexpr size_t kBmpFileSizeOffset = 2;
constexpr int64_t kBarMargin = 10;
constexpr size_t kBarHeight = 10;
constexpr size_t kBarSteps = 100;

Status RequestBootMenu(BootFlowEntry&) {
  ReportStatusCodeSimple(kBootMenuCodeType, kBootMenuRequested);
  // The menu is setup's: a password for setup alone, or both with the restricted level, keeps it shut.
  const uint8_t passwords = GetPasswordInstalledState();
  const bool both = passwords == (kFirstPasswordSet | kSecondPasswordSet);
  if (passwords == kFirstPasswordSet || (both && SystemAccessLevel == AccessLevel::kRestricted)) return EFI_SUCCESS;
  // Setup shows the boot menu first.
  SetPostStatus(PostStatus::POST_STATUS_ENTER_SETUP);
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

// The message box answers through this callback; the wait ends with it.
Status OnFlowMessageAnswered(uint64_t answered, Object*, void*) {
  *reinterpret_cast<bool*>(answered) = true;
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
    Row(0xB, 0, 0, 0, 1, 0, 0, 0, ShowFlowImageWithProgress),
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

void EFIAPI CloseBootFlowMessage(EventHandle, void* showing) { *static_cast<bool*>(showing) = false; }

void ShowBootFlowMessage(const BootFlowEntry& entry) {
  SetConsoleScreenMode(ConsoleScreenMode::kText);
  if (SimpleTextOutputProtocol* out = System().conOut) {
    out->Reset(out, false);
    size_t columns = 0, rows = 0;
    const int32_t mode = out->mode != nullptr ? out->mode->mode : 0;
    if (Failed(out->QueryMode(out, static_cast<size_t>(mode), &columns, &rows)) || columns == 0 || rows == 0) {
      columns = kFallbackScreenColumns;
      rows = kFallbackScreenRows;
    }
    ScreenColumns = columns;
    ScreenRows = rows;
  }
  ClearTextScreen(kDefaultTextAttribute);
  {
    SharedActionSourceScope scope;
    if (Failed(scope.status())) return;
    Object* box = nullptr;
    if (Failed(MessageBoxCreate(&box))) return;
    MessageDescriptor descriptor;
    descriptor.text = entry.message;
    const ControlRecord record = MakeRecord(kOwnHiiHandle, &descriptor);
    bool answered = false;
    AnswerRecord answer;
    if (Succeeded(MethodsOf(box).Initialize(box, &record))) {
      MethodsOf<MessageBoxMethods>(box).SetType(box, static_cast<uint8_t>(ButtonType::kNone));
      MethodsOf(box).SetCallback(box, reinterpret_cast<uint64_t>(&answered), OnFlowMessageAnswered, &answer);
      MethodsOf(box).Draw(box);
      FlushScreen();
      bool showing = false;
      Event timer;
      if (entry.messageSeconds != 0) {
        timer = CreateTimerEvent(TimerType::Relative, Seconds(entry.messageSeconds), CloseBootFlowMessage, &showing)
                    .ValueOr(Event());
        showing = static_cast<bool>(timer);
      }
      ActionSource* source = scope.source();
      while (showing && !answered) {
        if (source->pending.kind != ActionKind::kNone) ActionSourceClearAction(source);
        if (Failed(ActionSourceGetAction(source))) continue;
        MethodsOf(box).HandleAction(box, source);
        FlushScreen();
      }
      // The timer goes before the box, so that its notify never finds a box that is gone.
    }
    DestroyObject(box);
  }
  SetPrintWindow(0, 0, ScreenRows - 1, ScreenColumns);
  DirtyRows = DirtyRowRange();
}

Status ShowFlowImageWithProgress(BootFlowEntry&) {
  auto* provider = LocateProtocol<FlowImageProviderProtocol>();
  if (provider == nullptr) return EFI_NOT_FOUND;
  size_t x = 0, y = 0;
  const uint8_t* image = nullptr;
  TRY(provider->GetImage(provider, &x, &y, &image));
  if (image == nullptr || image[0] != 'B' || image[1] != 'M') return EFI_SUCCESS;
  // The provider says nothing of the size; the file header does.
  const auto fileSize = static_cast<uint32_t>(LoadLittleEndian(BytesAt(image + kBmpFileSizeOffset, sizeof(uint32_t))));
  BltPixel* blt = nullptr;
  size_t bltSize = 0, pictureHeight = 0, pictureWidth = 0;
  const Status converted =
      TranslateBmpToGopBlt(BytesAt(image, fileSize), &blt, &bltSize, &pictureHeight, &pictureWidth);
  // A picture that cannot be shown must not keep the machine in setup, as EFI_UNSUPPORTED would.
  if (converted == EFI_UNSUPPORTED) return EFI_LOAD_ERROR;
  TRY(converted);
  const PoolPtr<BltPixel> picture(blt);

  int64_t screenWidth = 0, screenHeight = 0;
  FindGraphicsOutput();
  if (GraphicsOutputProtocol* gop = ConsoleGraphicsOutput) {
    gop->Blt(gop, picture.get(), BltOperation::BufferToVideo, 0, 0, x, y, pictureWidth, pictureHeight,
             pictureWidth * sizeof(BltPixel));
    if (const auto screen = GetGraphicsResolution()) {
      screenWidth = screen->width;
      screenHeight = screen->height;
    }
  }
  // Signed: a picture near the bottom puts the bar at the bottom edge, and no screen at all puts it at the top.
  const int64_t top = static_cast<int64_t>(y);
  const auto shownHeight = static_cast<int64_t>(pictureHeight);
  const int64_t barTop = shownHeight < screenHeight - top - kBarMargin
                             ? top + shownHeight + 1
                             : std::max<int64_t>(screenHeight - kBarMargin, 0);
  PostProtocol.InitProgressBar(static_cast<size_t>(screenWidth / 5), static_cast<size_t>(barTop),
                               static_cast<size_t>(screenWidth * 3 / 5), kBarHeight, kBarSteps);
  // Drawable, but empty until the work takes its first step.
  MarkProgressBarDrawable();
  return provider->Run(provider);
}

Status RunBootFlowEntry() {
  BootFlowEntry* entry = FindBootFlowEntry(RequestedFlow());
  if (entry == nullptr) return EFI_SUCCESS;
  const Status status = entry->function != nullptr ? entry->function(*entry) : EFI_SUCCESS;
  if (entry->message != 0) ShowBootFlowMessage(*entry);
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
