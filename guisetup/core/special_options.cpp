#include "guisetup/core/special_options.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "engine/expressions/conditions.h"
#include "engine/forms/ifr_walk.h"
#include "engine/strings/strings.h"
#include "engine/values/variable_cache.h"
#include "postboot/boot/boot_options.h"
#include "postboot/boot/legacy_groups.h"
#include "strings/foyer.h"
#include "strings/foyer/engine.h"
#include "strings/foyer/setup.h"

namespace foyer::gui {
namespace {

constexpr size_t kPromptField = offsetof(IfrQuestionOp, question.prompt);
constexpr size_t kStorageOffsetField = offsetof(IfrQuestionOp, question.varStoreInfo);
constexpr size_t kOptionTextField = offsetof(IfrOneOfOptionOp, option);
constexpr size_t kOptionFlagsField = offsetof(IfrOneOfOptionOp, flags);
constexpr size_t kOptionValueField = sizeof(IfrOneOfOptionOp);
constexpr uint8_t kOptionFlags = 0x01, kDefaultOptionFlags = 0x11;
constexpr uint8_t kOptionType16 = 1;
constexpr size_t kCacheStep = 50;
constexpr uint8_t kEndOpcode[] = {static_cast<uint8_t>(IfrOp::End), 2};

// The option-text cache: one per HII handle that asked, growing by fifty slots.
struct TextCache {
  HiiHandle handle = nullptr;
  std::vector<StringId> ids;
};
std::vector<TextCache> textCaches;

// The boot and driver names: one id per option position, and the handle they were made under. A name cache
// is emptied when its handle changes, so that ids made under another package are never rewritten.
// The option names of an order question, kept from one entry of setup to the next: a string made stays in its
// package for the rest of the boot.
struct NameCache {
  HiiHandle handle = nullptr;
  std::vector<StringId> ids;
  std::vector<String> texts;  // what each id was last given
};
NameCache bootNames, driverNames;

// The question's own first option, the template of every option built.
std::vector<uint8_t> TemplateOption(const ControlRecord& control) {
  const ByteSpan package = PackageHolding(control.Opcode());
  const ByteSpan opcode = OpcodeOf(control);
  if (package.empty() || opcode.empty()) return {};
  IfrWalker walker(package, static_cast<size_t>(opcode.data() - package.data()));
  walker.Next();
  for (ByteSpan next = walker.Next(); !next.empty(); next = walker.Next()) {
    if (OpOf(next) == IfrOp::OneOfOption) return {next.begin(), next.end()};
    if (OpOf(next) == IfrOp::End && walker.Depth() == 0) break;
  }
  return {};
}

struct BuiltOption {
  StringId text;
  uint16_t value;
  bool isDefault;
};

// Writes the options after the question's opcode in a new private copy; the copy's old bytes go with the parse.
bool WriteOptions(ControlRecord& control, const std::vector<BuiltOption>& options) {
  std::vector<uint8_t> option = TemplateOption(control);
  if (option.size() < kOptionValueField + sizeof(uint16_t)) {
    // A copy made for one entry holds the question without its options: the template is the 16-bit option that
    // every such question starts with.
    option = {
        static_cast<uint8_t>(IfrOp::OneOfOption), kOptionValueField + sizeof(uint16_t), 0, 0, 0, kOptionType16, 0, 0};
  }
  uint8_t* opcode = GrowControlIfrCopy(options.size() + 1, control);
  if (opcode == nullptr) return false;
  uint8_t* at = opcode + ReadAt<IfrOpHeader>(ByteSpan(opcode, sizeof(IfrOpHeader)), 0).ValueOr(IfrOpHeader{}).Length();
  const MutableByteSpan fields(option);
  for (const BuiltOption& entry : options) {
    WriteAt(fields, kOptionTextField, entry.text);
    WriteAt(fields, kOptionFlagsField, entry.isDefault ? kDefaultOptionFlags : kOptionFlags);
    std::memset(option.data() + kOptionValueField, 0, option.size() - kOptionValueField);
    WriteAt(fields, kOptionValueField, entry.value);
    std::memcpy(at, option.data(), option.size());
    at += option.size();
  }
  std::memcpy(at, kEndOpcode, sizeof(kEndOpcode));
  return true;
}

StringId NameStringId(NameCache& cache, const BootOptionList& list, HiiHandle handle, size_t index,
                      HiiHandle orderHandle) {
  if (index >= list.Count()) return kInvalidStringId;
  const BootOptionRecord& record = list.records[index];
  // A legacy option is named after the device its group boots first.
  const String name = &list == &BootOptions && record.IsLegacy()
                          ? GetLegacyGroupEntryName(record).ValueOr(record.description)
                          : record.description;
  if (handle != orderHandle) return SharedStringId(handle, name);
  if (cache.handle != handle) {
    cache.ids.clear();
    cache.texts.clear();
    cache.handle = handle;
  }
  if (cache.ids.size() < list.Count()) {
    cache.ids.resize(list.Count(), kInvalidStringId);
    cache.texts.resize(list.Count());
  }
  StringId& slot = cache.ids[index];
  String& written = cache.texts[index];
  // A name that changed, as after a discard or a new order, is written over its id. That is done only while the id
  // holds the name last written to it: its handle may have come back for another package list.
  if (slot != kInvalidStringId && GetHiiString(handle, slot).ValueOr({}) == written) {
    if (written != name) {
      const StringId kept = SetStringAllLanguages(handle, slot, name);
      if (kept != kInvalidStringId) slot = kept;
      written = name;
    }
    return slot;
  }
  slot = NewStringAllLanguages(handle, name);
  written = name;
  return slot;
}

void BuildOrderOptions(ControlRecord& control, size_t defaultIndex, const BootOptionList& list, NameCache& cache,
                       uint16_t disabledMarker, StringId (*nameOf)(HiiHandle, size_t)) {
  const auto handle = reinterpret_cast<HiiHandle>(control.handle);
  // The record's handle becomes the order's handle, under which the names are kept.
  if (cache.handle != handle) {
    cache.ids.clear();
    cache.handle = handle;
  }
  std::vector<BuiltOption> options;
  for (size_t i = 0; i < list.Count(); ++i) {
    if (list.records[i].IsHidden()) continue;
    options.push_back({nameOf(handle, i), list.records[i].number, i == defaultIndex});
  }
  options.push_back({GetCachedOptionStringId(handle, OwnText(str::kDisabled)), disabledMarker, false});
  WriteOptions(control, options);
}

}  // namespace

StringId CopyStringEveryLanguage(HiiHandle from, StringId id, HiiHandle to) {
  if (id == 0 || id == kInvalidStringId || LanguageList.empty()) return id;
  struct Copied {
    HiiHandle from, to;
    StringId id, copy;
    String first;  // what the copy held in the first language when it was written
  };
  static std::vector<Copied> copies;
  auto known = std::find_if(copies.begin(), copies.end(),
                            [&](const Copied& each) { return each.from == from && each.to == to && each.id == id; });
  if (known == copies.end()) known = copies.insert(copies.end(), {from, to, id, kInvalidStringId, {}});
  // A handle may come back for another package list: the copy is rewritten only while it still holds our text.
  const std::string& first = LanguageList.front().code;
  if (known->copy != kInvalidStringId && GetHiiString(to, known->copy, first).ValueOr({}) != known->first) {
    known->copy = kInvalidStringId;
  }
  for (const LanguageRecord& language : LanguageList) {
    const String text = GetHiiString(from, id, language.code).ValueOr({});
    const StringId made =
        SetStringForLanguage(to, known->copy == kInvalidStringId ? 0 : known->copy, language.code, text);
    if (known->copy == kInvalidStringId && made != kInvalidStringId) known->copy = made;
    if (&language == &LanguageList.front()) known->first = text;
  }
  return known->copy;
}

StringId LegacyGroupPrompt(const BootOptionRecord& option) {
  switch (BbsDeviceType(option)) {
    case bbs_device::kFloppy: return str::kFloppyBbsPriorities;
    case bbs_device::kHardDisk:
      // A USB drive that the legacy BIOS boots as a hard disk is named so by its option.
      return option.description == u"USB" ? str::kUsbBbsPriorities : str::kHardDriveBbsPriorities;
    case bbs_device::kCdRom: return str::kCdDvdBbsPriorities;
    case bbs_device::kPcmcia: return str::kPcmciaBbsPriorities;
    case bbs_device::kUsb: return str::kUsbBbsPriorities;
    case bbs_device::kNetwork: return str::kNetworkBbsPriorities;
    case bbs_device::kBev: return str::kBevBbsPriorities;
    default: return str::kUnknownBbsPriorities;
  }
}

const uint8_t* GetSpecialConditionOp(const ControlRecord& control, uint32_t& variable) {
  variable = GetConditionQuestionVariable(control);
  const SpecialCompare compare = FindConditionCompareOp(control, variable);
  return compare.special != nullptr ? compare.opcode : nullptr;
}

void BuildLanguageOptions(ControlRecord& control) {
  std::vector<BuiltOption> options;
  for (size_t i = 0; i < LanguageList.size(); ++i) {
    LanguageRecord& language = LanguageList[i];
    // The list's builder made the token with the name in every language; a list without one gets it here, once.
    if (language.nameToken == 0 || language.nameToken == kInvalidStringId) {
      const StringId id = SetStringAllLanguages(EngineHiiHandle, language.nameToken, language.displayName);
      if (id != kInvalidStringId) language.nameToken = id;
    }
    options.push_back({language.nameToken, static_cast<uint16_t>(i), false});
  }
  const auto owner = reinterpret_cast<HiiHandle>(control.handle);
  if (owner == EngineHiiHandle || !WriteOptions(control, options)) return;
  // The question moves to our own package, where the language names are; its prompt and help go along in every
  // language, so that they follow a change of language like the rest of the page.
  const StringId promptId = CopyStringEveryLanguage(owner, control.prompt, EngineHiiHandle);
  const StringId helpId = CopyStringEveryLanguage(owner, control.help, EngineHiiHandle);
  WriteFieldOf(OpcodeOf(control), kPromptField, promptId);
  control.prompt = promptId;
  control.help = helpId;
  control.handle = reinterpret_cast<uint64_t>(EngineHiiHandle);
}

void BuildBootOrderOptions(ControlRecord& control, size_t defaultIndex) {
  BuildOrderOptions(control, defaultIndex, BootOptions, bootNames, BootOrderDisabledMarker, GetBootOptionNameStringId);
}

void BuildDriverOrderOptions(ControlRecord& control, size_t defaultIndex) {
  BuildOrderOptions(control, defaultIndex, DriverOptions, driverNames, DriverOrderDisabledMarker,
                    GetDriverOptionNameStringId);
}

void BuildDeleteOptions(ControlRecord& control, StringId none, const BootOptionList& list) {
  const auto handle = reinterpret_cast<HiiHandle>(control.handle);
  // The first entry deletes nothing, so that the row rests on it; the others carry the option numbers.
  std::vector<BuiltOption> options{{none, 0, true}};
  for (const BootOptionRecord& record : list.records) {
    if (record.IsHidden() || record.IsLegacy()) continue;
    options.push_back({GetCachedOptionStringId(handle, record.description), record.number, false});
  }
  WriteOptions(control, options);
}

StringId TemplateOptionText(const ControlRecord& control) {
  const std::vector<uint8_t> option = TemplateOption(control);
  return ReadAt<StringId>(option, kOptionTextField).ValueOr(kInvalidStringId);
}

void BuildLegacyGroupOptions(ControlRecord& control, size_t defaultIndex) {
  const BootOptionRecord* group = SelectedLegacyOption();
  if (group == nullptr) return;
  const auto handle = reinterpret_cast<HiiHandle>(control.handle);
  std::vector<BuiltOption> options;
  for (size_t i = 0; i < group->members.size(); ++i) {
    const LegacyGroupMember& member = group->members[i];
    options.push_back({GetCachedOptionStringId(handle, member.name), member.bbsIndex, i == defaultIndex});
  }
  options.push_back({GetCachedOptionStringId(handle, OwnText(str::kDisabled)), BootOrderDisabledMarker, false});
  if (!WriteOptions(control, options)) return;
  if (OpOf(OpcodeOf(control)) != IfrOp::OneOf) return;
  // The question's element is counted from the group's entries, after its type and length.
  const ByteSpan opcode = OpcodeOf(control);
  const uint16_t offset = ReadAt<uint16_t>(opcode, kStorageOffsetField).ValueOr(0);
  WriteFieldOf(opcode, kStorageOffsetField,
               static_cast<uint16_t>(offset + group->groupOffset + LegacyDevOrderEntry::kHeaderSize));
}

StringId GetBootOptionNameStringId(HiiHandle handle, size_t index) {
  return NameStringId(bootNames, BootOptions, handle, index, bootNames.handle != nullptr ? bootNames.handle : handle);
}

StringId GetDriverOptionNameStringId(HiiHandle handle, size_t index) {
  return NameStringId(driverNames, DriverOptions, handle, index,
                      driverNames.handle != nullptr ? driverNames.handle : handle);
}

StringId GetCachedOptionStringId(HiiHandle handle, StringView text) {
  TextCache* cache = nullptr;
  for (TextCache& each : textCaches) {
    if (each.handle == handle) cache = &each;
  }
  if (cache == nullptr) {
    textCaches.push_back({handle, {}});
    cache = &textCaches.back();
    cache->ids.reserve(kCacheStep);
  }
  for (const StringId id : cache->ids) {
    if (GetHiiString(handle, id).ValueOr({}) == text) return id;
  }
  if (cache->ids.size() == cache->ids.capacity()) cache->ids.reserve(cache->ids.size() + kCacheStep);
  const StringId id = SharedStringId(handle, text);
  if (id == kInvalidStringId) return id;
  cache->ids.push_back(id);
  return id;
}

void ResetOptionCaches() {
  // The option names stay: each is checked against what it was given before it is used again.
  textCaches.clear();
}

}  // namespace foyer::gui
