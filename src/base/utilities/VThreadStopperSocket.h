#pragma once

#include "base/utilities/VThreadStopper.h"

#include <ace/OS_NS_sys_socket.h>
#include <ace/SOCK_Stream.h>

// The thread's socket stream: a stop shuts the socket down, so the body's blocking
// receive fails; the body learns of the stop from its socket alone. The descriptor is
// closed by the stopper's destructor (or by the owner once the body has ended), not by
// the stop: closed under a receive, its number could pass to another file that the
// body's next call would then read or write.
template <> class CVThreadStopper<ACE_SOCK_Stream>
{
public:
    static constexpr bool kAlwaysStopOnDestruction = true;

    CVThreadStopper() = default;
    ~CVThreadStopper()
    {
        if (m_stream.get_handle() != ACE_INVALID_HANDLE)
            m_stream.close();
    }
    CVThreadStopper(const CVThreadStopper&) = delete;
    CVThreadStopper& operator=(const CVThreadStopper&) = delete;

    ACE_SOCK_Stream& GetStream() { return m_stream; }

    void Set()
    {
        if (m_stream.get_handle() != ACE_INVALID_HANDLE)
            ACE_OS::shutdown(m_stream.get_handle(), ACE_SHUTDOWN_BOTH);
    }
    bool Reset() { return true; }
    bool IsSet() const { return false; }

private:
    ACE_SOCK_Stream m_stream;
};
