/*
 * Searches the window world's list of redirections for the one given; null is never reported as
 * registered.
 */
#include "WinDCRedirections.h"

#include <algorithm>

#include "WinUserWorld.h"

bool IsGetWindowDCRedirectionRegistered(GetWindowDCRedirection redirection) {
    const auto& list = qwin_user::W().Redirections;
    return redirection && std::find(list.begin(), list.end(), redirection) != list.end();
}
