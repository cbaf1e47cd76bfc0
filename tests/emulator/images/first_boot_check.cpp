// A form set over a free part of the board's "Setup" store: a number whose default only an expression gives, and a
// text whose default is "ABC". The driver reports those bytes of the store as it finds them, then tells the engine
// that the platform is ready for its first-boot defaults, and reports once that call has come back.

#include "platform/base/hex.h"
#include "platform/protocols/setup_stores.h"
#include "platform/services/device_path.h"
#include "platform/services/hii_packages.h"
#include "platform/services/ifr_builder.h"
#include "platform/services/protocol.h"
#include "platform/services/status_code.h"
#include "platform/services/variable.h"
#include "platform/uefi/hii.h"
#include "platform/uefi/image.h"

namespace foyer {
namespace {

constexpr Guid kStoresDeviceGuid = "2B7A64F1-5C0E-4D93-8E21-6A9F03D4C7B5"_guid;
constexpr Guid kFirstBootTrigger = "451EAC81-7D0D-4B4D-A3D0-1CB3FE1D6666"_guid;
constexpr Guid kFormSetGuid = "3D0C7A52-8E41-4F6B-9A2D-5B1E7C9F0A61"_guid;
constexpr Guid kListGuid = "3D0C7A52-8E41-4F6B-9A2D-5B1E7C9F0A62"_guid;

// Bytes of "Setup" that no question of the board's own forms uses.
constexpr uint16_t kNumberOffset = 2600, kTextOffset = 2610, kReportedBytes = 20;
constexpr uint8_t kTextCharacters = 5;  // ten bytes
constexpr StringId kTitle = 1, kDefaultText = 2;

ByteVector Strings() {
  constexpr uint8_t kUcs2Block = 0x14, kEndBlock = 0x00;
  constexpr uint32_t kHeaderSize = 4 + 4 + 4 + 32 + 2 + 6;
  ByteWriter body;
  body.Write(kHeaderSize).Write(kHeaderSize).Zeros(32).Write(StringId{1}).WriteAsciiString("en-US");
  body.Write(kUcs2Block).WriteUcs2String(u"First boot check");
  body.Write(kUcs2Block).WriteUcs2String(u"ABC");
  body.Write(kEndBlock);
  return MakeHiiPackage(HiiPackageType::Strings, body.View());
}

ByteVector Forms() {
  IfrBuilder ifr;
  ifr.FormSet(kFormSetGuid, kTitle, kTitle, {PlatformSetupClassGuid}, [&] {
    ifr.VarStore(1, kSetupStore.guid, "Setup", kSetupStore.size);
    // Another driver's top form counts as dynamic, whose expression defaults wait for setup; a sub-form does not.
    ifr.Form(1, kTitle, [&] { ifr.Goto(2, kTitle, kTitle, {.questionId = 0x50}); });
    ifr.Form(2, kTitle, [&] {
      ifr.Numeric(kTitle, kTitle, {.questionId = 0x51, .varStore = 1, .offset = kNumberOffset}, numeric_flag::kSize1, 0,
                  200, 1, [&] {
                    // Only known when it runs: either way 42.
                    ifr.DefaultExpression(kStandardDefaultId, IfrValueType::Uint8, [&] {
                      ifr.Operator(IfrOp::True);
                      ifr.Constant(IfrValueType::Uint8, 42);
                      ifr.Constant(IfrValueType::Uint8, 42);
                      ifr.Operator(IfrOp::Conditional);
                    });
                  });
      ifr.String(kTitle, kTitle, {.questionId = 0x52, .varStore = 1, .offset = kTextOffset}, 0, kTextCharacters, [&] {
        ifr.Default(kStandardDefaultId, IfrValueType::String, kDefaultText);
        ifr.Default(kManufacturingDefaultId, IfrValueType::String, kDefaultText);
      });
    });
  });
  return ifr.FormsPackage();
}

Result<Handle> StoresHandle() {
  for (const Handle handle : LocateHandles<HiiConfigAccessProtocol>()) {
    const DevicePathProtocol* path = GetHandleDevicePath(handle);
    if (path == nullptr) continue;
    const auto vendor = CloneDevicePath(path).Find<VendorHardwareNode>();
    if (vendor && vendor->vendor == kStoresDeviceGuid) return handle;
  }
  return EFI_NOT_FOUND;
}

Status Check() {
  const Bytes setup = TRY(ReadVariableAlloc({kSetupStore.name.data(), kSetupStore.guid}));
  if (setup.size() != kSetupStore.size) return EFI_BAD_BUFFER_SIZE;
  DebugPrint(u"first boot setup=%s",
             BytesToHexConfig(ByteSpan(setup.data(), setup.size()).subspan(kNumberOffset, kReportedBytes)).c_str());
  const ByteVector forms = Forms(), strings = Strings();
  TRY(AddHiiPackageList(MakeHiiPackageList(kListGuid, {forms, strings}), TRY(StoresHandle())));
  Handle trigger = nullptr;
  TRY(InstallInterface(trigger, kFirstBootTrigger, nullptr));
  DebugPrint(u"first boot trigger came back");
  return EFI_SUCCESS;
}

}  // namespace

Status ImageMain(Handle, SystemTable*) {
  if (const Status status = Check(); Failed(status)) DebugPrint(u"first boot check failed: %r", status);
  return EFI_SUCCESS;
}

}  // namespace foyer
