// Layout component instances (COMP) and nets (NET) with their pins, vias and
// routed connections, and the host components, nets, vias and tracks they
// become.
#pragma once

#include "CsComponentDef.h"
#include "CsPcbArchive.h"

struct IPCB_Net;

class TCsPcbCompInstance : public TCsSetObject {
public:
    AnsiString Designator;
    AnsiString PartId;
    AnsiString SymbolId;
    TCsPoint Position;
    double Orientation = 0;  // archive angle units
    TCsList<TCsPcbTextLoc> TextLocs;
    TCsList<TCsAttribute> Attributes;
    bool Mirrored = false;
    // VCOMPMASTER: the master component of which this record is a variant
    // copy, and the variant.
    AnsiString VariantMasterId, VariantId;
    // PADEXCEPTION: footprint pad number to the pad code this component's
    // pad has in place of the footprint's.
    std::map<int32_t, AnsiString> PadExceptions;
    // A record of another component's variant (the master names itself or
    // no master is given).
    bool IsVariantCopy() const { return !VariantMasterId.empty() && UpperCase(VariantMasterId) != UpperCase(Id); }
    bool ParseTokens(TStringTokenizer& tokens) override;
    int HandleChild(const AnsiString& keyword, TNode& child) override;
    // The first net given for a pin keeps it.
    void AddPinNet(const AnsiString& pinId, IPCB_Net* net);
    ComPtr<IPCB_Net> HostNetOfPin(const AnsiString& pinId) const;
    const TCsTextLoc* FindTextLocOf(const AnsiString& attributeId) const;
    const TCsAttribute* FindValueAttribute(const TCsAssignments& assignments) const;
    void AssignPadNets(IPCB_Component* component) const;

private:
    std::map<AnsiString, TPCBHandle, TTextLess> pinNets_;  // host net handles; the board owns the nets
};

// Footprint regions (moved to the footprint origin) placed as the component's
// pads and figures are: mirrored about the origin when asked (and put on the
// other side), turned by degrees, moved to (x, y); then added to the component.
void PlaceHeldRegions(const TCsHandleList& regions, IPCB_Component* component, bool mirrored, double degrees,
                      int32_t x, int32_t y);

// A host component of the instance's footprint, placed; none when the
// footprint is not in the library or no board is being translated.
ComPtr<IPCB_Component> CreateHostComponent(TCsPcbCompInstance& instance, TCsPcbLibrary& library,
                                           const TCsComponentDefs& componentDefs,
                                           const TCsPcbAssignments& assignments);

class TCsPcbNetNode : public TCsObject {
public:
    AnsiString Id, ComponentId, PinId;
    bool ParseTokens(TStringTokenizer& tokens) override;
};

class TCsPcbRoute : public TCsObject {
public:
    AnsiString LayerId;
    TCsList<TCsShapeSegment> Points;  // PT points and CWARC/ACWARC arcs
    std::vector<double> Widths;       // per point: ROUTEWIDTH after it, 0 none
    bool ParseTokens(TStringTokenizer& tokens) override;
    int HandleChild(const AnsiString& keyword, TNode& child) override;
    // The width of the track that starts at point i: 10 mil without ROUTEWIDTH.
    int32_t TrackWidth(size_t i) const;
};

class TCsPcbConn : public TCsObject {
public:
    AnsiString From, To, Code;
    TCsPcbRoute Route;
    bool HasRoute = false;
    bool ParseTokens(TStringTokenizer& tokens) override;
    int HandleChild(const AnsiString& keyword, TNode& child) override;
};

class TCsVia : public TCsObject {
public:
    AnsiString Id, ViaCodeId, LayerPairId;
    TCsPoint Position;
    bool ParseTokens(TStringTokenizer& tokens) override;
    int HandleChild(const AnsiString& keyword, TNode& child) override;
};

class TCsPcbNet : public TCsObject {
public:
    AnsiString Id, NetCode, SignalName, SignalNumber;
    // For a net known by its signal number only: "Net", the designator of
    // its first pin's component, "_" and the pin (set before nets are made).
    AnsiString PinName;
    TCsList<TCsPcbNetNode> Pins;
    TCsList<TCsPcbConn> Connections;
    TCsList<TCsVia> Vias;
    // Child records the translation has nothing for, by keyword; CONN
    // records without a route count as "CONN without ROUTE".
    std::map<AnsiString, int> NotImported;
    ComPtr<IPCB_Net> HostNet;  // on the board once made
    bool ParseTokens(TStringTokenizer& tokens) override;
    int HandleChild(const AnsiString& keyword, TNode& child) override;
    AnsiString DisplayName() const;
    ComPtr<IPCB_Net> CreateHostNet() const;
    // Vias, then the tracks and arcs of every route, into the net and onto the board.
    void TranslateConnectivity(IPCB_Board* board, const TCsPcbAssignments& assignments) const;
};

void TranslateRoute(const TCsPcbRoute& route, TCsHandleList& list, const TCsPcbAssignments& assignments);
ComPtr<IPCB_Via> CreateHostVia(const TCsVia& via, const TCsPcbAssignments& assignments, TPCBHandle& handle);
