#pragma once

// Texts of the login road.

#include <string>

class CWnd;

namespace kez::login {

// Without the blanks and tabs at both ends.
std::wstring TrimBlanks(const std::wstring& text);
// A server or user name the dialog lists: one the engine accepts as an object name, so no
// control character, path separator or reserved character reaches the lists.
bool IsListableName(const std::wstring& name);
// "name@SERVICE" split at the first "@", the naming service upper-cased; false without "@" or
// with nothing after it.
bool SplitServerText(const std::wstring& text, std::wstring& server, std::wstring& namingService);

// Gives the keyboard focus to the window.
void FocusWindow(CWnd& window);

} // namespace kez::login
