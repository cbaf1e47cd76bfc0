#include "textui/browser/hot_key.h"

#include "engine/forms/setup_database.h"
#include "platform/uefi/console.h"
#include "textui/browser/application.h"
#include "textui/objects/action_source.h"
#include "textui/upcalls.h"

namespace foyer {
namespace {

// F1, F2 and F5 carry flag 1, which only the text browser reads.
constexpr uint64_t kTextBrowserFlag = 1;

Status PassToSetupHotkeys(uint64_t, Object* hotKey, void*) {
  KeyRecord key{};
  key.scanCode = static_cast<HotKey*>(hotKey)->scanCode;
  RunHotkeyHandler(key);
  return EFI_SUCCESS;
}

Status TakeAction(Object* object, ActionSource* source) {
  if (object->callback != nullptr) object->callback(object->userData, object, object->callbackRecord);
  ActionSourceClearAction(source);
  return EFI_SUCCESS;
}

bool SameKey(const KeyRecord& key, uint16_t scanCode, char16_t character, uint32_t shiftState) {
  return key.scanCode == scanCode && key.character == character && MatchKeyShiftState(key.shiftState, shiftState);
}

}  // namespace

const HotkeyEntry SetupHotkeyTable[kSetupHotkeyCount] = {
    {SCAN_F3, 0, 0, PassToSetupHotkeys, 0},
    {SCAN_F7, 0, 0, PassToSetupHotkeys, 0},
    {SCAN_F8, 0, 0, PassToSetupHotkeys, 0},
    {SCAN_F9, 0, 0, PassToSetupHotkeys, 0},
    {SCAN_F12, 0, 0, PassToSetupHotkeys, 0},
    {SCAN_F6, 0, 0, PassToSetupHotkeys, 0},
    {SCAN_F10, 0, 0, PassToSetupHotkeys, 0},
    {SCAN_F2, 0, 0, PassToSetupHotkeys, kTextBrowserFlag},
    {SCAN_F5, 0, 0, PassToSetupHotkeys, kTextBrowserFlag},
    {SCAN_F1, 0, 0, PassToSetupHotkeys, kTextBrowserFlag},
    {SCAN_ESC, 0, 0, PassToSetupHotkeys, 0},
    {SCAN_F11, 0, 0, PassToSetupHotkeys, 0},
};

ObjectMethods HotKeyClass = {HotKeyCreate, HotKeyDestroy,      HotKeyInitialize,
                             NoOpMethod,   HotKeyHandleAction, ObjectSetCallback};
ObjectMethods HotClickClass = {HotClickCreate, HotKeyDestroy,        HotClickInitialize,
                               NoOpMethod,     HotClickHandleAction, ObjectSetCallback};

Status HotKeyCreate(Object** hotKey) { return CreateObjectOf<HotKey>(hotKey, ObjectCreate, &HotKeyClass); }
Status HotClickCreate(Object** hotClick) { return CreateObjectOf<HotClick>(hotClick, ObjectCreate, &HotClickClass); }

Status HotKeyDestroy(Object* object, bool free) {
  if (object == nullptr) return EFI_SUCCESS;
  ObjectDestroy(object, false);
  if (free) FreePool(object);
  return EFI_SUCCESS;
}

Status HotKeyInitialize(Object* object, const void* record) {
  if (record == nullptr) return EFI_INVALID_PARAMETER;
  auto* hotKey = static_cast<HotKey*>(object);
  const auto& entry = *static_cast<const HotkeyEntry*>(record);
  hotKey->scanCode = entry.scanCode;
  hotKey->character = entry.character;
  hotKey->shiftState = entry.shiftState;
  hotKey->flag = static_cast<uint32_t>(entry.flag);
  return EFI_SUCCESS;
}

Status HotClickInitialize(Object* object, const void* record) {
  if (record == nullptr) return EFI_INVALID_PARAMETER;
  auto* hotClick = static_cast<HotClick*>(object);
  const auto& area = *static_cast<const HotClickArea*>(record);
  hotClick->left = area.left;
  hotClick->top = area.top;
  hotClick->right = area.right;
  hotClick->bottom = area.bottom;
  hotClick->kind = static_cast<uint32_t>(area.kind);
  return EFI_SUCCESS;
}

Status HotKeyHandleAction(Object* object, ActionSource* source) {
  const auto* hotKey = static_cast<const HotKey*>(object);
  const ActionRecord& action = source->pending;
  if (!action.IsKey() || !SameKey(action.key, hotKey->scanCode, hotKey->character, hotKey->shiftState)) {
    return EFI_UNSUPPORTED;
  }
  return TakeAction(object, source);
}

Status HotClickHandleAction(Object* object, ActionSource* source) {
  const auto* hotClick = static_cast<const HotClick*>(object);
  const ActionRecord& action = source->pending;
  if (!action.IsPointer() || ActiveApplication == nullptr) return EFI_UNSUPPORTED;
  const uint32_t page = ActiveApplication->currentPage;
  if (ApplicationPage(ActiveApplication, page) == nullptr || IsModalPage(static_cast<uint16_t>(page))) {
    return EFI_UNSUPPORTED;
  }
  const PointerRecord& pointer = action.pointer;
  if (pointer.column < hotClick->left || pointer.column > hotClick->right || pointer.row < hotClick->top ||
      pointer.row > hotClick->bottom) {
    return EFI_UNSUPPORTED;
  }
  return TakeAction(object, source);
}

bool IsSetupHotKey(const KeyRecord& key) {
  for (const HotkeyEntry& entry : SetupHotkeyTable) {
    if (SameKey(key, entry.scanCode, entry.character, entry.shiftState)) return true;
  }
  return false;
}

}  // namespace foyer
