/*
 * Writes each text as one line behind its UTC time, built in full before the lock is taken, so
 * that threads wait on one another just for the write and the flush.
 */
#include "StampedLog.h"

#include "Printable.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace kez::qzserver {

void StampedLog::Write(const std::string& text)
{
    const std::string stamped = UtcTimestamp() + " " + Printable(text) + "\n";
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_out << stamped << std::flush;
}

std::string StampedLog::UtcTimestamp()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    ::gmtime_r(&seconds, &utc);
    char text[40];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    // Pads to three digits, so 7 becomes ".007Z"; the text up to the seconds takes 19 of the 40
    // bytes.
    std::snprintf(text + length, sizeof text - length, ".%03dZ", static_cast<int>(millis));
    return text;
}

} // namespace kez::qzserver
