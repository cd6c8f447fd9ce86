#include "gui/controls/KezDbServerListForControlsBase.h"

#include "base/utilities/KezDebug.h"

CKezDbServerListForControlsBase::CKezDbServerListForControlsBase(bool doCallPostAttachServer,
                                                                 bool doCallPreDetachServer,
                                                                 bool doCallOnPostAttachServer,
                                                                 bool doCallOnPreDetachServer)
    : CKezDbServerList(doCallPostAttachServer, doCallPreDetachServer),
      the_bDoCallOnPostAttachServer(doCallOnPostAttachServer), the_bDoCallOnPreDetachServer(doCallOnPreDetachServer)
{
}

CKezDbServerListForControlsBase::~CKezDbServerListForControlsBase() = default;

bool CKezDbServerListForControlsBase::OnPostAttachServer(CKezDbServer* /*server*/)
{
    if (the_bDoCallOnPostAttachServer)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion,
                         L"You must overwrite this method in your derived class if you specified "
                         L"'the_bDoCallOnPostAttachServer = true' in the constructor!",
                         false);
    return true;
}

bool CKezDbServerListForControlsBase::OnPreDetachServer(CKezDbServer* /*server*/)
{
    if (the_bDoCallOnPreDetachServer)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion,
                         L"You must overwrite this method in your derived class if you specified "
                         L"'the_bDoCallOnPreDetachServer = true' in the constructor!",
                         false);
    return true;
}

void CKezDbServerListForControlsBase::OnPostRemoveServerFromCb(CKezDbServer* /*server*/) {}
