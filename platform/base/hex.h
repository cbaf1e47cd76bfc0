#pragma once

// The hexadecimal forms of HII configuration strings. Readers take the digits at the start of the text.

#include "platform/base/byte_writer.h"

namespace foyer {

size_t CountHexDigits(StringView text);

// One little-endian number: "1A2" is A2 01.
ByteVector HexTextToBytesLE(StringView text);

// Four digits for each character: "00410042" is "AB". An incomplete last group is dropped.
String HexTextToUnicode(StringView text);

// Upper case, last byte first: the form of a VALUE.
String BytesToHexText(ByteSpan bytes);

// A name/value item: a number of up to 8 bytes as BytesToHexText, anything longer as UCS-2 text in upper-case digits.
String BufferToHexString(ByteSpan data);

// Lower case, four digits for each character: the form of a NAME.
String StringToHexConfig(StringView text);

// Lower case, in memory order: the form of a GUID or a PATH.
String BytesToHexConfig(ByteSpan bytes);

}  // namespace foyer
