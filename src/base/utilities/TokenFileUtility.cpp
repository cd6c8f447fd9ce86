#include "base/utilities/TokenFileUtility.h"

#include "base/platform/win/SafeFile.h"
#include "base/utilities/FileDescriptor.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"
#include "base/utilities/TokenFileToken.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const g_szVersionTokenName = "TOKEN_FILE_VERSION";

std::string ToUpperAscii(const std::string& text)
{
    std::string upper = text;
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
}

// The file as the C runtime's text mode reads it: CR LF becomes LF, and the text ends
// at the first NUL.
std::string FromTextMode(const std::string& bytes)
{
    std::string text;
    text.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\0')
            break;
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            continue;
        text += c;
    }
    return text;
}

// Text mode on write: every LF goes to disk as CR LF.
std::string ToTextMode(const std::string& text)
{
    std::string bytes;
    bytes.reserve(text.size() + text.size() / 16);
    for (const char c : text) {
        if (c == '\n')
            bytes += '\r';
        bytes += c;
    }
    return bytes;
}

} // namespace

CTokenFileUtility::CTokenFileUtility(const std::wstring& path) : m_strPath(path)
{
    AddVersionToken();
}

CTokenFileUtility::~CTokenFileUtility() = default;

void CTokenFileUtility::GetHeader(std::string& header) const {}

void CTokenFileUtility::AddToken(int id, std::unique_ptr<CTokenFileTokenBase> token)
{
    if (token)
        m_mapTokens[id] = std::move(token);
}

CTokenFileTokenBase* CTokenFileUtility::FindToken(int id) const
{
    const auto it = m_mapTokens.find(id);
    return it == m_mapTokens.end() ? nullptr : it->second.get();
}

std::string CTokenFileUtility::GetTokenValue(int id) const
{
    const CTokenFileTokenBase* token = FindToken(id);
    return token ? token->GetValue() : std::string();
}

void CTokenFileUtility::ClearTokens()
{
    m_mapTokens.clear();
}

void CTokenFileUtility::AddVersionToken()
{
    AddToken(g_iVersionTokenId, std::make_unique<CTokenFileToken<STokenFileTokenNumeric>>(g_szVersionTokenName, "1"));
}

void CTokenFileUtility::ResetTokens()
{
    ClearTokens();
    AddVersionToken();
    DefineTokens();
}

bool CTokenFileUtility::AreAllTokensValid() const
{
    for (const auto& [id, token] : m_mapTokens) {
        if (!token->IsValidValue(token->GetValue()))
            return false;
    }
    return true;
}

void CTokenFileUtility::TrimString(std::string& text, const std::string& set)
{
    const std::size_t first = text.find_first_not_of(set);
    if (first == std::string::npos) {
        text.clear();
        return;
    }
    const std::size_t last = text.find_last_not_of(set);
    text = text.substr(first, last - first + 1);
}

bool CTokenFileUtility::FindTokenValue(const std::string& name, const std::string& text, std::string& value)
{
    const std::string key = "$" + ToUpperAscii(name) + "$";
    const std::string upper = ToUpperAscii(text);
    const std::size_t length = text.size();
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = upper.find(key, from);
        if (at == std::string::npos)
            return false;
        const std::size_t keyEnd = at + key.size();
        // A key needs at least an equals sign and one more character after it.
        if (keyEnd + 1 >= length)
            return false;
        from = keyEnd;

        const char after = text[keyEnd];
        if (after != '=' && after != ' ' && after != '\t')
            continue;
        if (at > 0) {
            const char before = text[at - 1];
            if (before != ' ' && before != '\t' && before != '\n')
                continue;
        }

        const std::size_t equals = text.find('=', keyEnd);
        if (equals == std::string::npos)
            return false;
        std::size_t lineEnd = text.find('\n', keyEnd + 1);
        if (lineEnd == std::string::npos) {
            lineEnd = length;
            if (text[length - 1] == '=')
                return false;
        }
        // The equals sign belongs to a later line, or ends this one.
        if (equals + 1 >= lineEnd)
            continue;

        std::string found = text.substr(equals + 1, lineEnd - equals - 1);
        TrimString(found, " \t\r\n");
        if (found.empty() || found.front() != '"' || found.back() != '"' || found.find('=') != std::string::npos)
            continue;
        value = found.size() < 2 ? std::string() : found.substr(1, found.size() - 2);
        return true;
    }
}

int CTokenFileUtility::Read()
{
    KEZ_FUNCTION_TRACE(L"CTokenFileUtility::Read");
    const std::string path = kez::utils::WideToUtf8(m_strPath);
    CFileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (file.Get() < 0) {
        const int error = errno;
        ResetTokens();
        return (error == EMFILE || error == ENFILE) ? eReadTooManyOpenFiles : eReadCannotOpen;
    }
    struct stat status = {};
    if (::fstat(file.Get(), &status) != 0) {
        ResetTokens();
        return eReadNoLength;
    }
    // Opening a folder as a file fails on Windows; the result stays the same here.
    if (S_ISDIR(status.st_mode)) {
        ResetTokens();
        return eReadCannotOpen;
    }
    if (status.st_size == 0) {
        ResetTokens();
        return eReadEmpty;
    }
    if (static_cast<std::uint64_t>(status.st_size) > g_nMaxFileSize) {
        ResetTokens();
        return eReadFailedOrInvalidValue;
    }

    // Read to the end rather than trusting the length: the file may change meanwhile.
    std::string bytes;
    char buffer[8192];
    for (;;) {
        const ssize_t got = ::read(file.Get(), buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 || bytes.size() + static_cast<std::size_t>(got) > g_nMaxFileSize) {
            ResetTokens();
            return eReadFailedOrInvalidValue;
        }
        if (got == 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    if (bytes.empty()) {
        ResetTokens();
        return eReadFailedOrInvalidValue;
    }
    const std::string text = FromTextMode(bytes);

    for (auto& [id, token] : m_mapTokens) {
        std::string value;
        if (FindTokenValue(token->GetName(), text, value)) {
            if (!token->IsValidValue(value)) {
                ResetTokens();
                return eReadFailedOrInvalidValue;
            }
            token->SetValue(value);
        } else if (id == g_iVersionTokenId) {
            ResetTokens();
            return eReadNoVersion;
        }
        if (id == g_iVersionTokenId && token->GetNumericValue() != 1) {
            ResetTokens();
            return eReadWrongVersion;
        }
    }
    return eReadOk;
}

bool CTokenFileUtility::WriteToken(kez::win::SafeFile& file, const std::string& name, const std::string& value)
{
    return !file.Write("$" + name + "$=\"" + value + "\"\r\n");
}

int CTokenFileUtility::Write()
{
    KEZ_FUNCTION_TRACE(L"CTokenFileUtility::Write");
    if (!AreAllTokensValid())
        return eWriteInvalidValue;

    const std::string path = kez::utils::WideToUtf8(m_strPath);
    // The file stays read-only between writes, as its reader expects; an existing file
    // keeps its other permission bits.
    mode_t mode = S_IRUSR | S_IRGRP | S_IROTH;
    struct stat existing = {};
    if (::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode))
        mode = existing.st_mode & 07777 & ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);

    kez::win::SafeFile file;
    if (!file.Open(path, mode))
        return eWriteCannotOpen;

    std::string header;
    GetHeader(header);
    if (!header.empty() && !file.Write(ToTextMode(header)))
        return eWriteFailed;
    for (const auto& [id, token] : m_mapTokens) {
        if (WriteToken(file, token->GetName(), token->GetValue()))
            return eWriteFailed;
    }
    return file.Commit() ? eWriteOk : eWriteFailed;
}
