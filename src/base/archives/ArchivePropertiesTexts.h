#pragma once

// The texts of an archive's properties that the details pane and the archive's property
// sheet share.

#include "base/platform/dbcommon/DBVersion.h"

#include <cstdint>
#include <string>

namespace KezArchiveTexts {

// "<KB, MB, GB or TB> (<grouped bytes> bytes)".
std::wstring SizeText(std::uint64_t bytes);
// Date and time of a server time value in the user's patterns; "N/A" for 0.
std::wstring DateText(std::int64_t seconds);
// "N/A" for 0, else "0x<hex>" and, with halves, " 0x<low>:0x<high>" of its 32-bit halves.
std::wstring AppIdText(std::uint64_t identifier, bool withHalves);
// The short version text; emptyText for an empty version unless emptyText is null.
std::wstring VersionText(const DBVERSION& version, const wchar_t* emptyText);

} // namespace KezArchiveTexts
