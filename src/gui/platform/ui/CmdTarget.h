#pragma once

#include "gui/platform/ui/MessageMap.h"

// The base of everything that receives commands: windows, threads and the application.
class CCmdTarget
{
public:
    CCmdTarget() = default;
    virtual ~CCmdTarget() = default;
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;

    // Runs the handler of this target's map for the command (nCode CN_COMMAND or a control
    // notification code) or its update-UI request (CN_UPDATE_COMMAND_UI, pExtra the
    // CCmdUI). With pHandlerInfo it only says whether a handler exists and where.
    // Overrides route further (a frame to its view first, then itself, then the
    // application).
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

    void BeginWaitCursor();
    void EndWaitCursor();
    void RestoreWaitCursor();

    // The first entry for the message along the class chain, derived classes first; null
    // when none handles it.
    const AFX_MSGMAP_ENTRY* FindMessageEntry(UINT message) const;

protected:
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;
};
