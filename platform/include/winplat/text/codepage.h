// Code-page conversion underneath MultiByteToWideChar/WideCharToMultiByte and every "A" call.
#pragma once

#include <win/error.h>

#include <optional>
#include <string>
#include <string_view>

namespace winplat {

#define RV_CP_ACP 0
#define RV_CP_OEMCP 1
#define RV_CP_UTF8 65001

// CP_ACP/CP_OEMCP/CP_THREAD_ACP replaced by the machine's pages.
UINT ResolveCodePage(UINT codePage);
bool IsSupportedCodePage(UINT codePage);  // 936, 1252, 437, 65001 (after resolving)
bool IsLeadByte(UINT codePage, BYTE b);

// Bytes to UTF-16. Invalid sequences become U+003F (U+FFFD for UTF-8), or, when strict,
// make the call return nullopt.
std::optional<std::u16string> DecodeBytes(UINT codePage, std::string_view bytes, bool strict);
// UTF-16 to bytes; characters without a mapping become defaultChar and set *usedDefault.
std::string EncodeText(UINT codePage, std::u16string_view text, char defaultChar = '?',
                       bool* usedDefault = nullptr);

// The machine's ANSI page, used by every "A" call.
std::u16string AnsiToWide(std::string_view text);
std::string WideToAnsi(std::u16string_view text);
// Null-safe forms for terminated strings.
std::u16string AnsiToWide(const char* text);
// The text in the machine's ANSI page into a fixed field of `size` bytes (the record fields of
// "A" calls): zero-filled, terminated, cut before a double-byte character that would not fit.
void CopyAnsiField(char* out, size_t size, std::u16string_view text);

}  // namespace winplat
