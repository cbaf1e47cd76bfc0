/*
 * Registers a made-up HII driver: a device path, a config access protocol, and a package list of
 * strings and forms on one handle. The constructor sets up all of this once. From then on the
 * browser drives it, reading and writing the byte store through ExtractConfig and RouteConfig and
 * reporting the user's acts through Callback. Prompts are tied to forms only by string id, so the
 * enum, Strings() and FormsPackage() have to agree on one order. FillList() sends the forms anew
 * whenever the list form has to change.
 */
#include "tests/support/kinds_driver.h"

#include <cstring>

#include "platform/base/hex.h"
#include "platform/services/hii_packages.h"
#include "platform/services/ifr_builder.h"
#include "platform/services/protocol.h"

namespace foyer::test {
namespace {

constexpr Guid kDeviceGuid = "5B8E1C3D-2F47-4A90-B6D1-0C9E8F7A6B44"_guid;
constexpr Guid kListGuid = "5B8E1C3D-2F47-4A90-B6D1-0C9E8F7A6B55"_guid;
constexpr char kStoreName[] = "KindsStore";
constexpr uint8_t kUnsigned = numeric_flag::kDisplayUnsigned, kHex = numeric_flag::kDisplayHex;
using numeric_flag::kSize1, numeric_flag::kSize2, numeric_flag::kSize4, numeric_flag::kSize8;

// String ids, in the order the package lists them.
enum : StringId {
  // String blocks carry no id of their own; they are numbered from 1 by their place, so a text
  // added to Strings() needs its id at the same place here.
  kTitle = 1,
  kFirstNumberPrompt,  // one per number, in the order of Numbers()
  // The 6 is the length of Numbers(): its prompts take ids 2 to 7 and this one is 8. Another
  // number needs a larger step here, or every later prompt shows its neighbour's text.
  kOpenListPrompt = kFirstNumberPrompt + 6,
  kApplyPrompt,
  kApplyConfiguration,
  kClash,
  kListTitle,
  kFirstEntry,
  // Entries take ids 13 to 15, which makes this one 16.
  kDescriptionPrompt = kFirstEntry + KindsDriver::kMostEntries,
  kSwitchPrompt,
  kSaveValuesPrompt,
  kSaveUserDefaultsPrompt,
  kCallBackPrompt,
  kResetPrompt,
};

// Stores whose GUID the browser knows: a question that compares one of their questions acts as the browser says.
constexpr Guid kCommandStoreGuid = "D5E1A8C2-5B47-4C0E-9F3A-6E21B7C40D19"_guid;
constexpr Guid kCallBackStoreGuid = "2F4B7E90-63A1-4C58-B9D2-08E5C1A7F364"_guid;
constexpr uint16_t kCommandMarker = 0x60, kCallBackMarker = 0x61;

// The configuration is the only text that varies; it lands at kApplyConfiguration, where the
// ACTION looks it up.
ByteVector Strings(StringView configuration) {
  constexpr uint8_t kUcs2Block = 0x14, kEndBlock = 0x00;
  ByteWriter body;
  // Counts 52 bytes: the 4-byte package header, two offsets of 4, the language window of 32, the
  // language name's id of 2, and "en-US" with its terminator, 6. The body holds 48 of them, since
  // the package header is not written here.
  const uint32_t headerSize = 4 + 4 + 4 + 32 + 2 + 6;
  body.Write(headerSize).Write(headerSize).Zeros(32).Write(StringId{1}).WriteAsciiString("en-US");
  const auto text = [&](StringView value) { body.Write(kUcs2Block).WriteUcs2String(value); };
  text(u"Kinds test driver");
  for (const KindsDriver::Number& number : KindsDriver::Numbers()) text(number.prompt);
  text(u"Entries");
  text(u"Apply");
  text(configuration);
  text(u"That priority is taken");
  text(u"Entries");
  // Adding to '0' gives one digit, so this works for up to nine entries.
  for (size_t i = 1; i <= KindsDriver::kMostEntries; ++i) text(u"Entry " + String(1, static_cast<char16_t>(u'0' + i)));
  text(u"Description");
  text(u"Switch");
  text(u"Save values");
  text(u"Save as defaults");
  text(u"Call back");
  text(u"Reset to defaults");
  body.Write(kEndBlock);
  return MakeHiiPackage(HiiPackageType::Strings, body.View());
}

// Both the first registration and each later update build the whole package here, so browserGotos
// must stay the same for one driver, or its questions would change between them. Entries may not
// exceed kMostEntries, as further ids belong to other prompts.
ByteVector FormsPackage(size_t entries, bool browserGotos) {
  IfrBuilder ifr;
  ifr.FormSet(KindsDriver::kFormSet, kTitle, kTitle, {PlatformSetupClassGuid}, [&] {
    ifr.VarStore(1, KindsDriver::kStoreGuid, kStoreName, KindsDriver::kStoreSize);
    if (browserGotos) {
      ifr.VarStore(2, kCommandStoreGuid, "SetupCommand", 2);
      ifr.VarStore(3, kCallBackStoreGuid, "DynamicItems", 2);
    }
    ifr.Form(1, kTitle, [&] {
      StringId prompt = kFirstNumberPrompt;
      for (const KindsDriver::Number& number : KindsDriver::Numbers()) {
        const IfrStorage storage{
            .questionId = number.questionId, .varStore = 1, .offset = number.offset, .flags = question_flag::kCallback};
        ifr.Numeric(prompt, prompt, storage, number.flags, number.minimum, number.maximum, 1, [&] {
          // Only kLevel has a default opcode, so the reset button has a value to load for that
          // number alone.
          if (number.questionId == KindsDriver::kLevel)
            ifr.Default(kStandardDefaultId, IfrValueType::Uint8, KindsDriver::kLevelDefault);
          if (number.questionId != KindsDriver::kPriority) return;
          // The condition is true for the refused value: 6 brings up the kClash text, while 5 and
          // 7 pass.
          ifr.InconsistentIf(kClash, [&] { ifr.EqIdVal(KindsDriver::kPriority, KindsDriver::kClashingPriority); });
        });
        ++prompt;
      }
      // The goto needs both a question id and the callback flag: without them Callback would not
      // hear of it, and the list would open with the entries of its last update.
      ifr.Goto(KindsDriver::kListForm, kOpenListPrompt, kOpenListPrompt,
               {.questionId = KindsDriver::kOpenList, .flags = question_flag::kCallback});
      constexpr uint8_t kShortest = 3, kLongest = 12;
      ifr.String(kDescriptionPrompt, kDescriptionPrompt,
                 {.questionId = KindsDriver::kDescription, .varStore = 1, .offset = KindsDriver::kDescriptionOffset},
                 kShortest, kLongest);
      ifr.Action(kApplyPrompt, kApplyPrompt, {.questionId = KindsDriver::kApply, .flags = question_flag::kCallback},
                 kApplyConfiguration);
      ifr.Checkbox(kSwitchPrompt, kSwitchPrompt,
                   {.questionId = KindsDriver::kSwitch,
                    .varStore = 1,
                    .offset = KindsDriver::kSwitchOffset,
                    .flags = question_flag::kCallback});
      ifr.ResetButton(kResetPrompt, kResetPrompt, kStandardDefaultId);
      if (browserGotos) {
        // The markers the special gotos compare: never shown.
        struct Marker {
          uint16_t question, store;
        };
        // The condition is constantly true, which hides the question but still declares it, so
        // that the EqIdVal expressions below have an operand.
        for (const Marker marker : {Marker{kCommandMarker, 2}, Marker{kCallBackMarker, 3}}) {
          ifr.SuppressIf([&] { ifr.Operator(IfrOp::True); },
                         [&] {
                           ifr.Numeric(kTitle, kTitle, {.questionId = marker.question, .varStore = marker.store},
                                       kSize2 | kUnsigned, 0, 0xFFFF, 1);
                         });
        }
        struct Special {
          uint16_t marker, number;
          StringId prompt;
        };
        for (const Special special :
             {Special{kCommandMarker, KindsDriver::kSaveValuesCommand, kSaveValuesPrompt},
              Special{kCommandMarker, KindsDriver::kSaveUserDefaultsCommand, kSaveUserDefaultsPrompt},
              Special{kCallBackMarker, KindsDriver::kCallBackNumber, kCallBackPrompt}}) {
          // Each goto disappears once its marker holds its number: the first is hidden when
          // question 0x60 equals 3, and shown for other values. The target is form 1, the form it
          // stands on, so following it leads to no other page.
          ifr.SuppressIf([&] { ifr.EqIdVal(special.marker, special.number); },
                         [&] { ifr.Goto(1, special.prompt, special.prompt); });
        }
      }
    });
    ifr.Form(KindsDriver::kListForm, kListTitle, [&] {
      // Two entries use ids 13 and 14; zero leaves the form with its title only.
      for (size_t i = 0; i < entries; ++i) ifr.Text(static_cast<StringId>(kFirstEntry + i));
    });
  });
  return ifr.FormsPackage();
}

}  // namespace

// The order must match the prompt ids. Each offset is a multiple of its value's width and the
// values do not overlap: kSerial fills bytes 8 to 15 and kPriority follows at 16.
const std::vector<KindsDriver::Number>& KindsDriver::Numbers() {
  static const std::vector<Number> numbers = {
      {kHexByte, 0, kSize1 | kHex, 0, 0xFF, u"Hex Byte"},
      {kLevel, 1, kSize1 | kUnsigned, 0, 200, u"Level"},
      {kPort, 2, kSize2 | kUnsigned, 0, 65535, u"Port"},
      {kMask, 4, kSize4 | kHex, 0, 0xFFFFFFFF, u"Mask"},
      {kSerial, 8, kSize8 | kUnsigned, 0, UINT64_MAX, u"Serial"},
      {kPriority, 16, kSize1 | kUnsigned, 0, 7, u"Priority"},
  };
  return numbers;
}

// The protocol functions find their object through this pointer and not through their first
// argument, so one driver can be in use at a time; constructing another redirects the callbacks to
// it.
KindsDriver* KindsDriver::current_ = nullptr;

KindsDriver::KindsDriver(bool browserGotos) : browserGotos_(browserGotos) {
  current_ = this;
  access_.ExtractConfig = Efi(
      [](HiiConfigAccessProtocol*, const char16_t* request, const char16_t** progress, char16_t** results) -> Status {
        KindsDriver& self = *current_;
        *progress = request;
        auto* routing = LocateProtocol<HiiConfigRoutingProtocol>();
        // A request without an OFFSET names no bytes of the store, so it is refused, with progress
        // left at its start.
        if (request == nullptr || ViewOf(request).find(u"&OFFSET=") == StringView::npos) return EFI_NOT_FOUND;
        return routing->BlockToConfig(routing, request, self.store.data(), self.store.size(), results, progress);
      });
  access_.RouteConfig =
      Efi([](HiiConfigAccessProtocol*, const char16_t* configuration, const char16_t** progress) -> Status {
        KindsDriver& self = *current_;
        *progress = configuration;
        // Recorded before it is applied, so a configuration that ConfigToBlock rejects is in the
        // list too.
        self.routed.emplace_back(ViewOf(configuration));
        auto* routing = LocateProtocol<HiiConfigRoutingProtocol>();
        // ConfigToBlock takes the size by pointer and may write to it; a local copy keeps that
        // away from the store.
        size_t size = self.store.size();
        return routing->ConfigToBlock(routing, configuration, self.store.data(), &size, progress);
      });
  access_.Callback = Efi([](HiiConfigAccessProtocol*, BrowserAction action, uint16_t questionId, uint8_t,
                            IfrTypeValue* value, BrowserActionRequest* request) -> Status {
    KindsDriver& self = *current_;
    // Stays 0 when the browser passes no value. For narrower types the upper bytes are whatever
    // the union holds.
    uint64_t number = 0;
    if (value != nullptr) std::memcpy(&number, value, sizeof(number));
    self.calls.push_back({action, questionId, number});
    // The list form is written when its goto is chosen, before the browser opens it.
    if (questionId == kOpenList && action == BrowserAction::Changing) {
      if (const Status status = self.FillList(); Failed(status)) return status;
    }
    // Runs last, so it sees the list already filled and can overrule the answer; it is skipped
    // when filling fails. The Call it gets is a reference into calls and should not be kept.
    if (self.onCallback) return self.onCallback(self.calls.back(), value, request);
    return EFI_SUCCESS;
  });
  // Built first because it is used twice: on the handle, and in hexadecimal as the PATH of the
  // configuration below.
  path_ = DevicePath().Append(VendorHardwareNode{kDeviceGuid});
  InstallInterface(handle_, DevicePathProtocol::kGuid, path_.get());
  InstallProtocol(handle_, access_);
  // The ACTION's configuration sets one byte of the driver's own store.
  const String configuration = u"GUID=" + BytesToHexConfig(BytesOf(kStoreGuid)) + u"&NAME=" +
                               StringToHexConfig(u"KindsStore") + u"&PATH=" + BytesToHexConfig(path_.View()) +
                               u"&OFFSET=0014&WIDTH=0001&VALUE=01";
  // The list starts empty whatever entries will be. OFFSET=0014 is hexadecimal for 20, which is
  // kAppliedOffset, so the two must change together. If registration fails, hii_ is null.
  const ByteVector forms = FormsPackage(0, browserGotos_), strings = Strings(configuration);
  hii_ = AddHiiPackageList(MakeHiiPackageList(kListGuid, {forms, strings}), handle_).ValueOr(nullptr);
}

KindsDriver::~KindsDriver() { current_ = nullptr; }

// The handle is cleared as it is passed on, so Forms() gives null afterwards even if the database
// refuses. Without a database the function returns earlier and keeps it.
Status KindsDriver::RemoveForms() {
  auto* database = TRY(RequireProtocol<HiiDatabaseProtocol>());
  return database->RemovePackageList(database, std::exchange(hii_, nullptr));
}

// The list holds a forms package and no strings: an update replaces only the package types it
// contains, so the texts stay registered. Entries are capped, so 5 shows 3.
Status KindsDriver::FillList() {
  auto* database = TRY(RequireProtocol<HiiDatabaseProtocol>());
  const ByteVector list = MakeHiiPackageList(kListGuid, {FormsPackage(std::min(entries, kMostEntries), browserGotos_)});
  return database->UpdatePackageList(database, hii_, reinterpret_cast<const HiiPackageListHeader*>(list.data()));
}

}  // namespace foyer::test
