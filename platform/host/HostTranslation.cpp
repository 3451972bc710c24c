/*
 * Answers translation lookups from a table keyed by section and key, and records the section names
 * it is given. The Host functions below fill that table and set the locale font through the
 * client's state. The manager is made by the first AddTranslation, so until then the section list
 * reads as empty.
 */
#include "HostTranslation.h"

#include "HostClient.h"

namespace host {

HRESULT HostTranslationManager::GetActive(bool& active) {
    active = true;
    return S_OK;
}

HRESULT HostTranslationManager::SetSection(const WideString& name) {
    try {
        sections_.push_back(name);
        return S_OK;
    } catch (...) {
        // Storing the name can throw, and an exception must not cross the interface to a plug-in.
        return E_UNEXPECTED;
    }
}

HRESULT HostTranslationManager::Translate(const WideString& section, const WideString& key, WideString& text,
                                          bool& found) {
    found = false;
    try {
        auto it = texts_.find({section, key});
        // A miss is a success with found false and the caller's text left as it was, so callers
        // must look at found and not at the result alone.
        if (it == texts_.end()) return S_OK;
        text = it->second;
        found = true;
        return S_OK;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

void HostTranslationManager::Add(const WideString& section, const WideString& key, const WideString& text) {
    // Adding the same section and key again replaces the earlier text.
    texts_[{section, key}] = text;
}

// ---------------------------------------------------------------------------
// Facade

void Host::AddTranslation(const WideString& section, const WideString& key, const WideString& text) {
    if (!client_->translations) client_->translations = ComPtr<HostTranslationManager>(new HostTranslationManager);
    client_->translations->Add(section, key, text);
}

std::vector<WideString> Host::TranslationSections() const {
    return client_->translations ? client_->translations->Sections() : std::vector<WideString>();
}

void Host::SetLocaleFont(const std::string& face, uint8_t charset) {
    client_->localeFont = {true, face, charset};
}

bool Host::ErrorPending() const { return client_->errorPending; }

ComPtr<IExternalForm> Host::CreateOptionsView(const WideString& server, const WideString& name) {
    IServerModule* module = client_->FindServer(server);
    if (!module) return nullptr;
    IExternalForm* view = nullptr;
    if (FAILED(module->CreateOptionsView(name, view))) return nullptr;
    // Takes over the reference the module handed out without adding another, which would keep the
    // view alive for good.
    return ComPtr<IExternalForm>::attach(view);
}

}  // namespace host
