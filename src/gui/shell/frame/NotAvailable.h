#pragma once

#include <string>

namespace kez::shell {

// "'<name>' is not available in this version.": what a command says whose work this build
// does not have.
std::wstring GetNotAvailableText(const std::wstring& name);
// Shows that text in an information box.
void ReportNotAvailable(const std::wstring& name);

} // namespace kez::shell
