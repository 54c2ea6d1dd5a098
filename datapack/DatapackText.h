#pragma once
// Value text of one record, chosen by its type code.

#include "datapack/DatapackBuffer.h"

// The value text of the record's type: ValueToString for codes 1-11, VectorValueToString for
// 18-28, Vector2DValueToString (with indent) for 35-45; the empty text for every other code.
// With escape, string bytes are escaped as DatapackAppendEscaped does (for a terminal).
// Vectors stop taking elements once their text holds maxChars characters and end with
// "... [N more elements]" (two-dimensional ones stop taking rows with "... [N more rows]").
std::string DatapackValueText(const DatapackBuffer& record, int32_t indent, bool escape = false,
                              uint64_t maxChars = UINT64_MAX);

// Appends bytes with controls (C0, DEL, C1) and bytes outside well-formed UTF-8 written as \xNN,
// backslash as two backslashes; well-formed UTF-8 text passes unchanged.
void DatapackAppendEscaped(std::string& out, const char* bytes, uint64_t n);
