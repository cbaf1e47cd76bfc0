/*
 * Publishes one form of fifty Off/On choices backed by an EFI variable. The constructor writes the
 * variable, puts a device path on a new handle and registers the packages there; after that the
 * driver takes no part, since it installs no config access protocol and the questions name the
 * variable itself.
 */
#include "tests/support/rows_driver.h"

#include "platform/base/byte_writer.h"
#include "platform/base/format.h"
#include "platform/services/hii_packages.h"
#include "platform/services/ifr_builder.h"
#include "platform/services/protocol.h"
#include "platform/services/variable.h"

namespace foyer::test {
namespace {

constexpr Guid kDeviceGuid = "3C1D7E2A-5B60-4F84-9A1E-7D2C3B4A5F63"_guid;
constexpr Guid kListGuid = "3C1D7E2A-5B60-4F84-9A1E-7D2C3B4A5F64"_guid;
// Ids follow the order in which Strings() writes its texts, so the prompts run from 4 to 53.
constexpr StringId kTitle = 1, kOff = 2, kOn = 3, kFirstPrompt = 4;

ByteVector Strings() {
  constexpr uint8_t kUcs2Block = 0x14, kEndBlock = 0x00;
  ByteWriter body;
  // 52 bytes, including the 4-byte package header that the body does not write.
  const uint32_t headerSize = 4 + 4 + 4 + 32 + 2 + 6;
  body.Write(headerSize).Write(headerSize).Zeros(32).Write(StringId{1}).WriteAsciiString("en-US");
  body.Write(kUcs2Block).WriteUcs2String(u"Fifty settings");
  body.Write(kUcs2Block).WriteUcs2String(u"Off");
  body.Write(kUcs2Block).WriteUcs2String(u"On");
  for (uint16_t row = 1; row <= RowsDriver::kRows; ++row) {
    body.Write(kUcs2Block).WriteUcs2String(Format(u"Setting %d", row));
  }
  body.Write(kEndBlock);
  return MakeHiiPackage(HiiPackageType::Strings, body.View());
}

ByteVector FormsPackage() {
  IfrBuilder ifr;
  ifr.FormSet(RowsDriver::kFormSet, kTitle, kTitle, {PlatformSetupClassGuid}, [&] {
    ifr.VarStoreEfi(1, RowsDriver::kStoreGuid, kPersistentRuntime, RowsDriver::kRows, "FiftySettings");
    ifr.Form(1, kTitle, [&] {
      for (uint16_t row = 0; row < RowsDriver::kRows; ++row) {
        const auto prompt = static_cast<StringId>(kFirstPrompt + row);
        // Row 49 becomes question 0x131 at byte 49, the last of the variable.
        ifr.OneOf(prompt, prompt, {.questionId = static_cast<uint16_t>(0x100 + row), .varStore = 1, .offset = row},
                  numeric_flag::kSize1, [&] {
                    ifr.Option(kOff, 0);
                    ifr.Option(kOn, 1);
                  });
      }
    });
  });
  return ifr.FormsPackage();
}

}  // namespace

RowsDriver::RowsDriver() {
  // Fifty zero bytes, so each choice starts at Off; the size must equal the one the variable store
  // declares.
  WriteVariable({u"FiftySettings", kStoreGuid}, kPersistentRuntime, ByteVector(kRows));
  path_ = DevicePath().Append(VendorHardwareNode{kDeviceGuid});
  InstallInterface(handle_, DevicePathProtocol::kGuid, path_.get());
  const ByteVector forms = FormsPackage(), strings = Strings();
  hii_ = AddHiiPackageList(MakeHiiPackageList(kListGuid, {forms, strings}), handle_).ValueOr(nullptr);
}

}  // namespace foyer::test
