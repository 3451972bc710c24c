// Footprints and parts of a Y-ZAN library: pattern definitions (the
// primitives of one footprint, on all layers and per layer), extended
// pattern definitions (the graphics variants of one footprint) and
// component definitions (pins, and through an attached pattern with its
// pad-to-pin map the footprint they use). On the library road each becomes
// a host library component.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "OrvelLibrary.h"

class TOrvelPatternDef : public TOrvelObject {
public:
    explicit TOrvelPatternDef(TOrvelObject* parent) : TOrvelObject(parent) { Kind = okPatternDef; }

    void Parse() override;
    // One "patternGraphicsDef" of the extended definition named E with the
    // original name O.
    void ParseGraphics(const AnsiString& extendedName, const AnsiString& extendedOriginalName);
    // The footprint's primitives into ContainerHandle.
    void Commit() override;
    void CommitToLibrary() override {}

    ShortString Name;
    ShortString OriginalName;
    ShortString GraphicsName;
    std::vector<std::unique_ptr<TOrvelObject>> MultiLayerObjects;
    std::vector<std::unique_ptr<TOrvelLayerContents>> LayerContents;
    // True while this footprint's primitives are being made: a placement of
    // the pattern inside its own contents (directly or through others) would
    // recurse without end.
    bool Committing = false;

private:
    // The keywords a pattern body knows; false for the others.
    bool ParseBodyKeyword(int32_t token);
    void ParseMultiLayer();
};

class TOrvelPatternDefExtended : public TOrvelObject {
public:
    explicit TOrvelPatternDefExtended(TOrvelObject* parent) : TOrvelObject(parent) { Kind = okPatternDefExtended; }

    // The library reads the record.
    void Parse() override {}
    void Commit() override {}
    void CommitToLibrary() override {}
    // One host library component per graphics variant not exported yet.
    void ExportExtendedPattern();

    ShortString Name;
    ShortString OriginalName;
    ShortString DefaultGraphicsName;
    std::vector<std::pair<AnsiString, TOrvelPatternDef*>> GraphicsDefs;  // not owned
};

class TOrvelComponentHeader : public TOrvelObject {
public:
    explicit TOrvelComponentHeader(TOrvelObject* parent) : TOrvelObject(parent) { Kind = okComponentHeader; }
    void Parse() override;

    ShortString SourceLibrary;
    uint8_t CompType = 0;
    int32_t NumPins = 0;
    int32_t NumParts = 0;
    uint8_t Composition = 0;
    bool IeeeAlt = false;
    bool DeMorganAlt = false;
    ShortString RefDesPrefix;
    uint8_t NumType = 0;
};

class TOrvelCompPin : public TOrvelObject {
public:
    explicit TOrvelCompPin(TOrvelObject* parent) : TOrvelObject(parent) { Kind = okCompPin; }
    void Parse() override;

    ShortString PinDes;
    ShortString PinName;
    int32_t PartNum = 0;
    int32_t SymPinNum = 0;
    int32_t GateEq = 0;
    int32_t PinEq = 0;
    uint8_t PinType = 0;
};

class TOrvelPadPinMapEntry : public TOrvelObject {
public:
    explicit TOrvelPadPinMapEntry(TOrvelObject* parent) : TOrvelObject(parent) { Kind = okPadPinMapEntry; }

    int32_t PadNumber = 0;
    ShortString PinRef;
};

// Whether a name holds plain characters only (the host gives it back as
// it was written).
bool IsPlainText(const AnsiString& text);

class TOrvelAttachedPattern : public TOrvelObject {
public:
    explicit TOrvelAttachedPattern(TOrvelObject* parent) : TOrvelObject(parent) { Kind = okAttachedPattern; }
    void Parse() override;

    // Every entry's pin reference is its pad number in decimal.
    bool IsNumbered() const;
    // The pads of the container named by a pad number take the pin
    // reference. With names, answers whether it could give every pad's
    // name as the host holds it, in the container's order.
    // known gives the names the pads were made with, where the host holds
    // them as made.
    bool RenamePadsToPins(PcbHandle container, std::vector<PcbHandle>* pads = nullptr,
                          std::vector<AnsiString>* names = nullptr,
                          const std::unordered_map<PcbHandle, AnsiString>* known = nullptr) const;

    int32_t PatternNum = 0;
    ShortString PatternName;
    int32_t NumPads = 0;
    std::vector<std::unique_ptr<TOrvelPadPinMapEntry>> PadPinMap;

private:
    void ParsePadPinMap();
    // The new pad names by upper-cased pad number (the first entry of a
    // number wins), made once from the map: every placement of the
    // component renames its pads by it.
    const std::map<AnsiString, AnsiString>& PinsByPad() const;
    mutable std::map<AnsiString, AnsiString> pinsByPad_;
    mutable bool pinsByPadMade_ = false;
};

class TOrvelCompDef : public TOrvelObject {
public:
    explicit TOrvelCompDef(TOrvelObject* parent) : TOrvelObject(parent) { Kind = okCompDef; }
    ~TOrvelCompDef() override;
    void Parse() override;
    // The component export of the library road.
    void Commit() override;
    void CommitToLibrary() override {}

    bool NameExampleTest1(AnsiString& component, AnsiString& pattern, AnsiString& graphics) const;
    bool NameExampleTest2(AnsiString& component, AnsiString& pattern, AnsiString& graphics) const;
    bool NameExampleTest3(AnsiString& component, AnsiString& pattern, AnsiString& graphics) const;

    ShortString Name;
    ShortString OriginalName;
    std::unique_ptr<TOrvelComponentHeader> Header;
    std::vector<std::unique_ptr<TOrvelCompPin>> Pins;
    std::vector<std::unique_ptr<TOrvelAttachedPattern>> AttachedPatterns;
    std::vector<std::unique_ptr<TOrvelObject>> Attrs;

private:
    void ExportFootprint(const TOrvelAttachedPattern& attached, const TOrvelPatternDefExtended* extended,
                         TOrvelPatternDef& graphics);
    // The variant the naming examples show when the extended pattern gives
    // none: pattern + ":Primary", else pattern + "_1:Primary".
    TOrvelPatternDef* FallbackVariant(const AnsiString& patternName) const;
    bool NameExample(int test, AnsiString& component, AnsiString& pattern, AnsiString& graphics) const;
};
