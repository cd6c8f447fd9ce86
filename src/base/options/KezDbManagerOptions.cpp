#include "base/options/KezDbManagerOptions.h"

namespace {

// The user's temporary folder, when there is one, is what the stored placeholder means.
bool IsSystemTempPath(const std::wstring& folder)
{
    const std::wstring temp = COptionsImportGeneral::GetSystemTempPath();
    return !temp.empty() && folder == temp;
}

void ReplacePlaceholder(COptionsImportGeneral& options)
{
    if (options.GetOptionString(COptionsImportGeneral::idTempBaseDir) ==
        COptionsImportGeneral::g_szSystemTempPathMarker)
        options.SetOptionValue<std::wstring>(COptionsImportGeneral::idTempBaseDir,
                                             COptionsImportGeneral::GetSystemTempPath());
}

} // namespace

CKezDbManagerOptions::CKezDbManagerOptions() = default;

CKezDbManagerOptions::~CKezDbManagerOptions() = default;

template <class T, class Make, class AfterLoad>
T* CKezDbManagerOptions::GetSet(CSetSlot<T>& slot, Make make, AfterLoad afterLoad)
{
    CVLightLockGuard guard(slot.m_lock);
    if (!slot.m_pCurrent) {
        slot.m_pOwned = make();
        slot.m_pOwned->LockAndLoad();
        afterLoad(*slot.m_pOwned);
        slot.m_pCurrent = slot.m_pOwned.get();
    }
    return slot.m_pCurrent;
}

template <class T> void CKezDbManagerOptions::SetSet(CSetSlot<T>& slot, T& options)
{
    CVLightLockGuard guard(slot.m_lock);
    options.LockAndWrite(slot.m_pCurrent);
}

COptionsGeneralStartup* CKezDbManagerOptions::GetOptionsGeneralStartup()
{
    return GetSet(m_generalStartup, [] { return std::make_unique<COptionsGeneralStartup>(HKEY_CURRENT_USER); });
}

COptionsGeneralLook* CKezDbManagerOptions::GetOptionsGeneralLook()
{
    return GetSet(m_generalLook, [] { return std::make_unique<COptionsGeneralLook>(HKEY_CURRENT_USER); });
}

COptionsGeneralLogin* CKezDbManagerOptions::GetOptionsGeneralLogin()
{
    return GetSet(m_generalLogin, [] { return std::make_unique<COptionsGeneralLogin>(); });
}

COptionsGeneralTimeouts* CKezDbManagerOptions::GetOptionsGeneralTimeouts()
{
    return GetSet(m_generalTimeouts, [] { return std::make_unique<COptionsGeneralTimeouts>(); });
}

COptionsGeneralDbI* CKezDbManagerOptions::BindOptionsGeneralDbI()
{
    return GetSet(m_generalDbI, [] { return std::make_unique<COptionsGeneralDbI>(); });
}

COptionsGeneralDDC* CKezDbManagerOptions::GetDDCOptions()
{
    return GetSet(m_generalDDC, [] { return std::make_unique<COptionsGeneralDDC>(HKEY_CURRENT_USER); });
}

COptionsMonitorWarnings* CKezDbManagerOptions::GetOptionsMonitorWarnings()
{
    return GetSet(
        m_monitorWarnings, [] { return std::make_unique<COptionsMonitorWarnings>(HKEY_CURRENT_USER); },
        [](COptionsMonitorWarnings& options) { options.CorrectValues(); });
}

COptionsMonitorDisplay* CKezDbManagerOptions::GetOptionsMonitorDisplay()
{
    return GetSet(m_monitorDisplay, [] { return std::make_unique<COptionsMonitorDisplay>(HKEY_CURRENT_USER); });
}

COptionsImportGeneral* CKezDbManagerOptions::GetOptionsImportGeneral()
{
    return GetSet(
        m_importGeneral, [] { return std::make_unique<COptionsImportGeneral>(HKEY_CURRENT_USER); },
        [](COptionsImportGeneral& options) { ReplacePlaceholder(options); });
}

COptionsKezGeneral* CKezDbManagerOptions::GetOptionsKezGeneral()
{
    return GetSet(m_kezGeneral, [] { return std::make_unique<COptionsKezGeneral>(HKEY_CURRENT_USER); });
}

COptionsAgentsDeploy* CKezDbManagerOptions::GetOptionsAgentsDeploy()
{
    return GetSet(m_agentsDeploy, [] { return std::make_unique<COptionsAgentsDeploy>(HKEY_CURRENT_USER); });
}

COptionsLoginProfiles* CKezDbManagerOptions::GetOptionsLoginProfiles()
{
    return GetSet(m_loginProfiles, [] { return std::make_unique<COptionsLoginProfiles>(HKEY_CURRENT_USER); });
}

COptionsImportTavik* CKezDbManagerOptions::GetOptionsImportTavik()
{
    return GetSet(m_importTavik, [] { return std::make_unique<COptionsImportTavik>(HKEY_CURRENT_USER); });
}

COptionsLogging* CKezDbManagerOptions::GetOptionsLogging()
{
    return GetSet(m_logging, [] { return std::make_unique<COptionsLogging>(HKEY_CURRENT_USER); });
}

COptionsArchivesGeneral* CKezDbManagerOptions::GetOptionsArchivesGeneral()
{
    return GetSet(m_archivesGeneral, [] { return std::make_unique<COptionsArchivesGeneral>(HKEY_CURRENT_USER); });
}

COptionsArchivesImport* CKezDbManagerOptions::GetOptionsArchivesImport()
{
    return GetSet(m_archivesImport, [] { return std::make_unique<COptionsArchivesImport>(HKEY_CURRENT_USER); });
}

COptionsArchivesExport* CKezDbManagerOptions::GetOptionsArchivesExport()
{
    // The current set starts without the default template; Load supplies it when the
    // registry holds none.
    return GetSet(m_archivesExport, [] { return std::make_unique<COptionsArchivesExport>(false, HKEY_CURRENT_USER); });
}

COptionsInternal* CKezDbManagerOptions::GetOptionsInternal()
{
    return GetSet(m_internal, [] { return std::make_unique<COptionsInternal>(HKEY_CURRENT_USER); });
}

void CKezDbManagerOptions::SetOptionsGeneralStartup(COptionsGeneralStartup& options)
{
    SetSet(m_generalStartup, options);
}

void CKezDbManagerOptions::SetOptionsGeneralLook(COptionsGeneralLook& options)
{
    SetSet(m_generalLook, options);
}

void CKezDbManagerOptions::SetOptionsGeneralLogin(COptionsGeneralLogin& options)
{
    SetSet(m_generalLogin, options);
}

void CKezDbManagerOptions::SetOptionsGeneralTimeouts(COptionsGeneralTimeouts& options)
{
    SetSet(m_generalTimeouts, options);
}

void CKezDbManagerOptions::SetOptionsGeneralDbI(COptionsGeneralDbI& options)
{
    SetSet(m_generalDbI, options);
}

void CKezDbManagerOptions::SetOptionsGeneralDDC(COptionsGeneralDDC& options)
{
    SetSet(m_generalDDC, options);
}

void CKezDbManagerOptions::SetOptionsMonitorWarnings(COptionsMonitorWarnings& options)
{
    SetSet(m_monitorWarnings, options);
}

void CKezDbManagerOptions::SetOptionsMonitorDisplay(COptionsMonitorDisplay& options)
{
    SetSet(m_monitorDisplay, options);
}

void CKezDbManagerOptions::SetOptionsImportGeneral(COptionsImportGeneral& options)
{
    CVLightLockGuard guard(m_importGeneral.m_lock);
    if (IsSystemTempPath(options.GetOptionString(COptionsImportGeneral::idTempBaseDir)))
        options.SetOptionValue<std::wstring>(COptionsImportGeneral::idTempBaseDir,
                                             COptionsImportGeneral::g_szSystemTempPathMarker);
    // The placeholder goes before the current set's lock is left, so readers never see it.
    COptionsImportGeneral* current = m_importGeneral.m_pCurrent;
    options.LockAndWrite(current, [&] {
        if (current && current->GetOptionString(COptionsImportGeneral::idTempBaseDir) ==
                           COptionsImportGeneral::g_szSystemTempPathMarker) {
            ReplacePlaceholder(*current);
            ReplacePlaceholder(options);
        }
    });
}

void CKezDbManagerOptions::SetOptionsKezGeneral(COptionsKezGeneral& options)
{
    SetSet(m_kezGeneral, options);
}

void CKezDbManagerOptions::SetOptionsAgentsDeploy(COptionsAgentsDeploy& options)
{
    SetSet(m_agentsDeploy, options);
}

void CKezDbManagerOptions::SetOptionsLoginProfiles(COptionsLoginProfiles& options)
{
    SetSet(m_loginProfiles, options);
}

void CKezDbManagerOptions::SetOptionsImportTavik(COptionsImportTavik& options)
{
    SetSet(m_importTavik, options);
}

void CKezDbManagerOptions::SetOptionsLogging(COptionsLogging& options)
{
    SetSet(m_logging, options);
}

void CKezDbManagerOptions::SetOptionsArchivesGeneral(COptionsArchivesGeneral& options)
{
    SetSet(m_archivesGeneral, options);
}

void CKezDbManagerOptions::SetOptionsArchivesImport(COptionsArchivesImport& options)
{
    SetSet(m_archivesImport, options);
}

void CKezDbManagerOptions::SetOptionsArchivesExport(COptionsArchivesExport& options)
{
    SetSet(m_archivesExport, options);
}

void CKezDbManagerOptions::SetOptionsInternal(COptionsInternal& options)
{
    SetSet(m_internal, options);
}
