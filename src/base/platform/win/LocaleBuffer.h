#pragma once

// Shared by the locale functions: the locales served and the output-buffer rules.

#include "base/platform/win/Locale.h"

#include "base/platform/win/Kernel.h"

#include <string>

namespace kez::win {

// The locales the formatters serve: the user's, the system's (the same record here)
// and the neutral one, which stands for the user's.
bool IsSupportedLocale(LCID locale);

// Copies text and its terminator to out: size 0 returns the length needed including
// the terminator; a smaller size fails with ERROR_INSUFFICIENT_BUFFER; a negative
// size or a null buffer with a size fails with ERROR_INVALID_PARAMETER.
int CopyToBuffer(const std::wstring& text, LPWSTR out, int size);

} // namespace kez::win
