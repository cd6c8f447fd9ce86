#pragma once

#include "base/abstractdata/VJobArchive.h"
#include "base/abstractdata/VJobMessageArchiveFinished.h"
#include "base/platform/win/Messages.h"

// The base of each archive job kind T: cloning, posting and the finished message, once
// for all kinds. T adds its fields and Run.
template <class T> class CVJobArchiveClonable : public CVJobArchive
{
public:
    using CVJobArchive::CVJobArchive;

    CVJob* Clone() const override { return new T(static_cast<const T&>(*this)); }

    bool PostMessage(UINT messageId, CVJobMessage* pMessage) override
    {
        if (!m_hWndReceiver) {
            delete pMessage;
            return true;
        }
        if (!pMessage)
            return false;
        if (PostMessageW(m_hWndReceiver, messageId, reinterpret_cast<WPARAM>(pMessage), 0))
            return true;
        delete pMessage;
        return false;
    }

    CVJobMessageFinished* CreateFinishedMessage() const override
    {
        return new CVJobMessageArchiveFinished(m_uiJobType, m_Archive, m_pUserData);
    }

protected:
    CVJobArchiveClonable(const CVJobArchiveClonable&) = default;
};
