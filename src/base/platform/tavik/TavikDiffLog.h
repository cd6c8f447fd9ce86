#pragma once

// The log file of the diff executor: lines appended to one file, created 0600 when new (with
// missing folders 0700), never opened through a symbolic link.

#include <string>

namespace KezQZTavikDiff::detail {

class CDiffLog
{
public:
    // path: UTF-8; empty writes nothing. The file is opened on the first line.
    explicit CDiffLog(std::string path) : m_path(std::move(path)) {}
    ~CDiffLog();
    CDiffLog(const CDiffLog&) = delete;
    CDiffLog& operator=(const CDiffLog&) = delete;

    // "YYYY-MM-DD HH:MM:SS text"; line breaks in text become blanks.
    void Write(const std::string& text);

private:
    bool Open();

    std::string m_path;
    int m_fd = -1;
    bool m_failed = false;
};

} // namespace KezQZTavikDiff::detail
