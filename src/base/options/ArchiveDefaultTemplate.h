#pragma once

// The default archive file-name template, as the archive-export option set needs it.
// The archive file-name template utility owns the text and installs a source for it at
// start-up; until then the 24-hour form of its default stands in.

#include <functional>
#include <string>

namespace KezOptions {

// The 24-hour form of the template utility's default template.
inline constexpr wchar_t g_szArchiveDefaultTemplate24h[] = L"<NICK>'s-Archive-from-<QZ>-<yyyy>-<MM>-<dd>-<HH><mm><ss>";

// Replaces the source; an empty function restores the stand-in. The source is called
// while option-set locks are held, so it must take none of them.
void SetArchiveDefaultTemplateSource(std::function<std::wstring()> source);

std::wstring GetArchiveDefaultTemplate();

} // namespace KezOptions
