// The library section as the design build needs it: component definitions
// with their header's component type and their pins' names and types, and
// the lookups by name. The rest of the section (symbols, patterns, text
// styles, variants) is skipped with its groups and noted in the log; the
// library's own host documents are built elsewhere.
#pragma once

#include "LintelAttr.h"
#include "LintelObjects.h"

namespace lintel {

// Component types of a component header.
enum TComponentType : uint8_t { eCompNormal = 0, eCompPower = 1, eCompSheetConnector = 2, eCompLink = 3, eCompModule = 4 };
constexpr uint8_t cPinTypePower = 10;

class TOrvelComponentHeader : public TOrvelObject {
public:
    explicit TOrvelComponentHeader(TOrvelObject* parent) : TOrvelObject(parent) { Kind = 7; }
    void Load() override;
    AnsiString SourceLibrary;
    uint8_t ComponentType = eCompNormal;
    int32_t PinCount = 0;
    int32_t PartCount = 0;
    AnsiString RefDesPrefix;
};

class TOrvelCompPin : public TOrvelObject {
public:
    explicit TOrvelCompPin(TOrvelObject* parent) : TOrvelObject(parent) { Kind = 8; }
    void Load() override;
    AnsiString PinNumber;
    AnsiString PinName;
    int32_t PartNum = 0;
    int32_t SymPinNum = 0;
    uint8_t PinType = 0;
};

class TOrvelCompDef : public TOrvelObject {
public:
    explicit TOrvelCompDef(TOrvelObject* parent) : TOrvelObject(parent) { Kind = 11; }
    void Load() override;
    AnsiString Name;
    std::unique_ptr<TOrvelComponentHeader> Header;
    TOwnedList<TOrvelCompPin> Pins;
    TOwnedList<TOrvelAttr> Attrs;
};

class TOrvelLibrary : public TOrvelObject {
public:
    explicit TOrvelLibrary(TOrvelObject* parent) : TOrvelObject(parent) { Kind = 12; }
    void Load() override;
    // Builds no host library yet: says so in the log when it holds components.
    void Build() override;
    // Exact names; nil when absent.
    TOrvelCompDef* FindCompDef(const AnsiString& name) const;

    AnsiString Name;
    AnsiString SourcePath;
    TOwnedList<TOrvelCompDef> CompDefs;
};

}  // namespace lintel
