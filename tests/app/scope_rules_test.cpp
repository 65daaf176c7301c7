// Who an installation is for and how the product is started: the rules as
// tables of the switches and what the token says.
#include <gtest/gtest.h>

#include "app/deployment.h"
#include "app/scope_rules.h"

namespace {

TEST(Scope, SwitchesTokensAndModes) {
    const TokenFacts user = {false, false}, admin = {false, true}, system = {true, false}, systemAdmin = {true, true};
    const auto U = InstallScope::CurrentUser, M = InstallScope::AllUsers;
    const auto install = ScopeAction::Install, restart = ScopeAction::RestartElevated,
               needs = ScopeAction::NeedsElevation, refused = ScopeAction::Refused;
    struct Case {
        uint32_t switches;
        bool withWindow;
        TokenFacts token;
        bool restarted;
        InstallScope scope;
        ScopeAction action;
        bool systemDefault;
    } cases[] = {
        // Per user by default, whoever runs it, but SYSTEM.
        {0, true, user, false, U, install, false},
        {0, false, admin, false, U, install, false},
        {0, false, system, false, M, install, true},
        {0, true, systemAdmin, false, M, install, true},
        {SwitchVerySilent, false, system, false, M, install, true},
        // /CURRENTUSER forces per user, SYSTEM too.
        {SwitchCurrentUser, false, system, false, U, install, false},
        {SwitchCurrentUser, true, admin, false, U, install, false},
        // /ALLUSERS: an elevated administrator or SYSTEM goes on.
        {SwitchAllUsers, true, admin, false, M, install, false},
        {SwitchAllUsers | SwitchVerySilent, false, admin, false, M, install, false},
        {SwitchAllUsers, false, system, false, M, install, false},
        // Anyone else: the window asks for elevation, once; quiet runs end with 740.
        {SwitchAllUsers, true, user, false, M, restart, false},
        {SwitchAllUsers, true, user, true, M, needs, false},
        {SwitchAllUsers | SwitchVerySilent, false, user, false, M, needs, false},
        {SwitchAllUsers | SwitchSilent, false, user, false, M, needs, false},
        // Both at once is a bad command line.
        {SwitchAllUsers | SwitchCurrentUser, true, admin, false, U, refused, false},
        {SwitchAllUsers | SwitchCurrentUser, false, system, false, U, refused, false},
    };
    for (const Case& c : cases) {
        ScopeDecision d = decideScope(c.switches, c.withWindow, c.token, c.restarted);
        EXPECT_EQ(d.scope, c.scope) << (&c - cases);
        EXPECT_EQ(d.action, c.action) << (&c - cases);
        EXPECT_EQ(d.systemDefault, c.systemDefault) << (&c - cases);
    }
}

// From an elevated installer the product goes through the user's own
// shell, when there is one that is not elevated itself.
TEST(Scope, ProductStartRoute) {
    struct Case {
        bool installerElevated, shellFound, shellElevated;
        StartRoute route;
    } cases[] = {
        {true, true, false, StartRoute::UsersShell},
        {true, true, true, StartRoute::Installer},    // UAC off, or the shell elevated too
        {true, false, false, StartRoute::Installer},  // no desktop shell (a service, a server core)
        {false, true, false, StartRoute::Installer},
        {false, false, false, StartRoute::Installer},
    };
    for (const Case& c : cases)
        EXPECT_EQ(productStartRoute(c.installerElevated, c.shellFound, c.shellElevated), c.route) << (&c - cases);
}

}  // namespace
