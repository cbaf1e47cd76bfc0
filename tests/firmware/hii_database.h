#pragma once

#include <list>
#include <map>
#include <set>

#include "platform/base/byte_writer.h"
#include "platform/base/result.h"
#include "platform/uefi/hii.h"

namespace foyer::test {

// The HII database with its string, font and configuration-routing protocols.
class HiiDatabase {
 public:
  struct StringPackage {
    std::string language;
    std::map<StringId, String> texts;
  };
  struct PackageList {
    HiiHandle handle;
    Guid guid;
    Handle driver;
    std::vector<ByteVector> packages;  // as they were given: an export does not show later changes to strings
    std::vector<StringPackage> strings;
    StringId lastStringId = 0;
  };

  void PowerOn();

  const std::list<PackageList>& Lists() const { return lists_; }

  // The ids in use across all lists, to see whether strings are leaked.
  size_t StringCount() const;

  // Characters that the font lacks. Those of East Asia are wide, all others narrow.
  std::set<char16_t> missingGlyphs;

  // SetString fails for these languages.
  std::set<std::string> readOnlyLanguages;

  // Each text that StringToImage drew.
  std::vector<String> drawnTexts;

 private:
  struct Listener {
    HiiPackageType type;
    HiiPackageNotify notify;
    HiiNotifyType event;
  };

  void InstallDatabase();
  void InstallStrings();
  void InstallFont();
  void InstallRouting();

  PackageList* Find(HiiHandle handle);
  Status New(const HiiPackageListHeader* header, Handle driver, HiiHandle* handle);
  Status Update(HiiHandle handle, const HiiPackageListHeader* header);
  Status Remove(HiiHandle handle);
  Status Export(HiiHandle handle, size_t* size, void* buffer);
  void AddPackages(PackageList& list, const HiiPackageListHeader* header, HiiNotifyType event);
  void RemovePackages(PackageList& list, HiiPackageType type);
  void Notify(const PackageList& list, ByteSpan package, HiiNotifyType event) const;
  static void ReadStringPackage(PackageList& list, ByteSpan package);

  std::list<PackageList> lists_;
  std::list<Listener> listeners_;
  uintptr_t created_ = 0;
  HiiDatabaseProtocol database_{};
  HiiStringProtocol strings_{};
  HiiFontProtocol font_{};
  HiiConfigRoutingProtocol routing_{};
};

}  // namespace foyer::test
