/*
 * Stores a picker's current server and, as its two flags ask, calls a hook on either side of the
 * store. The hooks here do nothing but report an error when their flag is set, so a derived class
 * that turns a flag on must override the matching hook.
 */
#include "gui/controls/ChangeServerBase.h"

#include "base/utilities/KezDebug.h"

CChangeServerBase::CChangeServerBase(bool doCallOnAfterChangingServer, bool doCallOnBeforeChangingServer)
    : the_bDoCallOnAfterChangingServer(doCallOnAfterChangingServer),
      the_bDoCallOnBeforeChangingServer(doCallOnBeforeChangingServer)
{
}

CChangeServerBase::~CChangeServerBase() = default;

void CChangeServerBase::OnAfterChangingServer()
{
    if (the_bDoCallOnAfterChangingServer)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion,
                         L"You must overwrite this method in your derived class if you specified "
                         L"'the_bDoCallOnAfterChangingServer = true' in the constructor!",
                         false);
}

void CChangeServerBase::OnBeforeChangingServer()
{
    if (the_bDoCallOnBeforeChangingServer)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion,
                         L"You must overwrite this method in your derived class if you specified "
                         L"'the_bDoCallOnBeforeChangingServer = true' in the constructor!",
                         false);
}

void CChangeServerBase::ChangeCurrentServer(std::uint16_t serverId)
{
    // The old server is still the stored one while this runs, so an override can read it with
    // GetCurrentServer.
    if (the_bDoCallOnBeforeChangingServer)
        OnBeforeChangingServer();
    m_usCurrentServer = serverId;
    if (the_bDoCallOnAfterChangingServer)
        OnAfterChangingServer();
}
