/*
 * Registers the internal switches with their value names, types and defaults, and adds no
 * behaviour of its own to the base class.
 */
#include "base/options/OptionsInternal.h"

#include "base/utilities/RegistryAccess.h"

// No backslash stands before "-internal": a root path ending in "Abc" gives
// "Abc-internal\options\internal", so deleting the tree below the root key leaves this set in
// place.
COptionsInternal::COptionsInternal(HKEY rootKey)
    : COptionsRegistryBased(GetRegistryRootKeyPath() + L"-internal\\options\\internal", rootKey)
{
    AddOption<bool>(idDoLogUpdateInDBEngine, L"DoLogUpdateInDBEngine", false);
    AddOption<bool>(idDoLogUserTablesExecuteResult, L"DoLogUserTablesExecuteResult", false);
    AddOption<bool>(idAllowConfiguringOfNonLocalDeployAgents, L"AllowConfiguringOfNonLocalDeployAgents", false);
    // The type limits a pool size to the range 0 to 255; the same holds for the worker sessions
    // below.
    AddOption<unsigned char>(idNoOfExecuteSessions, L"NoOfExecuteSessions", 16);
    AddOption<bool>(idDoEnableHistoryForExecuteSessions, L"DoEnableHistoryForExecuteSessions", false);
    AddOption<unsigned char>(idNoOfWorkerSessions, L"NoOfWorkerSessions", 4);
    AddOption<bool>(idDoEnableHistoryForWorkerSessions, L"DoEnableHistoryForWorkerSessions", false);
    AddOption<bool>(idDoAllowLoginWithCtrlLFromPreferencesGeneralLogin,
                    L"DoAllowLoginWithCtrlLFromPreferencesGeneralLogin", false);
    AddOption<bool>(idUseExplorerStyleForListAndTreeCtrl, L"UseExplorerStyleForListAndTreeCtrl", false);
    // The switches from here on start as true, unlike the ones above.
    AddOption<bool>(idDoConfirmEditCancel, L"DoConfirmEditCancel", true);
    AddOption<bool>(idDoAskAboutKeepingStuffOnClipboard, L"DoAskAboutKeepingStuffOnClipboard", true);
    AddOption<bool>(idDoKeepStuffOnClipboard, L"DoKeepStuffOnClipboard", true);
    AddOption<bool>(idUseQuickInfo, L"UseQuickInfo", true);
}

COptionsInternal::~COptionsInternal() = default;
