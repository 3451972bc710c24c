/*
 * Each call fetches the client anew and asks it, or an interface it may offer, for one thing.
 * Without a client, or when the call fails, the caller gets a neutral answer (a font that is not
 * valid, 0, an empty text or false) instead of a status code.
 */
#include "Rt_formsHost.h"

#include <exception>

#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_CommandLauncher.h"
#include "Rt_formsHostIntf.h"

THostDialogFont GetHostDialogFont() {
    THostDialogFont font;
    ComPtr<IClient> client = GetClient();
    if (!client) return font;
    ComPtr<IClientDialogFont> source = client.as<IClientDialogFont>();
    if (!source) return font;
    bool valid = false;
    // A failed call may have set the flag before it failed, so it is forced back; the other fields
    // mean something only while Valid is true.
    if (source->GetDialogFont(valid, font.Name, font.Size, font.Style, font.Color, font.Charset) != S_OK) valid = false;
    font.Valid = valid;
    return font;
}

uintptr_t GetHostMainWindow() {
    ComPtr<IClient> client = GetClient();
    if (!client) return 0;
    HWND window = nullptr;
    if (client->GetMainWindowHandle(window) != S_OK) return 0;
    return reinterpret_cast<uintptr_t>(window);
}

AnsiString GetHostModuleForTopic(const AnsiString& reference) {
    ComPtr<IClient> client = GetClient();
    if (!client) return AnsiString();
    WideString file;
    if (client->GetHelpFileFromKeyword(AnsiToWide(reference), file) != S_OK) return AnsiString();
    return WideToAnsiString(file);
}

bool RunHostProcess(const char* processName, const AnsiString& parameters) {
    if (!GetClient()) return false;
    try {
        // The size passed grows with the text: 200 characters give 1224.
        RunProcessWithBuffer(processName, parameters, static_cast<int32_t>(parameters.size()) + 1024);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool HostProcessKey(uint16_t key, bool alt, bool shift, bool ctrl) {
    ComPtr<IClient> client = GetClient();
    if (!client) return false;
    ComPtr<IGUIManager> manager = ComFetch<IGUIManager>([&](IGUIManager*& m) { return client->GetGUIManager(m); });
    ComPtr<IGUIKeyProcessing> keys = manager.as<IGUIKeyProcessing>();
    if (!keys) return false;
    bool handled = false;
    if (keys->ProcessKey(key, alt, shift, ctrl, handled) != S_OK || !handled) return false;
    // Told only after the host has reported the key as handled.
    keys->KeyProcessed();
    return true;
}
