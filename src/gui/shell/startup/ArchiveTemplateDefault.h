#pragma once

#include <string>

namespace kez::shell {

// The default file-name template of new archives after the user's clock: the time as
// "<HH><mm><ss>" when the locale's time picture holds "HH", else "<hh><mm><ss><TT>".
std::wstring BuildArchiveDefaultTemplate(const std::wstring& timePicture);
// The same for the locale record in use.
std::wstring GetArchiveDefaultTemplateForLocale();

} // namespace kez::shell
