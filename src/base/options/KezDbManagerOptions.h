#pragma once

// The process-wide options object: the one current copy of each option set, bound and
// loaded from the current user's tree on first use, and the only way to store an edited
// copy. Each set has a light lock of its own that serialises its Get and Set; different
// sets never wait for each other. A Set assigns into the current set under that set's
// own lock as well; threads other than the storing one read a current set through
// CopyValue, which takes the same lock, never through a reference to a value.
//
// Lock order: loading the login profiles reads the deploy-agent options, so the login
// profiles' lock may be held while the deploy-agent lock is taken, never the reverse. A
// Set takes the slot's lock, then the given copy's, then the current set's.

#include "base/options/OptionsAgentsDeploy.h"
#include "base/options/OptionsArchivesExport.h"
#include "base/options/OptionsArchivesGeneral.h"
#include "base/options/OptionsArchivesImport.h"
#include "base/options/OptionsGeneralDDC.h"
#include "base/options/OptionsGeneralDbI.h"
#include "base/options/OptionsGeneralLogin.h"
#include "base/options/OptionsGeneralLook.h"
#include "base/options/OptionsGeneralStartup.h"
#include "base/options/OptionsGeneralTimeouts.h"
#include "base/options/OptionsImportGeneral.h"
#include "base/options/OptionsImportTavik.h"
#include "base/options/OptionsInternal.h"
#include "base/options/OptionsKezGeneral.h"
#include "base/options/OptionsLogging.h"
#include "base/options/OptionsLoginProfiles.h"
#include "base/options/OptionsMonitorDisplay.h"
#include "base/options/OptionsMonitorWarnings.h"
#include "base/utilities/LightLock.h"
#include "base/utilities/Singleton.h"

#include <memory>

// Level 4: destroyed after the servers (level 5), whose notification threads read the login
// options for their log lines until the servers are gone.
class CKezDbManagerOptions : public kez::utils::TSingleton<CKezDbManagerOptions, 4, CKezDbManagerOptions>
{
    friend class kez::utils::TSingleton<CKezDbManagerOptions, 4, CKezDbManagerOptions>;

public:
    ~CKezDbManagerOptions() override;

    // Each Get returns the current set, never null; the first call loads it. The
    // pointer stays valid as long as the options object lives (until exit).
    COptionsGeneralStartup* GetOptionsGeneralStartup();
    COptionsGeneralLook* GetOptionsGeneralLook();
    COptionsGeneralLogin* GetOptionsGeneralLogin();
    COptionsGeneralTimeouts* GetOptionsGeneralTimeouts();
    COptionsGeneralDbI* BindOptionsGeneralDbI();
    COptionsGeneralDDC* GetDDCOptions();
    COptionsMonitorWarnings* GetOptionsMonitorWarnings();
    COptionsMonitorDisplay* GetOptionsMonitorDisplay();
    COptionsImportGeneral* GetOptionsImportGeneral();
    COptionsKezGeneral* GetOptionsKezGeneral();
    COptionsImportTavik* GetOptionsImportTavik();
    COptionsLogging* GetOptionsLogging();
    COptionsAgentsDeploy* GetOptionsAgentsDeploy();
    COptionsLoginProfiles* GetOptionsLoginProfiles();
    COptionsArchivesGeneral* GetOptionsArchivesGeneral();
    COptionsArchivesImport* GetOptionsArchivesImport();
    COptionsArchivesExport* GetOptionsArchivesExport();
    COptionsInternal* GetOptionsInternal();

    // Each Set writes the values of the given copy that differ from the current set and
    // makes the current set equal to it. The copy's own lock is taken for the write.
    // Without a current set (no Get yet) every value is written.
    void SetOptionsGeneralStartup(COptionsGeneralStartup& options);
    void SetOptionsGeneralLook(COptionsGeneralLook& options);
    void SetOptionsGeneralLogin(COptionsGeneralLogin& options);
    void SetOptionsGeneralTimeouts(COptionsGeneralTimeouts& options);
    void SetOptionsGeneralDbI(COptionsGeneralDbI& options);
    void SetOptionsGeneralDDC(COptionsGeneralDDC& options);
    void SetOptionsMonitorWarnings(COptionsMonitorWarnings& options);
    void SetOptionsMonitorDisplay(COptionsMonitorDisplay& options);
    // The user's temporary folder in TempBaseDir is stored as the placeholder; the
    // current set and the given copy keep showing the folder.
    void SetOptionsImportGeneral(COptionsImportGeneral& options);
    void SetOptionsKezGeneral(COptionsKezGeneral& options);
    void SetOptionsImportTavik(COptionsImportTavik& options);
    void SetOptionsLogging(COptionsLogging& options);
    // The two list sets refuse a write without a current set (no Get yet).
    void SetOptionsAgentsDeploy(COptionsAgentsDeploy& options);
    void SetOptionsLoginProfiles(COptionsLoginProfiles& options);
    void SetOptionsArchivesGeneral(COptionsArchivesGeneral& options);
    void SetOptionsArchivesImport(COptionsArchivesImport& options);
    void SetOptionsArchivesExport(COptionsArchivesExport& options);
    void SetOptionsInternal(COptionsInternal& options);

private:
    template <class T> struct CSetSlot
    {
        std::unique_ptr<T> m_pOwned;
        T* m_pCurrent = nullptr;
        CVLightLock m_lock;
    };

    CKezDbManagerOptions();

    // Binds on first use: builds the set with make() on the current user's tree, loads it
    // and runs afterLoad on it, all with the slot's lock held.
    template <class T, class Make, class AfterLoad> T* GetSet(CSetSlot<T>& slot, Make make, AfterLoad afterLoad);
    template <class T, class Make> T* GetSet(CSetSlot<T>& slot, Make make)
    {
        return GetSet(slot, make, [](T&) {});
    }
    template <class T> void SetSet(CSetSlot<T>& slot, T& options);

    CSetSlot<COptionsGeneralStartup> m_generalStartup;
    CSetSlot<COptionsGeneralLook> m_generalLook;
    CSetSlot<COptionsGeneralLogin> m_generalLogin;
    CSetSlot<COptionsGeneralTimeouts> m_generalTimeouts;
    CSetSlot<COptionsGeneralDbI> m_generalDbI;
    CSetSlot<COptionsGeneralDDC> m_generalDDC;
    CSetSlot<COptionsMonitorWarnings> m_monitorWarnings;
    CSetSlot<COptionsMonitorDisplay> m_monitorDisplay;
    CSetSlot<COptionsImportGeneral> m_importGeneral;
    CSetSlot<COptionsKezGeneral> m_kezGeneral;
    CSetSlot<COptionsImportTavik> m_importTavik;
    CSetSlot<COptionsLogging> m_logging;
    CSetSlot<COptionsAgentsDeploy> m_agentsDeploy;
    CSetSlot<COptionsLoginProfiles> m_loginProfiles;
    CSetSlot<COptionsArchivesGeneral> m_archivesGeneral;
    CSetSlot<COptionsArchivesImport> m_archivesImport;
    CSetSlot<COptionsArchivesExport> m_archivesExport;
    CSetSlot<COptionsInternal> m_internal;
};
