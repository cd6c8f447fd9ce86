#pragma once

#include <string>

namespace KezSingles {

// The current user's logon name (password database entry of the effective user id,
// else $USER, else the numeric id), at most 256 characters.
std::wstring GetLogonUserName();

// The computer's host name, cut to 15 characters as the platform's computer names are.
std::wstring GetLocalComputerName();

} // namespace KezSingles
