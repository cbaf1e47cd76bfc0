#pragma once

// A driver with what the stock form sets lack: a buffer store kept in memory, a name/value store, interactive
// questions, and a Callback whose answers a test chooses. It records every call it gets.

#include <functional>
#include <optional>
#include <ostream>
#include <vector>

#include "platform/services/device_path.h"
#include "platform/uefi/hii.h"

namespace foyer {
class IfrBuilder;
}  // namespace foyer

namespace foyer::test {

class ValuesDriver {
 public:
  static constexpr Guid kFormSet = "0E6C2A57-93B1-4F08-A4D2-6B7C8D9E0F11"_guid;
  static constexpr Guid kStoreGuid = "0E6C2A57-93B1-4F08-A4D2-6B7C8D9E0F22"_guid;
  static constexpr Guid kNameValueGuid = "0E6C2A57-93B1-4F08-A4D2-6B7C8D9E0F33"_guid;
  static constexpr uint16_t kNumber = 0x30;  // 2 bytes at offset 0 of the buffer store, interactive
  // The driver signals this group when kNumber changed behind setup's back.
  static constexpr Guid kRefreshGroup = "0E6C2A57-93B1-4F08-A4D2-6B7C8D9E0F66"_guid;
  static constexpr uint16_t kCount = 0x31;  // the name/value item "Count", 2 bytes, interactive
  static constexpr uint16_t kStoreSize = 16;
  static constexpr StringId kCountName = 20;
  static constexpr uint16_t kApply = 0x32;             // an ACTION, not interactive, with a configuration string
  static constexpr StringId kApplyConfiguration = 21;  // a placeholder that a test rewrites

  struct Call {
    BrowserAction action;
    uint16_t questionId;
    uint8_t type;
    uint64_t value;
    bool operator==(const Call&) const = default;
  };

  friend std::ostream& operator<<(std::ostream& out, const Call& call) {
    return out << "{action " << static_cast<int>(call.action) << ", question " << call.questionId << ", type "
               << int{call.type} << ", value " << call.value << "}";
  }

  // Installs the driver's handle and registers its forms; with `guardedQuestion` the form also has an interactive
  // numeric kGuarded at offset 6 of the buffer store, inside a DISABLE_IF that is false.
  static constexpr uint16_t kGuarded = 0x34;
  // `more` adds questions of a test's own to the form.
  using FormExtra = std::function<void(IfrBuilder&)>;
  explicit ValuesDriver(bool guardedQuestion = false, FormExtra more = {});
  ~ValuesDriver();

  HiiHandle Forms() const { return hii_; }

  // Replaces the driver's forms package in the HII database, as a driver that rebuilds its form does; with
  // `extraQuestion` the form gains a numeric kExtra at offset 4 of the buffer store.
  static constexpr uint16_t kExtra = 0x33;
  Status RebuildForms(bool extraQuestion);

  // When set, the driver answers for its buffer store only under this name, not the one its form declares, and
  // gives it in its whole configuration (a request without header).
  String ownStoreName;

  std::vector<Call> calls;
  std::vector<String> routed;  // every configuration given to RouteConfig
  std::vector<uint8_t> store = std::vector<uint8_t>(kStoreSize);
  uint16_t count = 5;

  // What the next Callback does; by default it takes the value as it is.
  std::function<Status(const Call&, IfrTypeValue* value, BrowserActionRequest* request)> onCallback;
  // Runs as ExtractConfig starts, before the driver answers; as a driver does that asks the browser for its edits.
  std::function<void()> onExtract;

 private:
  static ValuesDriver* current_;
  bool TakesStoreName(StringView text) const;
  Handle handle_ = nullptr;
  DevicePath path_;
  HiiConfigAccessProtocol access_{};
  HiiHandle hii_ = nullptr;
  bool guarded_ = false;
  FormExtra more_;
};

}  // namespace foyer::test
