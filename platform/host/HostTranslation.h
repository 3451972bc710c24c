// The host's translation manager and locale font: what the
// ClientAPI_GetTranslationManager and ClientAPI_UpdateFont exports answer.
// The host has no translations and imposes no font until a test gives it
// some (Host::AddTranslation, Host::SetLocaleFont).
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "RT_ClientServerInterface.h"

namespace host {

class HostTranslationManager : public ITranslationManager, public ComRefCount {
public:
    QUORIN_IUNKNOWN_IMPL(ITranslationManager)
    HRESULT GetActive(bool& active) override;
    HRESULT SetSection(const WideString& name) override;
    HRESULT Translate(const WideString& section, const WideString& key, WideString& text, bool& found) override;

    // Sections and keys compare as given.
    void Add(const WideString& section, const WideString& key, const WideString& text);
    // Every section the plug-ins opened or closed (empty), in order.
    const std::vector<WideString>& Sections() const { return sections_; }

private:
    std::map<std::pair<WideString, WideString>, WideString> texts_;
    std::vector<WideString> sections_;
};

// The font that the host's locale asks for: a face name and a character set
// that replace those of every font a plug-in passes to ClientAPI_UpdateFont.
struct LocaleFont {
    bool set = false;
    std::string face;
    uint8_t charset = 0;
};

}  // namespace host
