#pragma once

// Internal switches that no preference page shows: "-internal\options\internal", a
// sibling of the program's registry root key. Switches that nothing reads are still
// loaded and written with the set.

#include "base/options/OptionsRegistryBased.h"

class COptionsInternal : public COptionsRegistryBased
{
public:
    static constexpr unsigned int idDoLogUpdateInDBEngine = 0;
    static constexpr unsigned int idDoLogUserTablesExecuteResult = 1;
    // When false only the deploy agent of the local computer can be configured.
    static constexpr unsigned int idAllowConfiguringOfNonLocalDeployAgents = 2;
    // Sizes and history switches of the two session pools made at start-up.
    static constexpr unsigned int idNoOfExecuteSessions = 3;
    static constexpr unsigned int idDoEnableHistoryForExecuteSessions = 4;
    static constexpr unsigned int idNoOfWorkerSessions = 5;
    static constexpr unsigned int idDoEnableHistoryForWorkerSessions = 6;
    // Ctrl+L on the login preference page logs in to the selected server.
    static constexpr unsigned int idDoAllowLoginWithCtrlLFromPreferencesGeneralLogin = 7;
    static constexpr unsigned int idUseExplorerStyleForListAndTreeCtrl = 8;
    // The user and group editors ask before discarding changes on cancel.
    static constexpr unsigned int idDoConfirmEditCancel = 9;
    static constexpr unsigned int idDoAskAboutKeepingStuffOnClipboard = 10;
    static constexpr unsigned int idDoKeepStuffOnClipboard = 11;
    static constexpr unsigned int idUseQuickInfo = 12;

    explicit COptionsInternal(HKEY rootKey);
    ~COptionsInternal() override;
};
