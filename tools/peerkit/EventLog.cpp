/*
 * Writes each event as one flushed line to standard output and an optional append file under one
 * mutex; the line goes out as given, so wire text has to pass through Escaped beforehand to stay
 * on one line.
 */
#include "peerkit/EventLog.h"

#include <iostream>

namespace kez::peerkit {

CEventLog::CEventLog(const std::string& file)
{
    if (!file.empty())
        m_file = std::fopen(file.c_str(), "a");
}

CEventLog::~CEventLog()
{
    if (m_file != nullptr)
        std::fclose(m_file);
}

void CEventLog::Line(const std::string& line)
{
    std::lock_guard lock(m_mutex);
    std::cout << line << '\n' << std::flush;
    if (m_file != nullptr) {
        std::fputs((line + "\n").c_str(), m_file);
        std::fflush(m_file);
    }
}

std::string CEventLog::Escaped(const std::string& bytes)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string text;
    for (const char c : bytes) {
        // Unsigned, since where char is signed a byte from 0x80 up would compare below 0x20; this
        // way UTF-8 passes unchanged.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\')
            text += "\\\\";
        else if (c == '\n')
            text += "\\n";
        else if (c == '\r')
            text += "\\r";
        else if (c == '\t')
            text += "\\t";
        else if (byte < 0x20 || byte == 0x7F)
            text += std::string("\\x") + kHex[byte >> 4] + kHex[byte & 0xF];
        else
            text += c;
    }
    return text;
}

} // namespace kez::peerkit
