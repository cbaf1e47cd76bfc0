#include "postboot/security/post_password.h"

#include <algorithm>

#include "engine/hooks/hooks.h"
#include "engine/strings/strings.h"
#include "engine/strings/text_width.h"
#include "platform/services/event.h"
#include "platform/services/protocol.h"
#include "platform/services/status_code.h"
#include "platform/services/system.h"
#include "platform/services/variable.h"
#include "postboot/handshake/handshake.h"
#include "postboot/hooks/default_hooks.h"
#include "postboot/post/post_screen.h"
#include "postboot/post/post_summary.h"
#include "postboot/security/password_box.h"
#include "strings/foyer/security.h"
#include "strings/foyer/textconsole.h"
#include "textui/objects/action_source.h"
#include "textui/passwords/password_variable.h"
#include "textui/screen/screen.h"

namespace foyer {
namespace {

constexpr size_t kBoxCells = 20;
constexpr uint32_t kPromptProgressCode = 0x03051006;
constexpr uint32_t kInvalidPasswordCode = 0x03051001;
constexpr uint32_t kRestrictedLevel = 1;
constexpr uint32_t kFullLevel = 2;

constexpr Guid kPromptStarted = "073E7E01-2611-4E85-B896-A3B6767CBA00"_guid;
constexpr Guid kPromptFailed = "D69240C0-DD40-4F2D-9863-4848DA6E615F"_guid;
constexpr Guid kPromptFailureShown = "FDFBBFAB-BC61-4961-B917-77445641507B"_guid;
constexpr Guid kFullLevelGiven = "541D5A75-95EE-43C7-9E5D-2394DC486249"_guid;
constexpr Guid kRestrictedLevelGiven = "AB1404CA-4801-4208-98BF-30D521DAD4D3"_guid;
constexpr Guid kPromptEnded = "B9B038B0-E2B6-4AAB-9435-4165ECFED032"_guid;

constexpr VariableName kCheckUserPassword{u"CheckUserPSW", "EF08280A-BC68-491B-AB3B-592562DAE583"_guid};
// Another driver's record that may waive the POST prompt.
constexpr Guid kPromptPolicy = "0302CB4F-AF05-4A16-99A9-31ADCF870890"_guid;
constexpr size_t kPolicyEnabledByte = 0;
constexpr size_t kPolicyAlwaysAskByte = 70;

// Which stored field the typed text is: 1 the first, 2 the second (which wins), 0 neither. A field matches
// the text as encoded or as it stands.
uint32_t MatchStoredPasswords(StringView typed) {
  const Bytes stored = ReadPasswordVariable();
  if (stored.size() != kPasswordVariableSize) return 0;
  const auto matches = [&](size_t offset) {
    const ByteSpan field(stored.data() + offset, kPasswordFieldSize);
    return PasswordMatches(field, typed, kPasswordCharacters, true) ||
           PasswordMatches(field, typed, kPasswordCharacters, false);
  };
  if (matches(kSecondPasswordOffset)) return kFullLevel;
  if (matches(kFirstPasswordOffset)) return kRestrictedLevel;
  return 0;
}

}  // namespace

AccessLevel PostPasswordPrompt(std::size_t& attempts) {
  SignalNamedEvent(kPromptStarted);
  ReportStatusCodeSimple(EFI_PROGRESS_CODE, kPromptProgressCode);
  RunHook(HOOK_POLL_POST_KEYS, nullptr, nullptr);
  if (SimpleTextInputProtocol* input = System().conIn) input->Reset(input, false);

  ScreenBuffer* saved = SaveScreenSnapshot();
  const String invalid = ConsoleText(str::kInvalidPassword);
  const size_t width = std::max(kBoxCells, MeasureCells(invalid));
  const CellPosition at = OpenPasswordBox(str::kPostPasswordTitle, width);
  const uint8_t installed = GetPasswordInstalledState();

  String typed;
  uint32_t level = 0;
  while (attempts != 0) {
    const Status read = ReadMaskedPassword(typed, kPasswordCharacters, at);
    if (read == EFI_ABORTED) continue;
    // Without a keyboard nothing can be typed: the attempt is spent, so that the machine does not boot.
    level = Succeeded(read) ? installed & MatchStoredPasswords(typed) : 0;
    WipeText(typed);
    if (level != 0) break;
    --attempts;
    ShowPasswordBoxMessage(kBoxCells, str::kInvalidPassword, at, attempts != 0 && System().conIn != nullptr);
  }
  WipeText(typed);

  if (level != 0) {
    ClearTextScreen(kDefaultTextAttribute);
    DirtyRows.All();
    FlushScreen();
    if ((installed & kSecondPasswordSet) == 0) level = kFullLevel;
    SignalNamedEvent(level == kFullLevel ? kFullLevelGiven : kRestrictedLevelGiven);
  } else {
    SignalNamedEvent(kPromptFailed);
    ReportStatusCodeSimple(EFI_ERROR_CODE | EFI_ERROR_MAJOR, kInvalidPasswordCode);
    ShowPasswordBoxMessage(kBoxCells, str::kInvalidPassword, at, false);
    SignalNamedEvent(kPromptFailureShown);
  }
  SignalNamedEvent(kPromptEnded);
  if (saved != nullptr) {
    CopySnapshotToActive(saved);
    FreeScreenSnapshot(saved);
  }
  return level == kFullLevel         ? AccessLevel::kFull
         : level == kRestrictedLevel ? AccessLevel::kRestricted
                                     : AccessLevel::kUndecided;
}

uint8_t CheckUserPasswordAtPost() {
  const uint8_t check = ReadVariableAs<uint8_t>(kCheckUserPassword).ValueOr(0);
  const auto* policy = static_cast<const uint8_t*>(LocateInterface(kPromptPolicy).ValueOr(nullptr));
  if (policy == nullptr || policy[kPolicyEnabledByte] == 0 || policy[kPolicyAlwaysAskByte] == 1 || check != 0) {
    return PostPasswordGate();
  }
  return 0;
}

}  // namespace foyer
