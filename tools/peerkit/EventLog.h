#pragma once

// One flushed line per event, appended to the file when one is named and, with echo, written
// to standard output too.
// Control bytes and backslashes of wire texts are escaped (Escaped).

#include <cstdio>
#include <mutex>
#include <string>

namespace kez::peerkit {

class CEventLog
{
public:
    explicit CEventLog(const std::string& file, bool echo = true);
    ~CEventLog();
    CEventLog(const CEventLog&) = delete;
    CEventLog& operator=(const CEventLog&) = delete;

    void Line(const std::string& line);
    bool Echoes() const { return m_echo; }

    // "\\", "\n", "\r", "\t" and "\xNN" for the other bytes below 0x20 and 0x7F.
    static std::string Escaped(const std::string& bytes);

private:
    std::mutex m_mutex;
    std::FILE* m_file = nullptr;
    const bool m_echo;
};

} // namespace kez::peerkit
