#pragma once

#include <cstdint>

#include "engine/forms/records.h"

namespace foyer {

// What the last parse left: the counts the form drivers' images report.
struct ParseSummary {
  uint32_t formSets = 0;  // records with a handle
  uint32_t pages = 0;
  uint32_t controls = 0;
  uint32_t variables = 0;
};

inline ParseSummary SummarizeParse() {
  const EngineForms& forms = Forms();
  ParseSummary summary;
  for (size_t i = 0; i + 1 < forms.formSetRecords.size(); ++i) {
    if (forms.formSetRecords[i].handle != 0) ++summary.formSets;
  }
  summary.pages = forms.pages.Count();
  forms.controls.ForEach([&](uint32_t, const ControlRecord&) { ++summary.controls; });
  summary.variables = forms.variables.Count();
  return summary;
}

}  // namespace foyer
