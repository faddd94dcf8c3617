// The rich-text colour tags of interface texts: "<color=#RRGGBB>…</color>" split into coloured runs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/color.h"

namespace engine {

struct TextRun {
  std::string text;
  Color color;
  friend bool operator==(const TextRun&, const TextRun&) = default;
};

/// Splits a text into runs of one colour each. Tags nest; "#RRGGBBAA" carries an alpha (multiplied by the
/// base alpha); a closing tag without an opening one and any tag that is not a well-formed colour tag stay
/// in the text as written. Runs of the same colour next to each other are merged; empty runs are dropped.
std::vector<TextRun> ParseRichText(const std::string& text, Color base);

/// The text without its colour tags (what a player reads).
std::string StripRichText(const std::string& text);

/// Decodes one UTF-8 character at i (advancing i); invalid bytes read as U+FFFD.
uint32_t NextUtf8Char(const std::string& s, size_t& i);
/// A character of the Chinese blocks (ideographs, their punctuation, full-width forms).
bool IsCjkChar(uint32_t cp);
/// The units a line may break between: a Chinese character alone, a run of other letters with its trailing
/// spaces. Closing punctuation ("、", "。", "）", ",") stays with the unit before it and opening punctuation
/// ("（", "“") with the unit after it, so no line starts with the one or ends with the other.
std::vector<std::string> LineBreakUnits(const std::string& s);

}  // namespace engine
