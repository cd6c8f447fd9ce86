/*
 * Creates a log file below a given folder and appends tab-separated lines to it. Create closes a
 * file still open, makes the folders, then claims a free name; the descriptor and path it stores
 * are the state the other methods share. WriteHeader and WriteEntry build a list of fields,
 * FormatLine turns it into bytes and WriteAll sends these out. Without an open file the writes
 * return false, so Create has to succeed first, and WriteHeader has to be called before the first
 * entry for the titles to head the file.
 */
#include "gui/actionlog/ActionLogFile.h"

#include "base/platform/win/Text.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Enough for every window of one operation started within the same second.
constexpr int kMaxNameTries = 1000;

// A level that exists already counts as made, provided it is a real directory, so later logs can
// share the same folders.
bool MakeFolder(const std::string& path)
{
    if (::mkdir(path.c_str(), 0700) == 0)
        return true;
    if (errno != EEXIST)
        return false;
    struct stat st
    {
    };
    // lstat: a symbolic link planted in place of a level is not followed.
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Gives an empty string when the time cannot be converted, or when the text does not fit the
// buffer, as strftime then returns 0.
std::string LocalTimeText(std::time_t time, const char* format)
{
    std::tm local{};
    if (!::localtime_r(&time, &local))
        return std::string();
    char buffer[64];
    const std::size_t n = std::strftime(buffer, sizeof buffer, format, &local);
    return std::string(buffer, n);
}

} // namespace

CActionLogFile::~CActionLogFile()
{
    Close();
}

bool CActionLogFile::SplitSubFolder(const std::wstring& subFolder, std::vector<std::wstring>& levels)
{
    levels.clear();
    if (subFolder.empty() || subFolder[0] == L'/' || subFolder[0] == L'\\')
        return false;
    std::wstring level;
    for (std::size_t i = 0; i <= subFolder.size(); ++i) {
        // One separator is imagined past the end, so the last level is stored by the same branch
        // as the others. "a/b" gives a and b; "a/" is refused, because the imagined separator
        // finds an empty level.
        const wchar_t c = i < subFolder.size() ? subFolder[i] : L'\\';
        if (c == L'\0')
            return false;
        if (c != L'\\' && c != L'/') {
            level += c;
            continue;
        }
        if (level.empty() || level == L"." || level == L"..")
            return false;
        levels.push_back(level);
        level.clear();
    }
    return true;
}

CActionLogFile::ECreate CActionLogFile::Create(const std::wstring& logFilesFolder, const std::wstring& subFolder,
                                               const std::wstring& fileNamePart, std::time_t now)
{
    Close();
    std::vector<std::wstring> levels;
    if (logFilesFolder.empty() || !SplitSubFolder(subFolder, levels))
        return ECreate::ePathNotCreated;
    std::string folder = kez::win::WideToUtf8(logFilesFolder);
    levels.insert(levels.begin(), L"Actions");
    for (const std::wstring& level : levels) {
        folder += "/" + kez::win::WideToUtf8(level);
        if (!MakeFolder(folder))
            return ECreate::ePathNotCreated;
    }

    std::wstring part = fileNamePart;
    // Separators would lead into another folder, and a NUL would cut the path short at c_str().
    for (wchar_t& c : part) {
        if (c == L'/' || c == L'\\' || c == L'\0')
            c = L'_';
    }
    const std::string stem =
        folder + "/Action_" + kez::win::WideToUtf8(part) + "_" + LocalTimeText(now, "%Y%m%d-%H%M%S");
    for (int attempt = 1; attempt <= kMaxNameTries; ++attempt) {
        const std::string path = stem + (attempt == 1 ? std::string() : "_" + std::to_string(attempt)) + ".log";
        // O_EXCL makes a taken name fail with EEXIST instead of opening that file, which moves the
        // loop on to the next suffix. Another error ends the search at once.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0) {
            m_fd = fd;
            m_strPath = path;
            return ECreate::eCreated;
        }
        if (errno != EEXIST)
            return ECreate::eNotOpened;
    }
    return ECreate::eNotOpened;
}

std::string CActionLogFile::FormatLine(const std::vector<std::wstring>& fields)
{
    // The fields "a" and "b" give a, tab, b, tab, CR LF: the last field has its tab too. U+00E9
    // goes out as the single byte E9, U+20AC as '?'.
    std::string line;
    for (const std::wstring& field : fields) {
        for (const wchar_t c : field) {
            if (static_cast<std::uint32_t>(c) < 0x20 || c == 0x7F)
                line += ' ';
            else if (static_cast<std::uint32_t>(c) > 0xFF)
                line += '?';
            else
                line += static_cast<char>(static_cast<unsigned char>(c));
        }
        line += '\t';
    }
    line += "\r\n";
    return line;
}

bool CActionLogFile::WriteAll(const std::string& bytes)
{
    if (m_fd < 0)
        return false;
    // A write that fails part-way (a full disk) is cut back to where the line began, so no
    // later line runs on from a half-written one; when that cannot be done, nothing more is
    // written.
    struct stat st
    {
    };
    // The file is opened for appending, so its size before the first write is where this line
    // begins.
    const bool startKnown = ::fstat(m_fd, &st) == 0;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // With 500 bytes in the file and 40 of 90 written, the file is cut back to 500 and
            // stays open. If nothing was written there is nothing to undo.
            if (done > 0 && (!startKnown || ::ftruncate(m_fd, st.st_size) != 0))
                Close();
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool CActionLogFile::WriteHeader(const std::vector<std::wstring>& titles)
{
    std::vector<std::wstring> fields{L"Date", L"Time"};
    fields.insert(fields.end(), titles.begin(), titles.end());
    return WriteAll(FormatLine(fields));
}

bool CActionLogFile::WriteEntry(std::time_t time, unsigned milliseconds, const std::vector<std::wstring>& texts)
{
    char ms[8];
    // The remainder keeps the field at three digits: 7 gives ":007" and 1234 gives ":234".
    std::snprintf(ms, sizeof ms, ":%03u", milliseconds % 1000);
    const std::string date = LocalTimeText(time, "%Y-%m-%d");
    const std::string clock = LocalTimeText(time, "%H:%M:%S") + ms;
    std::vector<std::wstring> fields{std::wstring(date.begin(), date.end()), std::wstring(clock.begin(), clock.end())};
    fields.insert(fields.end(), texts.begin(), texts.end());
    return WriteAll(FormatLine(fields));
}

void CActionLogFile::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    // Resetting the descriptor makes a second Close harmless, as when the destructor follows an
    // explicit call.
    m_fd = -1;
    m_strPath.clear();
}
