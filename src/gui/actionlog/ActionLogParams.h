/*
 * Carries the captions, icon and behaviour flags of an action-log window as plain data. The long
 * constructor sets nearly everything at once, while the default one leaves texts empty, the icon
 * id 0 and the flags false. Its flags are told apart by position alone, and an int converts to
 * bool silently: leave one flag out and continueOnError slips into showWhenFilled without a
 * compile error.
 */
#pragma once

// The parameters of an action-log window, built by every open function and copied into
// the window.

#include <cstdint>
#include <string>

struct SActionLogParams
{
    SActionLogParams() = default;
    // continueOnError: 0 hides "Automatically continue on error", an odd value shows it
    // checked, a non-zero even value unchecked. The three column flags start clear.
    SActionLogParams(std::wstring progressCaption, std::wstring title, std::wstring actionButtonText,
                     std::uint32_t iconId, bool actionIsDefault, bool iconForWindow, bool iconInDialog,
                     bool writeLogFile, bool reuse, bool showReuseOptions, bool skipDuplicates, bool closeIfNoProblems,
                     bool warnNotInserted, bool showWarnNotInserted, bool createHidden, bool statusColumn,
                     bool noRemove, bool acceptDrops, bool offerRetry, bool startImmediately, bool showWhenFilled,
                     int continueOnError = 0)
        : m_strProgressCaption(std::move(progressCaption)), m_strTitle(std::move(title)),
          m_strActionButtonText(std::move(actionButtonText)), m_uiIconId(iconId),
          m_bShowContinueOnError(continueOnError != 0), m_bActionIsDefault(actionIsDefault),
          m_bIconForWindow(iconForWindow), m_bIconInDialog(iconInDialog), m_bWriteLogFile(writeLogFile),
          m_bReuse(reuse), m_bShowReuseOptions(showReuseOptions), m_bSkipDuplicates(skipDuplicates),
          m_bCloseIfNoProblems(closeIfNoProblems), m_bWarnNotInserted(warnNotInserted),
          m_bShowWarnNotInserted(showWarnNotInserted), m_bCreateHidden(createHidden), m_bStatusColumn(statusColumn),
          m_bNoRemove(noRemove), m_bAcceptDrops(acceptDrops), m_bOfferRetry(offerRetry),
          m_bStartImmediately(startImmediately), m_bShowWhenFilled(showWhenFilled),
          m_bContinueOnError(continueOnError % 2 != 0)
    {
    }

    // Members are initialised in the order declared here, and the constructor's list follows it; a
    // new member belongs at the same place in both.
    std::wstring m_strProgressCaption;
    std::wstring m_strTitle;
    std::wstring m_strActionButtonText;
    std::uint32_t m_uiIconId = 0;
    // Derived from continueOnError together with m_bContinueOnError: 0 gives false and false, 1
    // gives true and true, 2 gives true here and false there.
    bool m_bShowContinueOnError = false;
    bool m_bActionIsDefault = false;
    bool m_bIconForWindow = false;
    bool m_bIconInDialog = false;
    bool m_bWriteLogFile = false;
    bool m_bReuse = false;
    bool m_bShowReuseOptions = false;
    bool m_bSkipDuplicates = false;
    bool m_bCloseIfNoProblems = false;
    bool m_bWarnNotInserted = false;
    bool m_bShowWarnNotInserted = false;
    bool m_bCreateHidden = false;
    bool m_bStatusColumn = false;
    bool m_bNoRemove = false;
    bool m_bAcceptDrops = false;
    bool m_bOfferRetry = false;
    // This flag and the next two have no constructor parameter, so they have to be set on the
    // finished object.
    bool m_bProgressColumn = false;
    bool m_bProgressInfoColumn = false;
    bool m_bRemainingColumn = false;
    bool m_bStartImmediately = false;
    bool m_bShowWhenFilled = false;
    bool m_bContinueOnError = false;
};
