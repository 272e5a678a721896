// Conversion between the UTF-8 text used inside the program and the Cyrillic single-byte
// code page 1251 of the files it reads and writes (tables, history, reports, settings).
#pragma once

#include <string>
#include <string_view>

namespace sky {

// Characters that code page 1251 cannot hold become '?'.
std::string Utf8ToCp1251(std::string_view utf8);

// Every byte maps to a character; 0x98, unassigned in the code page, becomes U+0098, so that
// Utf8ToCp1251 gives every byte back.
std::string Cp1251ToUtf8(std::string_view cp1251);
// The same, appended to out: a reader of millions of cells reuses one buffer.
void AppendCp1251AsUtf8(std::string& out, std::string_view cp1251);

}  // namespace sky
