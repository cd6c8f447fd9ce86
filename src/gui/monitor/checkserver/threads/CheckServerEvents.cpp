/*
 * Defines the two message numbers and ties each to the record type its lParam carries, so a new
 * payload type must be changed here too. They are set during static initialisation and must not be
 * used before it.
 */
#include "gui/monitor/checkserver/threads/CheckServerEvents.h"

#include "base/platform/win/Messages.h"
#include "gui/monitor/checkserver/threads/VThreadCheckServerCoordinator.h"
#include "gui/monitor/checkserver/threads/VThreadFixErrors.h"

const UINT CVThreadCheckServerCoordinator::m_stcuiEventMessage =
    kez::win::RegisterWindowMessageOwned<SCheckServerEvent>(L"CVThreadCheckServerCoordinator::m_stcuiEventMessage",
                                                            kez::win::EParamOwner::LParam);

const UINT CVThreadFixErrors::m_stcuiEventMessage = kez::win::RegisterWindowMessageOwned<SFixErrorsEvent>(
    L"CVThreadFixErrors::m_stcuiEventMessage", kez::win::EParamOwner::LParam);
