/*
 * Reads copper pours and their islands from the file and turns the pours into host copper. Parse
 * only fills the fields. Commit runs later, once HostLayer is set, picks a split plane or a
 * polygon by the kind of layer and draws it from FillPoints. On the polygon road it also asks for
 * two connect rules, one for pads and one for vias, and the design's list of rule keys keeps pours
 * with equal scopes from adding the same rule twice. Islands are read and kept, but nothing is
 * built from them.
 */
#include "OrvelCopperPour.h"

#include <cmath>

#include "OrvelDesign.h"
#include "OrvelRooms.h"
#include "PCB_Interfaces.h"
#include "RT_PcbBinding.h"
#include "RT_PcbRules.h"
#include "YZANKeywords.h"
#include "YZANParser.h"

namespace {

constexpr uint8_t cPolygonConnectRule = 20;

// A word that is none of the three leaves the value as it was, so the caller passes its current
// setting in.
uint8_t ThermalOfWord(const AnsiString& word, uint8_t current) {
    if (SameText(word, "NoTherm")) return 0;
    if (SameText(word, "Therm45")) return 1;
    if (SameText(word, "Therm90")) return 2;
    return current;
}

// Straight segments at the points, closed at the first.
template <class Host>
void WritePoints(Host& host, const std::vector<TOrvelPoint>& points, int32_t count) {
    // With no points the modulo below would divide by zero.
    if (points.empty()) return;
    host.SetPointCount(count);
    // The loop runs one past the last point: with 3 points the indices 0 to 3 take the points 0,
    // 1, 2 and, since 3 % 3 is 0, the first point again.
    for (size_t i = 0; i <= points.size(); ++i) {
        TPolySegment segment;
        segment.vx = points[i % points.size()].X;
        segment.vy = points[i % points.size()].Y;
        host.SetSegment(static_cast<int32_t>(i), segment);
    }
}

}  // namespace

void TOrvelCopperPour::Parse() {
    if (!BeginParse()) return;
    auto points = [&](std::vector<TOrvelPoint>& list) {
        ParseInner([&](int32_t inner) {
            if (inner != tkPt) return false;
            list.push_back(ReadPoint());
            return true;
        });
    };
    ParseLoop([&](int32_t token) {
        switch (token) {
            case tkPourType: {
                const AnsiString word = ReadString();
                static const char* const words[5] = {"SolidPour", "HorizPour", "VertPour", "Hatch45Pour", "Hatch90Pour"};
                // The position in the table is the PourType value, so the order of the words must
                // stay in step with the hatch table in Commit; an unknown word changes nothing.
                for (uint8_t i = 0; i < 5; ++i)
                    if (SameText(word, words[i])) PourType = i;
                return true;
            }
            case tkNetNameRef: NetName = ReadString(); return true;
            case tkWidth: Width = ReadSize(); return true;
            case tkPourSpacing: PourSpacing = ReadCoord(); return true;
            case tkPourBackoff: PourBackoff = ReadCoord(); return true;
            case tkUseDesignRules: UseDesignRules = ReadBoolean(); return true;
            case tkPourSmoothness: Smoothness = ReadFloat(); return true;
            case tkThermalType: ThermalType = ThermalOfWord(ReadString(), ThermalType); return true;
            case tkThermalWidth: ThermalWidth = ReadSize(); return true;
            case tkThermalSpokes: ThermalSpokes = ReadInteger(); return true;
            case tkViaThermalType: ViaThermalType = ThermalOfWord(ReadString(), ViaThermalType); return true;
            case tkViaThermalWidth: ViaThermalWidth = ReadCoord(); return true;
            case tkViaThermalSpokes: ViaThermalSpokes = ReadInteger(); return true;
            // The choices add up as bits, so a group with an area and the word Interior gives 2 +
            // 4 = 6. A word that is none of the three is handed back as not understood.
            case tkIslandRemoval:
                ParseInner([&](int32_t inner) {
                    if (inner == tkArea) {
                        IslandRemoval |= 2;
                        IslandArea = ReadFloat();
                        return true;
                    }
                    const AnsiString word = Parser->TokenText;
                    if (SameText(word, "None")) IslandRemoval |= 1;
                    else if (SameText(word, "Interior")) IslandRemoval |= 4;
                    else if (SameText(word, "Unconnected")) IslandRemoval |= 8;
                    else return false;
                    return true;
                });
                return true;
            case tkPourOutline: points(Outline); return true;
            case tkFillPoly:
            case tkPcbPoly:
                HasFillPoly = true;
                // A later fill polygon replaces an earlier one, whereas the points of several
                // outline groups would run together in Outline.
                FillPoints.clear();
                points(FillPoints);
                return true;
            // Kept by the file only: the pour's own drawing of its copper.
            case tkVertex:
            // The record is parsed only to move past its group, then deleted at once.
            case tkThermal: delete ParseChild<TOrvelPassiveRecord>(this, okObject); return true;
            case tkCopperPourIsland: Islands.emplace_back(ParseChild<TOrvelCopperPourIsland>(this)); return true;
            default: return false;
        }
    });
}

// A pour without a host layer makes nothing. Each object gets its layer, shape and net before it
// joins the board, and HostObject is set only on success, so it stays unset when the host could
// not create the object.
void TOrvelCopperPour::Commit() {
    if (IsNoLayer(HostLayer)) return;
    ComPtr<IPCB_Board> board = GetBoardInterface();
    NetHandle = NetOfRecord(NetName.str());
    ComPtr<IPCB_Net> net = HostInterfaceOf<IPCB_Net>(NetHandle);
    // This branch returns before the connect rules, so a pour on an internal plane never makes
    // any.
    if (IsInternalPlaneLayer(HostLayer)) {
        const PcbHandle handle = Pcb_CreateObject(eSplitPlaneObject);
        ComPtr<IPCB_SplitPlane> plane = HostInterfaceOf<IPCB_SplitPlane>(handle);
        if (!plane) return;
        plane->SetLayer(HostLayer);
        WritePoints(*plane, FillPoints, static_cast<int32_t>(FillPoints.size()) + 1);
        if (net) plane->SetNet(net.get());
        if (board) board->AddPCBObject(plane.get());
        HostObject = handle;
        return;
    }
    const PcbHandle handle = Pcb_CreateObject(ePolygonObject);
    ComPtr<IPCB_Polygon> polygon = HostInterfaceOf<IPCB_Polygon>(handle);
    if (!polygon) return;
    polygon->SetLayer(HostLayer);
    polygon->SetRepour(true);
    WritePoints(*polygon, FillPoints, static_cast<int32_t>(FillPoints.size()));
    polygon->SetTrackSize(Width);
    polygon->SetGrid(PourSpacing);
    static const int32_t hatch[5] = {5, 3, 2, 1, 0};
    // A solid pour replaces the grid set above by the track width, so neighbouring tracks touch
    // and leave no gaps.
    if (PourType == 0) polygon->SetGrid(Width);
    // Indexed by PourType: Hatch45Pour is 3 and gives style 1. A value past the table falls back
    // to the solid entry.
    polygon->SetHatchStyle(hatch[PourType < 5 ? PourType : 0]);
    if (net) polygon->SetNet(net.get());
    // Slot 175 removes islands; slot 187 removes them by area.
    polygon->SetRemoveIslandsByArea((IslandRemoval & (4 | 8)) != 0);
    polygon->SetRemoveNarrowNecks((IslandRemoval & 2) != 0);
    // The threshold is the square of a whole number: an IslandArea of 2540 has the quotient 1 and
    // the root 1, so g is 10000 and the threshold 100000000.
    const double g = std::nearbyint(std::sqrt(IslandArea / 2540.0) * 10000.0);
    polygon->SetIslandAreaThreshold(g * g);
    MakeConnectRules(handle);
    if (board) board->AddPCBObject(polygon.get());
    HostObject = handle;
}

void TOrvelCopperPour::MakeConnectRules(PcbHandle) {
    MakeConnectRule(ThermalType, ThermalWidth, "IsPad");
    MakeConnectRule(ViaThermalType, ViaThermalWidth, "IsVia");
}

// Builds the rule completely before deciding whether it is needed, because the key that tells
// duplicates apart is made of the scopes as the host gives them back.
void TOrvelCopperPour::MakeConnectRule(uint8_t thermalType, int32_t thermalWidth, const char* objects) {
    ComPtr<IPCB_ServerInterface> server = HostPcbServer();
    ComPtr<IPCB_Board> board = GetBoardInterface();
    if (!server || !board) return;
    IPCB_Rule* raw = nullptr;
    if (FAILED(server->PCBRuleFactory(cPolygonConnectRule, raw)) || !raw) return;
    ComPtr<IPCB_Rule> rule = ComPtr<IPCB_Rule>::attach(raw);
    ComPtr<IPCB_PolygonConnectStyleRule> connect = rule.as<IPCB_PolygonConnectStyleRule>();
    if (!connect) return;
    // Type 0 asks for style 1, the direct connection; both thermal types ask for style 0, and the
    // angle below tells them apart.
    connect->SetConnectStyle(thermalType != 0 ? 0 : 1);
    connect->SetReliefConductorWidth(thermalWidth);
    if (thermalType == 1) connect->SetReliefAngle(0);
    else if (thermalType == 2) connect->SetReliefAngle(1);
    WideString layerName;
    board->GetLayerName(HostLayer, layerName);
    connect->SetScope1Expression(AnsiToWide("IsPolygon And InNet(" + QuoteScopeName(NetName.str()) + ") And OnLayer(" +
                                            QuoteScopeName(WideToAnsiString(layerName)) + ")"));
    connect->SetScope2Expression(AnsiToWide(objects));
    TPCBHandle handle = nullptr;
    rule->GetHandle(handle);
    TPcbRuleEx named(handle);
    // The record is fetched before only the name is changed, so that the store does not overwrite
    // the style and scopes set through the interface above.
    named.Exchange(cPcbFetch);
    named.Name = ShortString(MakeUniqueRuleName(BoardHandle, "PolygonConnect", cPolygonConnectRule));
    named.Exchange(cPcbStore);
    WideString scope1, scope2;
    rule->GetScope1Expression(scope1);
    rule->GetScope2Expression(scope2);
    // The second scope is part of the key, so the pad rule and the via rule of one pour do not
    // shut each other out.
    const AnsiString key = WideToAnsiString(scope1) + WideToAnsiString(scope2);
    // The first pour of a net and layer gives the rules; later ones share them.
    if (PcbDesign && PcbDesign->HasConnectRuleKey(key)) {
        // The rule has not joined the board yet, so it has to be destroyed here.
        server->DestroyPCBObject(rule.get());
        return;
    }
    if (PcbDesign) PcbDesign->AddConnectRuleKey(key);
    board->AddPCBObject(rule.get());
}

void TOrvelCopperPourIsland::Parse() {
    if (!BeginParse()) return;
    auto points = [&](std::vector<TOrvelPoint>& list) {
        ParseInner([&](int32_t inner) {
            if (inner != tkPt) return false;
            list.push_back(ReadPoint());
            return true;
        });
    };
    ParseLoop([&](int32_t token) {
        switch (token) {
            case tkIslandOutline: points(Outline); return true;
            case tkCopperPourIslandCutout: points(CutoutPoints); return true;
            case tkThermal: {
                // The first point starts it, the next ends it (a later one
                // moves the end); it counts once it has an end.
                auto thermal = std::make_unique<TOrvelThermal>(this);
                int32_t read = 0;
                ParseInner([&](int32_t inner) {
                    if (inner != tkPt) return false;
                    (read++ == 0 ? thermal->Start : thermal->End) = ReadPoint();
                    return true;
                });
                if (read >= 2) Thermals.push_back(std::move(thermal));
                return true;
            }
            // Unlike in the pour itself, an unknown group inside an island is passed over without
            // a log line.
            default: SkipGroupQuietly(); return true;
        }
    });
}
