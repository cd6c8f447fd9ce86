#pragma once

#include <string>

// Appends 8-bit text lines to a file, each optionally preceded by a local time stamp with
// milliseconds. Lines end in CR LF, as the console's log readers expect. The file is
// opened for appending and shared: other loggers and processes may append meanwhile,
// and each line reaches the file in one write, so lines interleave but never mix.
// Not synchronised: one thread at a time per instance.
class CLogger
{
public:
    explicit CLogger(const std::wstring& fileName = std::wstring());
    virtual ~CLogger();
    CLogger(const CLogger&) = delete;
    CLogger& operator=(const CLogger&) = delete;

    // A non-empty name that differs from the current one replaces it and closes the file;
    // with both empty the name becomes "Log.xls". Opens the current name (relative to the
    // current directory) when it is not open yet; a file created here gets mode 0600.
    bool Open(const std::wstring& fileName);
    void Close();

    // One line: with timeStamp "YYYY-MM-DD hh:mm:ss:mmm" and separator before the text.
    // False when the logger is not open (after a reopen, when reopen is set) or the line
    // could not be written completely.
    virtual bool Write(const std::string& text, bool reopen, bool flush, bool timeStamp, const std::string& separator);

    bool IsOpen() const { return m_fd >= 0; }
    // Set by a failed open, write or close; cleared by a successful open.
    bool Failed() const { return m_bFailed; }
    const std::wstring& GetFileName() const { return m_strFileName; }
    // The events log keeps the reason of a failed set-up in the name ("I 1", ...).
    // A name that differs from the current one closes the file, as Open does.
    void SetFileName(const std::wstring& fileName);

private:
    int m_fd = -1;
    bool m_bFailed = false;
    std::wstring m_strFileName;
};
