#pragma once

// The log file of one importer run: created in the log folder (made 0700 when missing) as a
// new file 0600, never through a symbolic link; one line per log entry.

#include <cstdint>
#include <string>

namespace kez::tavik {

// Makes every missing folder of path (0700); false when one cannot be made.
bool MakePrivateFolders(const std::string& path);
// Writes "YYYY-MM-DD HH:MM:SS <text>" and a line break to fd; line breaks in text become
// blanks.
void WriteStampedLine(int fd, const std::string& text);

class CRunLog
{
public:
    CRunLog() = default;
    ~CRunLog();
    CRunLog(const CRunLog&) = delete;
    CRunLog& operator=(const CRunLog&) = delete;

    // Opens a new file in folder (nothing when folder is empty); false when it cannot.
    bool Open(const std::wstring& folder, const std::string& prefix);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }
    // "YYYY-MM-DD HH:MM:SS <level> <text>"; line breaks in text become blanks.
    void Write(int level, const std::wstring& text) const;
    const std::string& Path() const { return m_path; }

private:
    int m_fd = -1;
    std::string m_path;
};

} // namespace kez::tavik
