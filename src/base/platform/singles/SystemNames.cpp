/*
 * Asks the system for the names of the user and the computer and hands both through Widen, which
 * decodes them and cuts them to the platform's limits.
 */
#include "base/platform/singles/SystemNames.h"

#include "base/platform/singles/PathText.h"

#include <climits>
#include <cstdlib>
#include <pwd.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace KezSingles {

namespace {

// The platform's limits: logon names of 256 characters, computer names of 15.
constexpr std::size_t kMaxUserName = 256;
constexpr std::size_t kMaxComputerName = 15;

std::wstring Widen(const std::string& bytes, std::size_t limit)
{
    // Cut after decoding, so the limit counts characters and no UTF-8 sequence is split:
    // "build-server-frankfurt" becomes "build-server-fr".
    std::wstring text = PathToWide(std::filesystem::path(bytes));
    if (text.size() > limit)
        text.resize(limit);
    return text;
}

} // namespace

std::wstring GetLogonUserName()
{
    const uid_t uid = ::geteuid();
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf answers -1 when it knows no limit.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A missing entry also returns 0, but with found left null.
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_name != nullptr && *found->pw_name != '\0')
        return Widen(found->pw_name, kMaxUserName);
    const char* user = std::getenv("USER");
    if (user != nullptr && *user != '\0')
        return Widen(user, kMaxUserName);
    return std::to_wstring(uid);
}

std::wstring GetLocalComputerName()
{
    // The last byte is never handed out, so a truncated name still ends with NUL.
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        return {};
    return Widen(name, kMaxComputerName);
}

} // namespace KezSingles
