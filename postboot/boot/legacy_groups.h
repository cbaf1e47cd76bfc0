#pragma once

// Legacy boot options stand for groups of devices of the compatibility support module's BBS table. The
// "LegacyDevOrder" variable lists, per device type, the BBS indices in the user's order, disabled ones marked; this
// keeps it in step with "BootOrder", turns it into BBS priorities before a legacy boot, and edits it for setup.

#include <optional>

#include "platform/base/byte_writer.h"
#include "platform/base/guid.h"
#include "platform/protocols/legacy_bios.h"
#include "platform/services/variable.h"

namespace foyer {

struct BootOptionRecord;

inline constexpr VariableName kLegacyDevOrderName{u"LegacyDevOrder", "A56074DB-65FE-45F7-BD21-2D2BDD8E9652"_guid};
inline constexpr VariableName kDisabledDevsVariable{u"DisabledDevs", "B4909CF3-7B93-4751-9BD8-5BA8220B9BB2"_guid};

// A group entry with this high byte is a disabled device.
inline constexpr uint16_t kLegacyEntryDisabled = 0xFF00;
inline constexpr uint32_t kUsedGroupType = 0xFF;

// One group of "LegacyDevOrder": a u32 device type, a u16 length that counts itself and the entries, the entries.
struct LegacyDevOrderEntry {
  static constexpr size_t kHeaderSize = 6;
  uint32_t type = 0;
  size_t offset = 0;  // of the group in the buffer
  uint16_t length = 0;

  size_t EntryCount() const { return (length - 2) / 2; }
  size_t EntryOffset(size_t index) const { return offset + kHeaderSize + 2 * index; }
  size_t End() const { return offset + 4 + length; }
};

// The group at the offset, when its length counts at least itself and the group lies wholly in the buffer.
std::optional<LegacyDevOrderEntry> LegacyGroupAt(ByteSpan order, size_t offset);
uint16_t LegacyGroupEntry(ByteSpan order, const LegacyDevOrderEntry& group, size_t index);

// The Legacy BIOS's BBS table and its IDE channel records.
struct BbsTable {
  std::span<BbsTableEntry> entries;
  ByteSpan hddInfo;

  BbsTableEntry* At(uint16_t index) const { return index < entries.size() ? &entries[index] : nullptr; }
};
Result<BbsTable> GetBbsTable();

// Locates the protocol once, and remembers it; a failed look-up gives its own status.
Status LocateLegacyBios(LegacyBiosProtocol*& bios);

// Attaches a group to every legacy option of "BootOrder" and drops those without one; writes "LegacyDevOrder",
// "BootOrder", "LegacyDev" and "LegacyGroup". Nothing is written without a Legacy BIOS or on a damaged group.
Status BuildLegacyBootGroups();
// The same for the legacy options of "PlatformRecoveryOrder", against the order just written.
void BuildLegacyRecoveryGroups();

bool IsLegacyDeviceDisabled(const BbsTableEntry& entry);

// Before a legacy boot of the record: the preferred options first, then the options that "BootOrder" lists
// before them.
Status SetBbsPrioritiesForBoot(const BootOptionRecord& record, std::span<const uint16_t> preferred);
// One member of a group first, and unless `renumber` is off the rest numbered from 1.
Status PrioritizeBbsEntry(const BootOptionRecord& record, size_t member, bool renumber = true);

// The device type (bbs_device) of a legacy option's BBS path; 0 for another option.
uint16_t BbsDeviceType(const BootOptionRecord& record);
// The n-th legacy option that is not hidden, as setup counts its legacy groups; null past the last.
const BootOptionRecord* NthLegacyOption(uint16_t n);

// Setup's legacy-order question edits the group of the selected option.
void SelectLegacyGroupOption(uint16_t n);
const BootOptionRecord* SelectedLegacyOption();
// The edit of one position of the cached order, as a write of the whole buffer. Nothing changes for an edit
// outside the selected group or a position past its entries.
Status SetLegacyOrderEntry(uint16_t entry, uint32_t& offset, uint32_t& size, ByteVector& buffer);
// The entry next to the one at the offset of the cached order; EFI_NOT_FOUND when there is none to move to.
Status GetAdjacentLegacyOrderEntry(uint32_t offset, bool up, uint16_t& entry);

// The defaults' order matched group by group to the stored one; none without a Legacy BIOS, a stored order of
// another size or a damaged default group. When the matches do not fill it, a copy of the stored order.
std::optional<ByteVector> BuildDefaultLegacyDevOrder(ByteSpan defaults);
// Setup's save of the cached order (variable 8): "LegacyDevOrder" in "BootOrder" order, with each member that a
// group no longer lists at a disabled position, and those members' devices in "DisabledDevs". The cached order gets
// the groups in the new order, and the options their new group offsets. Nothing is written without a Legacy BIOS.
bool SaveBootOrderVariables(MutableByteSpan cached);
// Rebuilds the order from an image in the order of "BootOrder", moving each legacy option's group offset.
Status ReorderLegacyDevOrder(ByteVector& order, ByteSpan image);
bool IsUsbDeviceHandle(Handle handle);
// The name of the device that a legacy option's group boots first.
Result<String> GetLegacyGroupEntryName(const BootOptionRecord& record);

}  // namespace foyer
