#include "platform/services/browser_data.h"

#include "platform/services/protocol.h"
#include "platform/uefi/hii.h"

namespace foyer {
namespace {

// The block helpers want a header but do not look at it.
constexpr StringView kAnyHeader = u"GUID=00000000000000000000000000000000&NAME=0000&PATH=00&";

Result<String> RetrieveConfiguration(FormBrowser2Protocol& browser, const VariableName& store) {
  const Bytes text = TRY(ReadSized([&](size_t* size, void* buffer) {
    return browser.BrowserCallback(&browser, size, static_cast<char16_t*>(buffer), true, &store.guid, store.name);
  }));
  return String(kAnyHeader) + Ucs2FromBytes(text);
}

}  // namespace

Result<size_t> BrowserDataRead(const VariableName& store, MutableByteSpan block) {
  auto* browser = TRY(RequireProtocol<FormBrowser2Protocol>());
  auto* routing = TRY(RequireProtocol<HiiConfigRoutingProtocol>());
  const String configuration = TRY(RetrieveConfiguration(*browser, store));
  size_t size = block.size();
  const char16_t* progress = nullptr;
  TRY(routing->ConfigToBlock(routing, configuration.c_str(), block.data(), &size, &progress));
  return size;
}

Status BrowserDataWrite(const VariableName& store, ByteSpan block) {
  auto* browser = TRY(RequireProtocol<FormBrowser2Protocol>());
  auto* routing = TRY(RequireProtocol<HiiConfigRoutingProtocol>());
  const String current = TRY(RetrieveConfiguration(*browser, store));
  char16_t* configuration = nullptr;
  const char16_t* progress = nullptr;
  TRY(routing->BlockToConfig(routing, RemoveConfigValueFields(current).c_str(), block.data(), block.size(),
                             &configuration, &progress));
  const PoolPtr<char16_t> owner(configuration);
  size_t size = (StringView(configuration).size() + 1) * sizeof(char16_t);
  return browser->BrowserCallback(browser, &size, configuration, false, &store.guid, store.name);
}

String RemoveConfigValueFields(StringView configuration) {
  String request;
  while (!configuration.empty()) {
    const StringView field = configuration.substr(0, configuration.find(u'&', 1));
    if (!field.starts_with(u"&VALUE=")) request += field;
    configuration.remove_prefix(field.size());
  }
  return request;
}

}  // namespace foyer
