#include "guisetup/core/combo_model.h"

#include "guisetup/core/option_text.h"

namespace foyer::gui {

ComboModel ComboModelFrom(EditorRecord* record) {
  ComboModel model;
  if (record != nullptr && record->type == kEditorChoices) {
    const auto& choices = *static_cast<const ChoicesEditor*>(record);
    if (choices.entries != nullptr) {
      if (choices.title != nullptr) model.title = String(choices.title);
      // Three options keep the box in its own colours, and the third may be a marker rather than a row.
      const bool threeOptions = choices.count == 3;
      const auto marker = threeOptions ? ParseDisplayMarker(ViewOf(choices.entries[2].text)) : std::nullopt;
      model.styleColours = threeOptions;
      if (marker && marker->displayOnly) model.display = ComboModel::Display{marker->text, marker->colour};
      model.rows.resize(marker ? 2 : choices.count);
      for (size_t i = 0; i < model.rows.size(); ++i) {
        const StringView text = ViewOf(choices.entries[i].text);
        if (const auto prefix = ParseColourPrefix(text)) {
          model.rows[i] = {prefix->text, OptionRow::Colours{prefix->textColour, prefix->backgroundColour}};
        } else {
          model.rows[i].text = String(text);
        }
      }
    }
  }
  DeleteEditorRecord(record);
  return model;
}

}  // namespace foyer::gui
