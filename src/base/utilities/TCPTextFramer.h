#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Cuts a received byte stream into texts closed by one NUL byte. TCP cuts the stream
// wherever it likes, so a text may come in many reads and one read may hold many texts:
// an unclosed tail waits for the next read. Empty texts (runs of NULs) carry nothing and
// are skipped. A text may hold at most the cap's bytes; past that the stream is taken as
// broken, since a peer that never closes its text would otherwise grow the tail without end.
class CTCPTextFramer
{
public:
    explicit CTCPTextFramer(std::size_t maxTextBytes);

    // Appends the bytes and adds each text they close to texts, in order. False when a
    // text outgrows the cap; texts closed before it are still added, and the framer
    // then refuses everything until Reset.
    bool Append(const char* data, std::size_t size, std::vector<std::string>& texts);

    void Reset();

    std::size_t GetMaxTextBytes() const { return m_maxTextBytes; }
    std::size_t GetPendingBytes() const { return m_pending.size(); }
    bool IsOverflowed() const { return m_bOverflowed; }

private:
    const std::size_t m_maxTextBytes;
    std::string m_pending;
    bool m_bOverflowed = false;
};
