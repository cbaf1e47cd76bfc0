#pragma once

// A driver whose forms hold the question kinds that the platform's own drivers use: hexadecimal and unsigned
// numbers of every width, a goto that fills the form it opens in its callback, an ACTION with a configuration
// string, an INCONSISTENT_IF, an interactive checkbox, a reset button to the standard defaults, and gotos that the
// browser acts on by a store's GUID (a command of the browser's own, a call back with a number). Its Callback answers
// as a test chooses; it records every call and every configuration routed to it.

#include <functional>
#include <vector>

#include "platform/services/device_path.h"
#include "platform/uefi/hii.h"

namespace foyer::test {

class KindsDriver {
 public:
  static constexpr Guid kFormSet = "5B8E1C3D-2F47-4A90-B6D1-0C9E8F7A6B11"_guid;
  static constexpr Guid kStoreGuid = "5B8E1C3D-2F47-4A90-B6D1-0C9E8F7A6B22"_guid;
  static constexpr uint16_t kStoreSize = 64;

  // Questions, and where each keeps its value in the buffer store.
  struct Number {
    uint16_t questionId;
    uint16_t offset;
    uint8_t flags;  // size and display, as in the opcode
    uint64_t minimum, maximum;
    const char16_t* prompt;
  };
  static constexpr uint16_t kHexByte = 0x40, kLevel = 0x41, kPort = 0x42, kMask = 0x43, kSerial = 0x44,
                            kPriority = 0x45;
  static const std::vector<Number>& Numbers();
  static constexpr uint8_t kClashingPriority = 6;  // refused by the INCONSISTENT_IF
  static constexpr uint8_t kLevelDefault = 100;    // the standard default of kLevel, which the reset button loads
  static constexpr uint16_t kOpenList = 0x50;      // interactive goto to the list form
  static constexpr uint16_t kApply = 0x51;         // ACTION whose configuration sets kAppliedOffset to 1
  static constexpr uint16_t kAppliedOffset = 20;
  static constexpr uint16_t kListForm = 2;
  static constexpr uint16_t kDescription = 0x52;  // a STRING of 3 to 12 characters at kDescriptionOffset
  static constexpr uint16_t kDescriptionOffset = 32;
  static constexpr uint16_t kSwitch = 0x53;  // an interactive checkbox at kSwitchOffset
  static constexpr uint16_t kSwitchOffset = 24;
  // Gotos that ask the browser to save the values (command 3) or to save them as the user's defaults (command 6),
  // and one that has the browser call this driver back with kCallBackNumber.
  static constexpr uint16_t kSaveValuesCommand = 3, kSaveUserDefaultsCommand = 6, kCallBackNumber = 7;

  // With `browserGotos` the form has the gotos that the browser acts on; their stores take the GUIDs of the board's.
  explicit KindsDriver(bool browserGotos = false);
  ~KindsDriver();

  HiiHandle Forms() const { return hii_; }
  // Registers its forms again, as a driver does that rebuilds them; the browser's records of them go.
  Status RebuildForms() { return FillList(); }
  // Takes its forms out of the database, as a driver does whose device went.
  Status RemoveForms();

  struct Call {
    BrowserAction action;
    uint16_t questionId;
    uint64_t value;  // the callback's value, read as 64 bits
  };
  std::vector<Call> calls;
  std::vector<String> routed;  // every configuration RouteConfig got
  std::vector<uint8_t> store = std::vector<uint8_t>(kStoreSize);
  // How many of "Entry 1" to "Entry 3" the list form shows; the driver writes them into the form when its goto
  // is chosen, as drivers do that list what they keep.
  size_t entries = 0;
  static constexpr size_t kMostEntries = 3;

  // What the next Callback does, after the driver's own work; by default it takes the value as it is.
  std::function<Status(const Call&, IfrTypeValue* value, BrowserActionRequest* request)> onCallback;

 private:
  static KindsDriver* current_;
  Status FillList();
  Handle handle_ = nullptr;
  DevicePath path_;
  HiiConfigAccessProtocol access_{};
  HiiHandle hii_ = nullptr;
  bool browserGotos_ = false;
};

}  // namespace foyer::test
