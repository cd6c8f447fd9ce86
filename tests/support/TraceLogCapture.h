#pragma once

// Header only: for test programs that link ACE (through the utility library).

#include <ace/Log_Msg.h>
#include <ace/Log_Msg_Callback.h>
#include <ace/Log_Record.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace kez::test {

// The calling thread's trace-log lines while it lives, with their priorities.
class TraceLogCapture : public ACE_Log_Msg_Callback
{
public:
    TraceLogCapture()
    {
        m_previous = ACE_LOG_MSG->msg_callback(this);
        m_hadCallbackFlag = (ACE_LOG_MSG->flags() & ACE_Log_Msg::MSG_CALLBACK) != 0;
        ACE_LOG_MSG->set_flags(ACE_Log_Msg::MSG_CALLBACK);
    }
    ~TraceLogCapture() override
    {
        if (!m_hadCallbackFlag)
            ACE_LOG_MSG->clr_flags(ACE_Log_Msg::MSG_CALLBACK);
        ACE_LOG_MSG->msg_callback(m_previous);
    }
    TraceLogCapture(const TraceLogCapture&) = delete;
    TraceLogCapture& operator=(const TraceLogCapture&) = delete;

    void log(ACE_Log_Record& record) override
    {
        m_lines.emplace_back(static_cast<ACE_Log_Priority>(record.type()), record.msg_data());
    }

    // How many lines of that priority hold text.
    std::size_t CountHolding(const std::string& text, ACE_Log_Priority priority = LM_WARNING) const
    {
        std::size_t count = 0;
        for (const auto& [linePriority, line] : m_lines)
            count += linePriority == priority && line.find(text) != std::string::npos ? 1 : 0;
        return count;
    }

private:
    ACE_Log_Msg_Callback* m_previous = nullptr;
    bool m_hadCallbackFlag = false;
    std::vector<std::pair<ACE_Log_Priority, std::string>> m_lines;
};

} // namespace kez::test
