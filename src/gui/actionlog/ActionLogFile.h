#pragma once

// The log file of an action-log window: a header line with the column titles, then one
// line per processed entry, each field followed by a tab, lines ending in CR LF, 8-bit text
// (ISO 8859-1; a character beyond it is written as '?'). The file is made exclusively with
// mode 0600 and only appended to; every line goes out in one write, so a process killed at
// any moment leaves only whole lines, and a write that fails part-way is cut back to the
// line's start. Control characters inside a field (tabs, CR and LF
// among them) become blanks, so a field can never split a line.

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

class CActionLogFile
{
public:
    enum class ECreate
    {
        eCreated,
        ePathNotCreated, // the folder could not be had or made, or the sub-folder is not a plain relative path
        eNotOpened,      // no free name, or the file could not be made
    };

    CActionLogFile() = default;
    ~CActionLogFile();
    CActionLogFile(const CActionLogFile&) = delete;
    CActionLogFile& operator=(const CActionLogFile&) = delete;

    // Makes logFilesFolder/Actions/subFolder level by level ('\' and '/' both separate
    // levels; an empty, "." or ".." level refuses the path) and in it
    // "Action_" + fileNamePart + "_" + %Y%m%d-%H%M%S of the local time + ".log"; when that
    // name is taken, "_2", "_3", ... go before ".log". A '/' or '\' in fileNamePart becomes '_'.
    ECreate Create(const std::wstring& logFilesFolder, const std::wstring& subFolder, const std::wstring& fileNamePart,
                   std::time_t now);
    bool IsOpen() const { return m_fd >= 0; }
    const std::string& GetPath() const { return m_strPath; }

    // "Date", "Time", then the titles.
    bool WriteHeader(const std::vector<std::wstring>& titles);
    // %Y-%m-%d, %H:%M:%S + ":" + milliseconds (three digits), then the texts.
    bool WriteEntry(std::time_t time, unsigned milliseconds, const std::vector<std::wstring>& texts);
    void Close();

    // The bytes of one line of fields.
    static std::string FormatLine(const std::vector<std::wstring>& fields);
    // False for an empty path, an absolute one, or one with an empty, "." or ".." level or a NUL.
    static bool SplitSubFolder(const std::wstring& subFolder, std::vector<std::wstring>& levels);

private:
    bool WriteAll(const std::string& bytes);

    int m_fd = -1;
    std::string m_strPath;
};
