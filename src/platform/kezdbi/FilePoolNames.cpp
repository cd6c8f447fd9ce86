#include "platform/kezdbi/FilePoolNames.h"

#include "platform/kezdbi/VDBConstants.h"

#include <cstddef>

namespace {

char FoldAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsContinuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The index after the character that begins at i.
std::size_t NextCharacter(const std::string& text, std::size_t i)
{
    ++i;
    while (i < text.size() && IsContinuation(text[i]))
        ++i;
    return i;
}

} // namespace

bool CFilePoolNames::IsValidName(const char* name)
{
    if (name == nullptr || *name == '\0')
        return false;
    const std::string original = name;
    std::string checked = original;
    CVDBConstants::ValidateDbString(checked, CVDBConstants::eValidateName, '_');
    return checked == original;
}

bool CFilePoolNames::MatchPattern(const std::string& pattern, const std::string& name)
{
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t starAt = std::string::npos;
    std::size_t resumeAt = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starAt = p++;
            resumeAt = n;
        } else if (p < pattern.size() && pattern[p] == '?') {
            ++p;
            n = NextCharacter(name, n);
        } else if (p < pattern.size() && FoldAscii(pattern[p]) == FoldAscii(name[n])) {
            ++p;
            ++n;
        } else if (starAt != std::string::npos) {
            p = starAt + 1;
            resumeAt = NextCharacter(name, resumeAt);
            n = resumeAt;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}
