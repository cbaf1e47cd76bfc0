#pragma once

// The framed box that the text console shows, read back from its cells, and what keeps a text from standing whole
// inside it.

#include <string>
#include <vector>

#include "engine/strings/strings.h"
#include "engine/strings/text_width.h"
#include "platform/services/variable.h"
#include "tests/support/firmware_test.h"

namespace foyer::test {

inline constexpr char16_t kBoxTopLeft = u'\u250C', kBoxTopRight = u'\u2510', kBoxBottomLeft = u'\u2514',
                          kBoxBottomRight = u'\u2518', kBoxSide = u'\u2502', kBoxLine = u'\u2500',
                          kBoxTeeLeft = u'\u251C', kBoxTeeRight = u'\u2524';

inline constexpr const char* kLanguages[] = {"en-US", "fr-FR", "zh-cht", "zh-chs", "ja-JP",
                                             "de-DE", "es-ES", "ru-RU",  "ko-KR"};

// The language that POST's texts come in from now on.
inline void UseLanguage(Firmware& firmware, const char* language) {
  firmware.runtime.Set(kPlatformLangVariable, kPersistentRuntime, TerminatedBytes(std::string(language)));
  SetCachedPlatformLang(language);
}

// For the failure messages.
inline std::string Utf8(StringView text) {
  std::string out;
  for (const char16_t c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += {static_cast<char>(0xC0 | c >> 6), static_cast<char>(0x80 | (c & 0x3F))};
    } else {
      out += {static_cast<char>(0xE0 | c >> 12), static_cast<char>(0x80 | (c >> 6 & 0x3F)),
              static_cast<char>(0x80 | (c & 0x3F))};
    }
  }
  return out;
}

// A text's words with one space between them, and none beside a wide character: a line breaks there without one.
inline String WordsOf(StringView text) {
  String words;
  bool space = false;
  for (const char16_t c : text) {
    if (c == u' ' || c == u'\n' || c == u'\r' || c == u'\t' || c == u'\0') {
      space = !words.empty();
      continue;
    }
    if (space && !IsWideChar(c) && !IsWideChar(words.back())) words += u' ';
    space = false;
    words += c;
  }
  return words;
}

struct ConsoleBox {
  size_t left = 0, top = 0, right = 0, bottom = 0;
  // The cells between the two sides, the top and bottom edges with their titles included, a row a line.
  String inside;
  // The sides stand whole on every row, not overwritten by a text that ran on.
  bool sidesWhole = true;
};

// Every box whose four corners are on the console. A box with a corner off the console has none to be found.
inline std::vector<ConsoleBox> ConsoleBoxes(const Console& console) {
  std::vector<ConsoleBox> boxes;
  const auto at = [&](size_t column, size_t row) { return console.At(column, row).character; };
  for (size_t top = 0; top < console.Rows(); ++top) {
    for (size_t left = 0; left < console.Columns(); ++left) {
      if (at(left, top) != kBoxTopLeft) continue;
      ConsoleBox box{left, top, left, top, {}, true};
      while (++box.right < console.Columns() && at(box.right, top) != kBoxTopRight) {
      }
      while (++box.bottom < console.Rows() && at(left, box.bottom) != kBoxBottomLeft) {
      }
      if (box.right == console.Columns() || box.bottom == console.Rows() ||
          at(box.right, box.bottom) != kBoxBottomRight) {
        continue;
      }
      for (size_t row = top; row <= box.bottom; ++row) {
        if (row > top && row < box.bottom) {
          box.sidesWhole &= (at(left, row) == kBoxSide || at(left, row) == kBoxTeeLeft) &&
                            (at(box.right, row) == kBoxSide || at(box.right, row) == kBoxTeeRight);
        }
        for (size_t column = left + 1; column < box.right; ++column) {
          const char16_t c = at(column, row);
          if (c != u'\0') box.inside += c == kBoxLine ? u' ' : c;
        }
        box.inside += u'\n';
      }
      boxes.push_back(std::move(box));
    }
  }
  return boxes;
}

// What keeps the texts from standing whole in one box on the console: no box shows the first of them, a text cut or
// broken inside a word, or a side overwritten by a text that ran on. Empty when all fit.
inline std::vector<std::string> ConsoleBoxMisfits(const Console& console, const std::vector<String>& texts,
                                                  const std::string& where) {
  std::vector<std::string> found;
  const std::vector<ConsoleBox> boxes = ConsoleBoxes(console);
  const ConsoleBox* box = nullptr;
  for (const ConsoleBox& candidate : boxes) {
    if (!texts.empty() && WordsOf(candidate.inside).find(WordsOf(texts.front())) != String::npos) box = &candidate;
  }
  if (box == nullptr) {
    found.push_back(where + ": no whole box on the console shows \"" + Utf8(texts.empty() ? String() : texts[0]) +
                    "\"\n" + Utf8(console.Text()));
    return found;
  }
  const std::string place = where + ": the box from (" + std::to_string(box->left) + ", " + std::to_string(box->top) +
                            ") to (" + std::to_string(box->right) + ", " + std::to_string(box->bottom) + ")";
  if (!box->sidesWhole) found.push_back(place + " has a side overwritten\n" + Utf8(console.Text()));
  for (const String& text : texts) {
    if (WordsOf(box->inside).find(WordsOf(text)) == String::npos) {
      found.push_back(place + " does not hold \"" + Utf8(text) + "\" whole\n" + Utf8(box->inside));
    }
  }
  return found;
}

// The misfits of each box checked over a test, each told by where it was found, and reported at its end.
class ConsoleBoxChecks {
 public:
  explicit ConsoleBoxChecks(const Console& console) : console_(console) {}

  // The texts stand whole in one box on the console as it is now.
  void Check(const std::string& where, const std::vector<String>& texts) {
    const std::vector<std::string> found = ConsoleBoxMisfits(console_, texts, where);
    misfits_.insert(misfits_.end(), found.begin(), found.end());
  }
  // A failure of the test for each misfit found.
  void Report() const {
    for (const std::string& misfit : misfits_) ADD_FAILURE() << misfit;
  }

 private:
  const Console& console_;
  std::vector<std::string> misfits_;
};

}  // namespace foyer::test
