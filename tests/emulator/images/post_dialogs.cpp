// Another driver's use of the POST protocol: it opens each dialog in turn and reports what came back, so that a test
// can look at the screen and answer with keys. The dialogs before the handshake run from this driver's entry; the
// menu, which needs the handshake, runs from a timer once the handshake waits for its time-out.

#include "platform/services/event.h"
#include "platform/services/protocol.h"
#include "platform/services/status_code.h"
#include "platform/uefi/console.h"
#include "platform/uefi/image.h"
#include "postboot/post/post_protocol.h"

namespace foyer {
namespace {

constexpr Duration kPollPeriod = Milliseconds(100);
constexpr PostKeyListEntry kF2{SCAN_F2, 0, 0};
constexpr StringId kOk = 56;
constexpr StringId kYes = 58;
constexpr StringId kNo = 59;
constexpr StringId kCancel = 57;
constexpr StringId kMenuTitle = 72;  // "WARNING", a title the engine has in every language
constexpr StringId kInputRange = 74;

Event poll;
bool firstDone = false;

PostInterface* Post() { return LocateProtocol<PostInterface>(); }

// Each report is followed by a second of rest, in which the test looks at the screen between two dialogs.
void Report(StringView step, Status status, uint64_t answer = 0) {
  DebugPrint(u"dialogs: %s done status=%r answer=%d", step, status, answer);
  Stall(Seconds(1));
}

void Opening(StringView step) { DebugPrint(u"dialogs: %s open", step); }

Boolean EFIAPI OnlyEvenDigits(size_t, char16_t character, const char16_t*, size_t) {
  return character >= u'0' && character <= u'9' && (character - u'0') % 2 == 0;
}

// The members that are no dialog: a line at a cursor in a colour, the bar and the logo text, which the text POST
// screen refuses.
void RunOtherMembers(PostInterface* post) {
  constexpr size_t kColumn = 50;
  constexpr size_t kRow = 4;
  constexpr uint8_t kYellowOnBlue = 0x1E;
  uint8_t attribute = 0;
  post->GetAttribute(&attribute);
  post->SetAttribute(kYellowOnBlue);
  post->SetCursorPosition(kColumn, kRow);
  post->DisplayMessage(u"Written at the cursor");
  size_t column = 0;
  size_t row = 0;
  post->GetCursorPosition(&column, &row);
  uint8_t used = 0;
  post->GetAttribute(&used);
  post->SetAttribute(attribute);
  const Status bar = post->InitProgressBar(0, 0, 100, 10, 3);
  const Status step = post->AdvanceProgressBar();
  const Status logo = post->DisplayQuietBootMessage(u"x", 0, 0, 0, {}, {});
  const Status text = post->SwitchToPostScreen();
  DebugPrint(u"dialogs: members cursor=%d,%d attribute=%d bar=%r,%r logo=%r switch=%r", column, row, used, bar, step,
             logo, text);
  Report(u"members", EFI_SUCCESS);
}

void RunPostDialogs(PostInterface* post) {
  Report(u"message", post->DisplayMessage(u"Checking the POST dialogs of another driver"));
  post->DisplayMessageEx(u" ... started", 1);

  uint8_t answer = 0xFF;
  Opening(u"messagebox");
  Status status = post->MessageBox(u"ERROR", u"Invalid Input Range", 1, &answer);
  Report(u"messagebox", status, answer);

  Opening(u"yesno");
  status = post->MessageBox(u"WARNING", u"Load the optimised defaults?", 3, &answer);
  Report(u"yesno", status, answer);

  constexpr StringId kButtons[] = {kYes, kNo, kCancel};
  Opening(u"custom");
  status = post->MessageBoxEx(u"Fan alarm", u"The CPU fan turns slower than its limit.", nullptr, 4, 4, kButtons, 3,
                              nullptr, 0, &answer, nullptr);
  Report(u"custom", status, answer);

  PostKeyListEntry pressed{};
  Opening(u"keylist");
  const Status keyed = post->MessageBoxEx(u"Boot", u"Press F2 to enter setup", u"F2 continues", 0, 0, nullptr, 0, &kF2,
                                          1, &answer, &pressed);
  Report(u"keylist", keyed, pressed.scanCode);

  // Refused before anything is drawn.
  constexpr StringId kFive[] = {kOk, kOk, kOk, kOk, kOk};
  Report(u"fivebuttons", post->MessageBoxEx(u"T", u"x", nullptr, 0, 4, kFive, 5, nullptr, 0, &answer, nullptr));
  Report(u"noevent", post->InfoBox(u"T", u"x", 1, nullptr));
  Report(u"nofields", post->DisplayTextBox(nullptr, kInputRange, nullptr, 0, nullptr));

  EventHandle event = nullptr;
  Opening(u"infobox");
  status = post->InfoBox(u"INFO", u"This box closes by itself in 3 seconds.", 3, &event);
  Report(u"infobox", status, event == nullptr ? 0 : 1);

  void* progress = nullptr;
  PostKeyListEntry key{};
  Opening(u"progress");
  post->DisplayProgress(ProgressOperation::kOpen, u"Update", u"Writing the firmware image", u"Do not power off", 0,
                        &progress, &key);
  post->DisplayProgress(ProgressOperation::kUpdate, nullptr, nullptr, nullptr, 37, &progress, &key);
  DebugPrint(u"dialogs: progress at 37");
  Stall(Seconds(3));
  post->DisplayProgress(ProgressOperation::kUpdate, nullptr, u"Verifying", nullptr, 150, &progress, &key);
  DebugPrint(u"dialogs: progress at 150");
  Stall(Seconds(3));
  Report(u"progress", post->DisplayProgress(ProgressOperation::kClose, nullptr, nullptr, nullptr, 0, &progress, &key));

  char16_t digits[8] = u"";
  char16_t secret[8] = u"";
  char16_t even[8] = u"2";
  TextEntryField fields[] = {
      {kYes, 4, EntryCharacterClass::kDigits, 0, {}, digits},
      {kNo, 6, EntryCharacterClass::kAny, 1, {}, secret},
      {kCancel, 3, EntryCharacterClass::kValidated, 0, {}, even},
  };
  Opening(u"textbox");
  const Status entered =
      post->DisplayTextBox(reinterpret_cast<HiiHandle>(UINTPTR_MAX), kInputRange, fields, 3, OnlyEvenDigits);
  DebugPrint(u"dialogs: textbox fields %s|%s|%s", digits, secret, even);
  Report(u"textbox", entered);
  RunOtherMembers(post);
}

void RunMenu(PostInterface* post) {
  PostMenuItem items[5] = {};
  items[0].text = kYes;
  items[1].text = 0;  // a separator
  items[2].text = kNo;
  items[2].state = PostMenuItemState::kGrey;
  items[3].text = kCancel;
  items[4].text = kOk;
  items[4].state = PostMenuItemState::kAbort;
  items[4].hotKeyScanCode = SCAN_F4;
  uint16_t selection = 0;
  Report(u"handshake", EFI_SUCCESS);  // the screen without a menu
  Opening(u"menu");
  Status status = post->DisplayMenu(nullptr, kMenuTitle, kInputRange, items, 5, &selection);
  Report(u"menu", status, selection);
  Opening(u"menuabort");
  status = post->DisplayMenu(nullptr, kMenuTitle, kInputRange, items, 5, &selection);
  Report(u"menuabort", status, selection);
}

void EFIAPI OnPoll(EventHandle, void*) {
  PostInterface* post = Post();
  if (post == nullptr) return;
  const auto status = static_cast<PostStatus>(post->GetStatus());
  if (!firstDone && status >= PostStatus::POST_STATUS_TEXT) {
    firstDone = true;
    RunPostDialogs(post);
  }
  if (firstDone && status == PostStatus::POST_STATUS_HANDSHAKE) {
    poll.SetTimer(TimerType::Cancel, {});
    RunMenu(post);
    DebugPrint(u"dialogs: all done");
  }
}

}  // namespace

Status ImageMain(Handle, SystemTable*) {
  if (PostInterface* post = Post();
      post != nullptr && post->GetStatus() >= static_cast<uint32_t>(PostStatus::POST_STATUS_TEXT)) {
    firstDone = true;
    RunPostDialogs(post);
  }
  poll = TRY(CreateTimerEvent(TimerType::Periodic, kPollPeriod, OnPoll));
  return EFI_SUCCESS;
}

}  // namespace foyer
