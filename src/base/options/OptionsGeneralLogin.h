#pragma once

// Login and auto-login: "\options\general\login", always in the current user's tree.
//
// AutoLoginPassword holds the no-password value (auto-login without password), a
// password in stored form (auto-login protected by it), or anything else, which is not
// a valid form and disables auto-login at start-up while AutoLoginEnable is set.

#include "base/options/OptionsRegistryBased.h"

#include <string>

class COptionsGeneralLogin : public COptionsRegistryBased
{
public:
    static constexpr unsigned int idPortTCP = 1;
    static constexpr unsigned int idAutoLoginEnable = 2;
    static constexpr unsigned int idAutoLoginPassword = 3;
    static constexpr unsigned int idAutoLoginConfirm = 4;
    static constexpr unsigned int idAutoLoginCheckAvailability = 5;
    static constexpr unsigned int idEnableAutoLoginAnytime = 6;
    static constexpr unsigned int idEnableLogoffAll = 7;
    static constexpr unsigned int idIP2Hostname = 8;

    COptionsGeneralLogin();
    ~COptionsGeneralLogin() override;

    // Also turns a stored marker of an unprotected auto-login into the no-password value
    // and writes that value back at once.
    bool Load() override;

    // The stored password differs from the no-password value (protected or invalid).
    bool IsAutoLoginPasswordSet() const;
    // The stored password is the no-password value or in stored form.
    bool IsAutoLoginPasswordValid() const;
    // In memory only.
    void DisableAutoLogin();
    void ResetAutoLoginPassword();

    // The value that stands for auto-login without password, compared as text.
    static const std::wstring& GetNoPasswordValue();
    // What earlier versions stored, scrambled, for auto-login without password.
    static const std::string& GetUnprotectedMarkerText();
};
