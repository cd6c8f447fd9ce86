#pragma once

#include <mutex>
#include <ostream>
#include <string>

namespace kez::qzserver {

// Lines of several threads on one stream, one at a time, each after its time and escaped
// (Printable), since they carry names that clients chose.
class StampedLog
{
public:
    explicit StampedLog(std::ostream& out) : m_out(out) {}
    StampedLog(const StampedLog&) = delete;
    StampedLog& operator=(const StampedLog&) = delete;

    void Write(const std::string& text);

    // Now in UTC, such as "2026-03-01T12:34:56.789Z".
    static std::string UtcTimestamp();

private:
    std::ostream& m_out;
    std::mutex m_mutex;
};

} // namespace kez::qzserver
