/*
 * Builds a forms and a string package by hand, registers them with a config access protocol on one
 * handle, and answers that protocol's calls from plain fields a test can read and set. The three
 * protocol functions capture nothing and find their object through current_, so one driver at a
 * time can answer. Requests that name an offset go to the buffer store through the routing
 * protocol's block conversions, while the Count item is handled as text.
 */
#include "tests/support/values_driver.h"

#include "platform/base/hex.h"
#include "platform/services/hii_packages.h"
#include "platform/services/ifr_builder.h"
#include "platform/services/protocol.h"

namespace foyer::test {
namespace {

constexpr Guid kDeviceGuid = "0E6C2A57-93B1-4F08-A4D2-6B7C8D9E0F44"_guid;
constexpr Guid kListGuid = "0E6C2A57-93B1-4F08-A4D2-6B7C8D9E0F55"_guid;

// The ids follow from the block order: the title gets 1, the skip block passes over 20 - 2 = 18
// ids (2 to 19), so "Count" becomes 20 (kCountName) and "-" becomes 21 (kApplyConfiguration). A
// string added before them must shrink the skip.
ByteVector Strings() {
  constexpr uint8_t kUcs2Block = 0x14, kSkip2Block = 0x21, kEndBlock = 0x00;
  ByteWriter body;
  // The 52 bytes count the 4-byte package header too, which is not written to the body here; the
  // last 6 are "en-US" with its terminator.
  const uint32_t headerSize = 4 + 4 + 4 + 32 + 2 + 6;
  body.Write(headerSize).Write(headerSize).Zeros(32).Write(StringId{1}).WriteAsciiString("en-US");
  body.Write(kUcs2Block).WriteUcs2String(u"Values test driver");
  body.Write(kSkip2Block).Write(static_cast<uint16_t>(ValuesDriver::kCountName - 2));
  body.Write(kUcs2Block).WriteUcs2String(u"Count");
  body.Write(kUcs2Block).WriteUcs2String(u"-");
  body.Write(kEndBlock);
  return MakeHiiPackage(HiiPackageType::Strings, body.View());
}

ByteVector FormsPackage(bool extraQuestion, bool guardedQuestion, const ValuesDriver::FormExtra& more) {
  IfrBuilder ifr;
  ifr.FormSet(ValuesDriver::kFormSet, 1, 1, {PlatformSetupClassGuid}, [&] {
    ifr.VarStore(1, ValuesDriver::kStoreGuid, "TestStore", ValuesDriver::kStoreSize);
    ifr.VarStoreNameValue(2, ValuesDriver::kNameValueGuid);
    ifr.Form(1, 1, [&] {
      ifr.Numeric(1, 1,
                  {.questionId = ValuesDriver::kNumber, .varStore = 1, .offset = 0, .flags = question_flag::kCallback},
                  numeric_flag::kSize2, 0, 1000, 1, [&] { ifr.RefreshId(ValuesDriver::kRefreshGroup); });
      // In a name/value store the offset field carries the string id of the item's name, here 20
      // for "Count", and no byte position.
      ifr.Numeric(1, 1,
                  {.questionId = ValuesDriver::kCount,
                   .varStore = 2,
                   .offset = ValuesDriver::kCountName,
                   .flags = question_flag::kCallback},
                  numeric_flag::kSize2, 0, 1000, 1);
      ifr.Action(1, 1, {.questionId = ValuesDriver::kApply}, ValuesDriver::kApplyConfiguration);
      if (guardedQuestion) {
        ifr.DisableIf(
            [&] { ifr.Operator(IfrOp::False); },
            [&] {
              ifr.Numeric(
                  1, 1,
                  {.questionId = ValuesDriver::kGuarded, .varStore = 1, .offset = 6, .flags = question_flag::kCallback},
                  numeric_flag::kSize2, 0, 1000, 1);
            });
      }
      if (more) more(ifr);
      if (extraQuestion) {
        ifr.Numeric(1, 1, {.questionId = ValuesDriver::kExtra, .varStore = 1, .offset = 4}, numeric_flag::kSize2, 0,
                    1000, 1);
      }
    });
  });
  return ifr.FormsPackage();
}

// Gives the text behind the first key. A missing key and a key at the very end both give an empty
// view.
StringView After(StringView text, StringView key) {
  const size_t at = text.find(key);
  return at == StringView::npos ? StringView() : text.substr(at + key.size());
}

}  // namespace

ValuesDriver* ValuesDriver::current_ = nullptr;

ValuesDriver::ValuesDriver(bool guardedQuestion, FormExtra more) : guarded_(guardedQuestion), more_(std::move(more)) {
  current_ = this;
  access_.ExtractConfig = Efi([](HiiConfigAccessProtocol*, const char16_t* request, const char16_t** progress,
                                 char16_t** results) -> Status {
    ValuesDriver& self = *current_;
    if (self.onExtract) self.onExtract();
    *progress = request;
    const StringView text = ViewOf(request);
    auto* routing = LocateProtocol<HiiConfigRoutingProtocol>();
    // A null request asks for the whole configuration, so the header and a block from offset 0
    // over the full store are put together here before the conversion.
    if (request == nullptr && !self.ownStoreName.empty()) {
      const String whole = u"GUID=" + BytesToHexConfig(BytesOf(kStoreGuid)) + u"&NAME=" +
                           StringToHexConfig(self.ownStoreName) + u"&PATH=" + BytesToHexConfig(self.path_.View()) +
                           u"&OFFSET=0&WIDTH=" + BytesToHexText(BytesOf(static_cast<uint16_t>(self.store.size())));
      return routing->BlockToConfig(routing, whole.c_str(), self.store.data(), self.store.size(), results, progress);
    }
    if (text.find(u"&OFFSET=") != StringView::npos) {
      if (!self.TakesStoreName(text)) return EFI_NOT_FOUND;
      return routing->BlockToConfig(routing, request, self.store.data(), self.store.size(), results, progress);
    }
    if (text.ends_with(u"&Count")) {
      *results = AllocPoolString(String(text) + u"=" + BytesToHexText(BytesOf(self.count)));
      return EFI_SUCCESS;
    }
    return EFI_NOT_FOUND;
  });
  access_.RouteConfig =
      Efi([](HiiConfigAccessProtocol*, const char16_t* configuration, const char16_t** progress) -> Status {
        ValuesDriver& self = *current_;
        *progress = configuration;
        const StringView text = ViewOf(configuration);
        // Recorded before it is examined, so configurations that are then refused are listed as
        // well.
        self.routed.emplace_back(text);
        // The value is taken up to the end of the text, so Count has to be the last item.
        if (const StringView value = After(text, u"&Count="); !value.empty()) {
          self.count = static_cast<uint16_t>(LoadLittleEndian(HexTextToBytesLE(value)));
          return EFI_SUCCESS;
        }
        if (!self.TakesStoreName(text)) return EFI_NOT_FOUND;
        auto* routing = LocateProtocol<HiiConfigRoutingProtocol>();
        size_t size = self.store.size();
        return routing->ConfigToBlock(routing, configuration, self.store.data(), &size, progress);
      });
  access_.Callback = Efi([](HiiConfigAccessProtocol*, BrowserAction action, uint16_t questionId, uint8_t type,
                            IfrTypeValue* value, BrowserActionRequest* request) -> Status {
    ValuesDriver& self = *current_;
    uint64_t number = 0;
    // Eight bytes are copied whatever the type; without a value the recorded number stays 0.
    if (value != nullptr) std::memcpy(&number, value, sizeof(number));
    self.calls.push_back({action, questionId, type, number});
    if (self.onCallback) return self.onCallback(self.calls.back(), value, request);
    return EFI_SUCCESS;
  });
  path_ = DevicePath().Append(VendorHardwareNode{kDeviceGuid});
  InstallInterface(handle_, DevicePathProtocol::kGuid, path_.get());
  InstallProtocol(handle_, access_);
  const ByteVector forms = FormsPackage(false, guarded_, more_), strings = Strings();
  hii_ = AddHiiPackageList(MakeHiiPackageList(kListGuid, {forms, strings}), handle_).ValueOr(nullptr);
}

ValuesDriver::~ValuesDriver() { current_ = nullptr; }

// The closing "&" in the search keeps a longer name that merely begins with this one from
// matching.
bool ValuesDriver::TakesStoreName(StringView text) const {
  return ownStoreName.empty() || text.find(u"&NAME=" + StringToHexConfig(ownStoreName) + u"&") != StringView::npos;
}

// The new list holds a forms package alone. An update replaces the package types it contains, so
// the strings registered by the constructor stay in use.
Status ValuesDriver::RebuildForms(bool extraQuestion) {
  auto* database = TRY(RequireProtocol<HiiDatabaseProtocol>());
  const ByteVector list = MakeHiiPackageList(kListGuid, {FormsPackage(extraQuestion, guarded_, more_)});
  return database->UpdatePackageList(database, hii_, reinterpret_cast<const HiiPackageListHeader*>(list.data()));
}

}  // namespace foyer::test
