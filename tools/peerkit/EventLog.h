#pragma once

// One flushed line per event, to standard output and, when a file is named, appended to it.
// Control bytes and backslashes of wire texts are escaped (Escaped).

#include <cstdio>
#include <mutex>
#include <string>

namespace kez::peerkit {

class CEventLog
{
public:
    explicit CEventLog(const std::string& file);
    ~CEventLog();
    CEventLog(const CEventLog&) = delete;
    CEventLog& operator=(const CEventLog&) = delete;

    void Line(const std::string& line);

    // "\\", "\n", "\r", "\t" and "\xNN" for the other bytes below 0x20 and 0x7F.
    static std::string Escaped(const std::string& bytes);

private:
    std::mutex m_mutex;
    std::FILE* m_file = nullptr;
};

} // namespace kez::peerkit
