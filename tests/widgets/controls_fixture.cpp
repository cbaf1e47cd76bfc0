/*
 * Implements the owner that records reported events with their value bytes, and the fixture steps
 * that bind controls to it and feed them clicks and focus. Callback casts the bound item to an
 * Owner, so Wire has to set the item and the callback as a pair.
 */
#include "tests/widgets/controls_fixture.h"

#include <cstring>

#include "widgets/core/application.h"
#include "widgets/media/ui_fonts.h"

namespace foyer::test {

// Copies at most eight bytes over a zeroed number, so on a little-endian machine the bytes 0C 00
// 00 00 read as 12, and an empty value as 0.
uint64_t Owner::Event::Number() const {
  uint64_t number = 0;
  std::memcpy(&number, value.data(), std::min(value.size(), sizeof(number)));
  return number;
}

String Owner::Event::Text() const { return Ucs2FromBytes(value); }

int64_t Owner::Callback(void* item, const ControlEvent& event, const void* value) {
  auto& self = *static_cast<Owner*>(item);
  Event recorded{event.code, value != nullptr, {}, event.OfferedKey()};
  if (value != nullptr) {
    const auto* bytes = static_cast<const uint8_t*>(value);
    if (event.code == kEventActivated && self.textValues) {
      // Counts bytes one UTF-16 unit at a time up to the terminator, which is copied too: the text
      // ab gives a length of 4 and 6 bytes.
      size_t length = 0;
      while (bytes[length] != 0 || bytes[length + 1] != 0) length += 2;
      recorded.value.assign(bytes, bytes + length + 2);
    } else {
      const auto width = self.widths.find(event.code);
      // A code without a width is recorded with no bytes, though hasValue still says that a
      // pointer came.
      const size_t size = width != self.widths.end() ? width->second : 0;
      recorded.value.assign(bytes, bytes + size);
    }
  }
  self.events.push_back(recorded);
  // Runs after the event is stored and gets the local copy, so a handler may cause further events
  // even though they can move the vector's storage.
  if (self.then) self.then(recorded);
  return 0;
}

std::vector<uint32_t> Owner::Codes() const {
  std::vector<uint32_t> codes;
  for (const Event& event : events) codes.push_back(event.code);
  return codes;
}

// The pointer leads into events, so a later recorded event or Clear() can leave it dangling.
const Owner::Event* Owner::Last(uint32_t code) const {
  for (auto it = events.rbegin(); it != events.rend(); ++it) {
    if (it->code == code) return &*it;
  }
  return nullptr;
}

void ControlsTest::SetUp() {
  LoadAssets(firmware);
  ASSERT_EQ(StartDrivers(firmware), EFI_SUCCESS);
  ScreenTest::SetUp();
  LoadUiFonts();
}

void ControlsTest::TearDown() { ReleaseUiFonts(); }

void ControlsTest::Wire(CControl* control, int32_t x, int32_t y, int32_t width, int32_t height) {
  control->SetBoundItem(&owner);
  control->SetChangeCallback(Owner::Callback);
  CView* view = control->GetView();
  view->SetX(x);
  view->SetY(y);
  view->SetWidth(width);
  view->SetHeight(height);
  control->SetState(kStateNormal);
  view->SetFocusable(true);  // as the page descriptions make every control that takes part
  control->RegisterFocus();
}

void ControlsTest::Click(int32_t x, int32_t y) {
  pointer.Press(x, y);
  pointer.Release(x, y);
  Settle();
}

void ControlsTest::Focus(CControl* control) {
  CApplication::Instance().SetFocusView(control->GetView());
  Settle();
}

std::pair<int32_t, int32_t> ControlsTest::Centre(const CView* view) {
  return {view->ScreenX() + view->GetWidth() / 2, view->ScreenY() + view->GetHeight() / 2};
}

Properties& Properties::Set(uint32_t id, uint32_t value) {
  builder_.Number(id, value);
  return *this;
}

Properties& Properties::Guid(uint32_t id, const foyer::Guid& guid) {
  builder_.Bytes(id, BytesOf(guid));
  return *this;
}

}  // namespace foyer::test
