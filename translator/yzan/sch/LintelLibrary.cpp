#include "LintelLibrary.h"

#include "LintelKeywords.h"
#include "SysUtils.h"

namespace lintel {

void TOrvelComponentHeader::Load() {
    LoadGroup([&](int32_t token) {
        switch (token) {
            case tkSourceLibrary: SourceLibrary = ReadString(); return eRead;
            case tkCompType: {
                static const char* const types[5] = {"Normal", "Power", "SheetConnector", "Link", "Module"};
                const AnsiString word = ReadString();
                for (uint8_t i = 0; i < 5; ++i)
                    if (SameText(word, types[i])) ComponentType = i;
                return eRead;
            }
            case tkNumPins: PinCount = ReadInteger(); return eRead;
            case tkNumParts: PartCount = ReadInteger(); return eRead;
            case tkRefDesPrefix: RefDesPrefix = ReadString(); return eRead;
            default: return eUnknown;
        }
    });
}

void TOrvelCompPin::Load() {
    PinNumber = ReadString();
    LoadGroup([&](int32_t token) {
        switch (token) {
            case tkPinName: PinName = CleanOverbarName(ReadString()); return eRead;
            case tkPartNum: PartNum = ReadInteger(); return eRead;
            case tkSymPinNum: SymPinNum = ReadInteger(); return eRead;
            case tkPinType: {
                static const char* const types[11] = {"Unknown", "Passive", "Input", "Output", "Bidirectional", "OpenH",
                                                      "OpenL", "PassiveH", "PassiveL", "ThreeState", "Power"};
                const AnsiString word = ReadString();
                for (uint8_t i = 0; i < 11; ++i)
                    if (SameText(word, types[i])) PinType = i;
                return eRead;
            }
            default: return eUnknown;
        }
    });
}

void TOrvelCompDef::Load() {
    Name = ReadString();
    LoadGroup([&](int32_t token) {
        switch (token) {
            case tkCompHeader:
                Header = std::make_unique<TOrvelComponentHeader>(this);
                Header->Load();
                return eChildLoaded;
            case tkCompPin: {
                auto pin = std::make_unique<TOrvelCompPin>(this);
                pin->Load();
                Pins.push_back(std::move(pin));
                return eChildLoaded;
            }
            case tkAttr: {
                auto attr = std::make_unique<TOrvelAttr>(this);
                attr->Load();
                Attrs.push_back(std::move(attr));
                return eChildLoaded;
            }
            default: return eUnknown;
        }
    });
}

void TOrvelLibrary::Load() {
    Name = ReadString();
    LoadGroup([&](int32_t token) {
        if (token != tkCompDef) return eUnknown;
        auto def = std::make_unique<TOrvelCompDef>(this);
        def->Load();
        CompDefs.push_back(std::move(def));
        return eChildLoaded;
    });
}

void TOrvelLibrary::Build() {
    if (CompDefs.empty()) return;
    LogMessage(cLogWarning, "The symbols are not imported: this version of the Y-ZAN schematic loader reads the "
                            "library's " + IntToStr(static_cast<int64_t>(CompDefs.size())) +
                            " components without building them");
}

TOrvelCompDef* TOrvelLibrary::FindCompDef(const AnsiString& name) const {
    for (const auto& def : CompDefs)
        if (def->Name == name) return def.get();
    return nullptr;
}

}  // namespace lintel
