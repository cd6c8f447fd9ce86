/*
 * Converts paths to wide texts and back; a path's native bytes go to the UTF-8 converters
 * unchanged.
 */
#include "base/platform/singles/PathText.h"

#include "base/platform/win/Text.h"

namespace KezSingles {

std::wstring PathToWide(const std::filesystem::path& path)
{
    return kez::win::Utf8ToWide(path.native());
}

std::filesystem::path WideToPath(const std::wstring& text)
{
    return std::filesystem::path(kez::win::WideToUtf8(text));
}

} // namespace KezSingles
