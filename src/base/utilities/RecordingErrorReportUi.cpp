#include "base/utilities/RecordingErrorReportUi.h"

#include "base/platform/singles/ApplicationName.h"
#include "base/utilities/TextConversion.h"

#include <cstdio>
#include <utility>

namespace KezDebug {

namespace {

void Echo(const SRecordedBox& box)
{
    const std::string text = kez::utils::WideToUtf8(box.caption) + ": " + kez::utils::WideToUtf8(box.text);
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
}

} // namespace

std::wstring NonBlockingCaption(int type, const std::wstring& caption)
{
    if (!caption.empty())
        return caption;
    switch (type) {
    case MB_ICONERROR:
        return L"Error";
    case MB_ICONWARNING:
        return L"Warning";
    case MB_ICONINFORMATION:
        return L"Info";
    default:
        return caption;
    }
}

CRecordingErrorReportUi::CRecordingErrorReportUi() : m_strApplicationName(::GetApplicationName(false)) {}

void CRecordingErrorReportUi::Reset()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_reports.clear();
    m_strApplicationName = ::GetApplicationName(false);
    m_onMessageBox = nullptr;
    m_onCloseMainWindow = nullptr;
    m_onAbort = nullptr;
    m_bHasApplication = true;
    m_bHasMainWindow = true;
    m_bFatalErrorReported = false;
    m_bAbortHookCalled = false;
    m_bEcho = true;
    m_iAnswer = 0;
    m_iAbortHookCalls = 0;
    m_iCloseCalls = 0;
}

void CRecordingErrorReportUi::SetApplicationName(const std::wstring& name)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_strApplicationName = name;
}

void CRecordingErrorReportUi::SetOnMessageBox(std::function<void(const SErrorReport&)> callback)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_onMessageBox = std::move(callback);
}

void CRecordingErrorReportUi::SetOnCloseMainWindow(std::function<void()> callback)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_onCloseMainWindow = std::move(callback);
}

void CRecordingErrorReportUi::SetOnAbort(std::function<void()> callback)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_onAbort = std::move(callback);
}

std::vector<SRecordedReport> CRecordingErrorReportUi::GetReports() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return {m_reports.begin(), m_reports.end()};
}

std::size_t CRecordingErrorReportUi::GetReportCount() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_reports.size();
}

SRecordedReport CRecordingErrorReportUi::GetLastReport() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_reports.empty() ? SRecordedReport() : m_reports.back();
}

int CRecordingErrorReportUi::DefaultAnswer(UINT type)
{
    static const int buttons[][3] = {
        {IDOK, 0, 0},                       // MB_OK
        {IDOK, IDCANCEL, 0},                // MB_OKCANCEL
        {IDABORT, IDRETRY, IDIGNORE},       // MB_ABORTRETRYIGNORE
        {IDYES, IDNO, IDCANCEL},            // MB_YESNOCANCEL
        {IDYES, IDNO, 0},                   // MB_YESNO
        {IDRETRY, IDCANCEL, 0},             // MB_RETRYCANCEL
        {IDCANCEL, IDTRYAGAIN, IDCONTINUE}, // MB_CANCELTRYCONTINUE
    };
    const UINT kind = type & MB_TYPEMASK;
    if (kind > MB_CANCELTRYCONTINUE)
        return IDOK;
    const UINT index = (type & MB_DEFMASK) >> 8;
    const int answer = index < 3 ? buttons[kind][index] : 0;
    return answer ? answer : buttons[kind][0];
}

std::wstring CRecordingErrorReportUi::GetApplicationName()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_strApplicationName;
}

void CRecordingErrorReportUi::OnAbort()
{
    ++m_iAbortHookCalls;
    std::function<void()> callback;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        callback = m_onAbort;
    }
    if (callback)
        callback();
}

SRecordedReport& CRecordingErrorReportUi::AddRecord(SRecordedReport record)
{
    if (m_reports.size() >= kMaxKeptReports)
        m_reports.pop_front();
    return m_reports.emplace_back(std::move(record));
}

void CRecordingErrorReportUi::OnReport(const SErrorReport& report)
{
    std::lock_guard<std::mutex> lock(m_lock);
    AddRecord(SRecordedReport{report, {}});
}

void CRecordingErrorReportUi::AddBox(const SRecordedBox& box)
{
    if (m_bEcho)
        Echo(box);
    std::lock_guard<std::mutex> lock(m_lock);
    SRecordedReport& record = m_reports.empty() ? AddRecord(SRecordedReport()) : m_reports.back();
    record.boxes.push_back(box);
}

int CRecordingErrorReportUi::MessageBox(const SErrorReport& report, const std::wstring& text,
                                        const std::wstring& caption, UINT type)
{
    const int set = m_iAnswer;
    const int answer = set ? set : DefaultAnswer(type);
    AddBox(SRecordedBox{text, caption, type, false, answer});
    std::function<void(const SErrorReport&)> callback;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        callback = m_onMessageBox;
    }
    if (callback)
        callback(report);
    return answer;
}

void CRecordingErrorReportUi::MessageBoxNonBlocking(const SErrorReport& report, const std::wstring& text, int type,
                                                    const std::wstring& caption)
{
    AddBox(SRecordedBox{text, NonBlockingCaption(type, caption), static_cast<UINT>(type), true, 0});
}

bool CRecordingErrorReportUi::CloseMainWindow()
{
    if (!m_bHasMainWindow)
        return false;
    ++m_iCloseCalls;
    std::function<void()> callback;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        callback = m_onCloseMainWindow;
    }
    if (callback)
        callback();
    return true;
}

CRecordingErrorReportUi& GetRecordingErrorReportUi()
{
    static CRecordingErrorReportUi* const ui = new CRecordingErrorReportUi();
    return *ui;
}

} // namespace KezDebug
