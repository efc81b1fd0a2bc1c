// Every conversion between program text (GBK, code page 936) and other encodings goes through
// here: file contents, service replies, file names and the terminal.
//
// Byte arrays are passed as std::string_view and may hold zero bytes. A character the target
// lacks, and every undecodable input sequence, becomes one "?".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace goods {

enum class TextEncoding { Utf8, Utf16LittleEndian, Utf16BigEndian, Ansi };

// Guesses the encoding of file contents:
//  1. EF BB BF at the start: Utf8. FF FE: Utf16LittleEndian. FE FF: Utf16BigEndian.
//  2. Byte-order-mark-less UTF-16 of mostly Latin text (see encoding.cpp for the rule).
//  3. The first byte of 0x80 or above, after any valid two-byte UTF-8 pairs, starts a valid
//     three- or four-byte UTF-8 sequence: Utf8. Anything else, including text that holds only
//     ASCII and two-byte pairs, is Ansi.
TextEncoding detectTextEncoding(std::string_view bytes);

// UTF-8 to GBK, stopping at the first zero byte. A byte-order mark is converted like any other
// character (GBK has no form for it, so it becomes "?").
std::string utf8ToLocal(std::string_view utf8);
// Whether every byte sequence of the text is well-formed UTF-8 (no overlong forms, surrogates or
// values above U+10FFFF).
bool isValidUtf8(std::string_view bytes);

// UTF-8 to GBK of the whole text: a zero byte is converted like any other character.
std::string utf8TextToLocal(std::string_view utf8);
// The same written over the text itself (GBK never takes more bytes than the UTF-8 it comes
// from); returns the new length.
std::size_t utf8TextToLocalInPlace(char* text, std::size_t length);
// The GBK of one code point, as utf8TextToLocal gives it for the code point's UTF-8, written at
// out (room for two bytes); returns its length. "?" for a character GBK lacks, a surrogate and
// anything beyond the basic plane.
std::size_t codePointToLocal(unsigned codePoint, char* out);

// utf8ToLocal of text that is valid UTF-8 throughout (isValidUtf8); none for any other text. One
// walk where the check and then the conversion would take two.
std::optional<std::string> validUtf8ToLocal(std::string_view utf8);

// GBK to UTF-8, stopping at the first zero byte.
std::string localToUtf8(std::string_view local);
// The same into out (what it held is replaced), reusing its memory; local must not lie in it.
void localToUtf8Into(std::string_view local, std::string& out);

// UTF-16 to GBK, skipping a leading byte-order mark and stopping at the first U+0000.
std::string utf16ToLocal(std::string_view bytes, bool bigEndian);

// File contents in a Unicode encoding by detectTextEncoding, converted to program text: UTF-8
// (without its byte-order mark; with requireValidUtf8 only text that is valid UTF-8 throughout)
// and UTF-16. None for anything else.
std::optional<std::string> unicodeTextToLocal(std::string_view bytes, bool requireValidUtf8);

// File contents to program text by detectTextEncoding: UTF-8 (without its byte-order mark) and
// UTF-16 are converted, anything else is taken as GBK unchanged.
std::string decodeTextFile(std::string_view bytes);

}  // namespace goods
