// CADSTAR parts libraries (line-oriented ".LIB" files): parts with their
// attributes, pin names and labels, footprint and schematic symbol references
// and pin maps; and the decision of what kind of CADSTAR file a file is.
#pragma once

#include "CsSymbol.h"

class TCsSymbolRef : public TNamePair {
public:
    TCsSymbol* Symbol = nullptr;   // not owned
    TCsArchive* Archive = nullptr;  // not owned
    // The first archive (in list order) with a library holding the symbol.
    bool Resolve(const std::vector<TCsArchive*>& archives);
};

class TCsSchSymbolRef : public TCsSymbolRef {
public:
    TCsList<TPinPadMap> PinMaps;  // one per symbol terminal, in terminal order
    bool ParsePinMap(std::string_view text);
    int PinMapCount() const { return static_cast<int>(PinMaps.size()); }
    TPinPadMap* PinMap(int index) const;
};

class TCsPartAttribute : public TNamePair {
public:
    uint8_t AttrKind = 0;  // "~" 0, "@" 1, "$" or "%" 2
};

class TCsPart {
public:
    TNamePair Header;  // part name, PCB component name
    double PartNumber = 0;
    AnsiString Description;
    TCsSymbolRef PcbSymbolRef;
    AnsiString Stem;
    TCsList<TPinName> PinNames;
    TCsList<TPinLabel> PinLabels;
    int32_t MaxPin = 0;
    TCsList<TCsPartAttribute> Attributes;
    TCsList<TCsSchSymbolRef> SchSymbolRefs;

    bool ParsePart(const std::vector<AnsiString>& lines);
    const AnsiString& PartName() const { return Header.Name; }
    AnsiString GetStem() const;
    const AnsiString& GetDescription() const { return Description; }
    AnsiString PinNameOf(const AnsiString& pin) const;
    AnsiString PinLabelOf(const AnsiString& pin) const;
    int AttributeCount() const { return static_cast<int>(Attributes.size()); }
    TCsPartAttribute* Attribute(int index) const;
    int SchSymbolRefCount() const { return static_cast<int>(SchSymbolRefs.size()); }
    TCsSchSymbolRef* SchSymbolRef(int index) const;
    bool ResolveSchSymbols(const std::vector<TCsArchive*>& archives);
    bool IsComplete() const;

private:
    bool ParseHeaderLine(const AnsiString& line);
    bool ParseStarLine(const AnsiString& line);
};

class TCsPartLib {
public:
    TCsList<TCsPart> Parts;  // file order
    // False only when the file cannot be opened.
    bool LoadFromFile(const AnsiString& fileName);
    int PartCount() const { return static_cast<int>(Parts.size()); }
    TCsPart* Part(int index) const;
};

// Parses a parts-library header line (after its "."): false without a name.
bool ParsePartHeader(const AnsiString& line, TNamePair& header, double& partNumber, AnsiString& description);

enum TCsFileKind : int {
    cfkNone = 0,
    cfkPcbLibrary = 1,
    cfkPcbLayout = 2,
    cfkSchLibrary = 3,
    cfkSchDesign = 4,
    cfkPartsLibrary = 5,
    cfkFootprintText = 6,
};

// The format number of a parts library's format line (32, or 31 for the
// files of library export services, which read the same way); 0 for none.
int PartsLibraryFormat(const AnsiString& fileName);
bool IsCADSTARPartsLibrary(const AnsiString& fileName);
int GetCADSTARFileKind(const AnsiString& fileName);
