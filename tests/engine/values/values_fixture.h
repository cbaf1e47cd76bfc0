#pragma once

#include "board/board.h"
#include "board/setup/setup_stores.h"
#include "engine/forms/records.h"
#include "engine/forms/setup_database.h"
#include "engine/values/variable_storage.h"
#include "platform/services/hii_packages.h"
#include "platform/services/ifr_builder.h"
#include "platform/services/protocol.h"
#include "postboot/post/post_protocol.h"
#include "tests/support/firmware_test.h"

namespace foyer::test {

// A machine on which the board has started, with a variable list that the test chooses in place of the forms.
class ValuesTest : public FirmwareTest {
 protected:
  ValuesTest() { EXPECT_EQ(firmware.StartImage(board::StartBoard), EFI_SUCCESS); }

  // The board's stores as a form set would declare them: an HII package list registered with the stores' handle.
  HiiHandle RegisterBoardForms() {
    const ByteVector forms = MakeHiiPackage(HiiPackageType::Forms, {});
    return *AddHiiPackageList(MakeHiiPackageList("1F3B5C7D-2A4E-4B6C-8D0F-9E1A2B3C4D5E"_guid, {forms}),
                              board::SetupStoresHandle());
  }

  // The setup database's variables take the fixed indices, so that the variables of the form sets registered
  // after it are stored as their records say. Load it first.
  void RegisterFixedIndexStandIns() {
    LoadAssets(firmware);
    EXPECT_EQ(LoadSetupDatabase(), EFI_SUCCESS);
  }

  // The index of the variable with that name that a form set declared.
  static uint32_t IndexOf(StringView name) {
    for (uint32_t i = 0; i < VariableCount(); ++i) {
      if (FindVariableRecord(i)->HasName(name) && FindVariableRecord(i)->handle != 0) return i;
    }
    return UINT32_MAX;
  }

  static VariableRecord Record(StringView name, const Guid& guid, uint16_t size, uint32_t flags = 0,
                               uint64_t handle = 0) {
    VariableRecord record{};
    record.guid = guid;
    record.SetName(name);
    record.size = size;
    record.storageFlags = flags;
    record.handle = handle;
    return record;
  }

  static VariableRecord Store(const SetupStoreInfo& store, HiiHandle handle) {
    return Record(store.name, store.guid, store.size, 0, reinterpret_cast<uint64_t>(handle));
  }

  // Index i of the list is records[i]; missing fixed indices are filled with no-storage placeholders.
  void UseVariables(const std::vector<VariableRecord>& records) {
    ByteWriter block;
    block.Write(static_cast<uint32_t>(records.size()));
    const size_t table = sizeof(uint32_t) * (records.size() + 1);
    for (size_t i = 0; i < records.size(); ++i) block.Write(static_cast<uint32_t>(table + i * sizeof(VariableRecord)));
    for (const VariableRecord& record : records) block.Write(record);
    block_ = block.Take();
    Forms().variables = VariableList(block_);
  }

  // Message boxes as the user would see them, each answered with `answer`.
  struct ShownBox {
    String title, text;
  };
  static inline std::vector<ShownBox> shownBoxes;
  static inline uint8_t answer = 0;

  void RecordMessageBoxes() {
    shownBoxes.clear();
    answer = 0;
    post_.MessageBox = Efi([](const char16_t* title, const char16_t* text, uint8_t, uint8_t* chosen) {
      shownBoxes.push_back({title, text});
      *chosen = answer;
      return EFI_SUCCESS;
    });
    EXPECT_EQ(InstallProtocol(post_), EFI_SUCCESS);
  }

  static VariableRecord Placeholder() { return Record(u"Unused", NonStorageVariableGuid, 0, storage_flag::kNoStorage); }

 private:
  ByteVector block_;
  PostInterface post_{};
};

}  // namespace foyer::test
