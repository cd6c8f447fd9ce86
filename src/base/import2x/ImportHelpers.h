#pragma once

// Text and file helpers of the import's sources.

#include <functional>
#include <string>

// Removes every c at the end; a text that is empty or made only of c stays as it is.
std::string& TrimRight(std::string& text, char c);

// Lower-cases every character in place by the console's one case fold, whatever the locale.
std::wstring& ToLowerInPlace(std::wstring& text);

// Opens path (open(2) flags and mode; never inherited by child processes) for the
// descriptor-based file functions, other openers not shut out. A failed attempt is repeated
// after pauseMs up to tries attempts in all (at least one, no pause before the first). Gives
// the descriptor, or -1 when every attempt failed, after the box "File '<path>' could not be
// opened!" when showMessage is set.
int OpenFileWithRetries(const std::wstring& path, bool showMessage, int openFlags, int permissionFlags,
                        unsigned pauseMs, unsigned tries);

// The same over an opener and a pause of the caller's (tests count attempts and pauses).
using ImportFileOpener = std::function<int(const std::string& path, int openFlags, int permissionFlags)>;
using ImportPause = std::function<void(unsigned milliseconds)>;
int OpenFileWithRetries(const std::wstring& path, bool showMessage, int openFlags, int permissionFlags,
                        unsigned pauseMs, unsigned tries, const ImportFileOpener& open, const ImportPause& pause);
