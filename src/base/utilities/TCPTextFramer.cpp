#include "base/utilities/TCPTextFramer.h"

#include <cstring>

CTCPTextFramer::CTCPTextFramer(std::size_t maxTextBytes) : m_maxTextBytes(maxTextBytes) {}

bool CTCPTextFramer::Append(const char* data, std::size_t size, std::vector<std::string>& texts)
{
    if (m_bOverflowed)
        return false;
    std::size_t pos = 0;
    while (pos < size) {
        const void* nul = std::memchr(data + pos, '\0', size - pos);
        const std::size_t end = nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - data) : size;
        const std::size_t chunk = end - pos;
        if (m_pending.size() + chunk > m_maxTextBytes) {
            m_pending.clear();
            m_bOverflowed = true;
            return false;
        }
        if (nul == nullptr) {
            m_pending.append(data + pos, chunk);
            break;
        }
        if (m_pending.empty()) {
            if (chunk > 0)
                texts.emplace_back(data + pos, chunk);
        } else {
            m_pending.append(data + pos, chunk);
            texts.push_back(std::move(m_pending));
            m_pending.clear();
        }
        pos = end + 1;
    }
    return true;
}

void CTCPTextFramer::Reset()
{
    m_pending.clear();
    m_bOverflowed = false;
}
