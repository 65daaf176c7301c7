/*
 * Decides from the scope switches and the token's facts who an installation is for, and how the
 * product starts afterwards; both are pure functions without shared state.
 */
#include "app/scope_rules.h"

#include "app/deployment.h"

ScopeDecision decideScope(uint32_t switches, bool withWindow, TokenFacts token, bool restarted) {
    const bool allUsers = switches & SwitchAllUsers, currentUser = switches & SwitchCurrentUser;
    if (allUsers && currentUser) return {InstallScope::CurrentUser, ScopeAction::Refused, false};
    if (currentUser) return {InstallScope::CurrentUser, ScopeAction::Install, false};
    if (!allUsers) {
        // Without a scope switch, only SYSTEM goes per machine, and it is flagged as the default.
        return token.system ? ScopeDecision{InstallScope::AllUsers, ScopeAction::Install, true}
                            : ScopeDecision{InstallScope::CurrentUser, ScopeAction::Install, false};
    }
    if (token.system || token.administrator) return {InstallScope::AllUsers, ScopeAction::Install, false};
    // A non-administrator's /ALLUSERS under /S or /SILENT, or in an already restarted copy, gets
    // NeedsElevation.
    const bool mayRestart = withWindow && !restarted;
    return {InstallScope::AllUsers, mayRestart ? ScopeAction::RestartElevated : ScopeAction::NeedsElevation, false};
}

StartRoute productStartRoute(bool installerElevated, bool shellFound, bool shellElevated) {
    // The shell is used only when elevated installer, found shell and unelevated shell all hold.
    return installerElevated && shellFound && !shellElevated ? StartRoute::UsersShell : StartRoute::Installer;
}
