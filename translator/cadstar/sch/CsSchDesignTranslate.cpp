#include "CsSchDesignTranslate.h"

#include <cmath>

#include "CsSchDesignArchive.h"
#include "Rt_Schematic.h"
#include "SchHostObjects.h"
#include "SchTranslateUtils.h"
#include "TranslateUtils.h"

namespace {

template <class T>
ComPtr<T> NewSchObjectAs(int32_t kind) {
    ComPtr<ISch_BasicContainer> object = NewSchObject(kind);
    return object ? object.as<T>() : nullptr;
}

TLocation ToHostLocation(double x, double y) { return {ToHostCoord(x), ToHostCoord(y)}; }

const TCsSchSymbol* FindSchSymbol(const TCsSchDesignArchive& archive, const AnsiString& id) {
    return dynamic_cast<const TCsSchSymbol*>(archive.GetLibrary().FindSymbol(id));
}

const TCsTerminal* FindTerminal(const TCsSchSymbol& symbol, int32_t number) {
    for (const auto& terminal : symbol.Terminals)
        if (terminal && terminal->Number == number) return terminal.get();
    return nullptr;
}

// The archive position of a terminal of a placed symbol.
struct TTerminalAt {
    bool Resolved = false;
    double X = 0;
    double Y = 0;
};

TTerminalAt TerminalPosition(const TCsSchDesignArchive& archive, const TCsPlacedSymbol& placed, int32_t number) {
    const TCsSchSymbol* symbol = FindSchSymbol(archive, placed.SymdefId);
    const TCsTerminal* terminal = symbol ? FindTerminal(*symbol, number) : nullptr;
    if (!terminal) return {};
    return {true, placed.Position.X + terminal->Position.X - symbol->Origin.X,
            placed.Position.Y + terminal->Position.Y - symbol->Origin.Y};
}

const TCsPlacedSymbol* FindPlaced(const TCsSchDesignArchive& archive, const AnsiString& id) {
    for (const auto& placed : archive.Schematic.Symbols)
        if (placed && placed->Id == id) return placed.get();
    return nullptr;
}

TTerminalAt NodePosition(const TCsSchDesignArchive& archive, const TCsSchNet& net, const AnsiString& nodeId) {
    for (const auto& term : net.Terms) {
        if (!term || term->Id != nodeId) continue;
        const TCsPlacedSymbol* placed = FindPlaced(archive, term->SymbolId);
        return placed ? TerminalPosition(archive, *placed, term->TerminalNumber) : TTerminalAt{};
    }
    return {};
}

void PlaceSymbol(const TCsSchDesignArchive& archive, const TCsPlacedSymbol& placed, ISch_Document* document) {
    const TCsSchSymbol* symbol = FindSchSymbol(archive, placed.SymdefId);
    if (!symbol) {
        AddMessage("Symbol \"" + placed.SymdefId + "\" of " + placed.Id + " not found: it is not placed");
        return;
    }
    AnsiString libReference = symbol->Name;
    if (!placed.PartRef.empty()) {
        if (const TCsComponent* part = archive.PartDefs.FindComponent(placed.PartRef)) libReference = part->Name;
        else AddMessage("Part ref \"" + placed.PartRef + "\" not found");
    }
    ComPtr<ISch_Component> component = NewSchObjectAs<ISch_Component>(eSchComponent);
    if (!component) return;
    OleCheck(component->SetState_LibReference(AnsiToWide(libReference)));
    OleCheck(component->SetState_Location(ToHostLocation(placed.Position.X, placed.Position.Y)));
    ISch_Designator* rawDesignator = nullptr;
    if (SUCCEEDED(component->GetState_SchDesignator(rawDesignator)) && rawDesignator) {
        ComPtr<ISch_Designator> designator = ComPtr<ISch_Designator>::attach(rawDesignator);
        OleCheck(designator->SetState_Text(AnsiToWide(placed.CompName)));
    }
    TSchObjectList pins;
    for (const auto& terminal : symbol->Terminals) {
        if (!terminal) continue;
        ComPtr<ISch_Pin> pin = CreateHostPin(*terminal);
        if (!pin) continue;
        const TTerminalAt at = TerminalPosition(archive, placed, terminal->Number);
        OleCheck(pin->SetState_Location(ToHostLocation(at.X, at.Y)));
        pins.push_back(pin);
    }
    AddObjectsToComponent(pins, 1, component.get());
    OleCheck(document->AddSchObject(component.get()));
}

void AddWire(const std::vector<TLocation>& points, ISch_Document* document) {
    ComPtr<ISch_Wire> wire = NewSchObjectAs<ISch_Wire>(eSchWire);
    if (!wire) return;
    OleCheck(wire->SetState_VerticesCount(static_cast<int32_t>(points.size())));
    for (size_t i = 0; i < points.size(); ++i) OleCheck(wire->SetState_Vertex(static_cast<int32_t>(i + 1), points[i]));
    OleCheck(document->AddSchObject(wire.get()));
}

void PlaceConnection(const TCsSchDesignArchive& archive, const TCsSchNet& net, const TCsSchConn& conn,
                     ISch_Document* document) {
    std::vector<TLocation> points;
    const TTerminalAt from = NodePosition(archive, net, conn.FromId);
    const TTerminalAt to = NodePosition(archive, net, conn.ToId);
    // The path gives the bends; a terminal end joins it at the terminal.
    if (from.Resolved) points.push_back(ToHostLocation(from.X, from.Y));
    for (const auto& point : conn.Path)
        if (point) {
            const TLocation at = ToHostLocation(point->X, point->Y);
            if (points.empty() || points.back().X != at.X || points.back().Y != at.Y) points.push_back(at);
        }
    if (to.Resolved) {
        const TLocation at = ToHostLocation(to.X, to.Y);
        if (points.empty() || points.back().X != at.X || points.back().Y != at.Y) points.push_back(at);
    }
    if (points.size() < 2) {
        AddMessage("Wire of net " + net.Id + " from " + conn.FromId + " to " + conn.ToId +
                   " has no drawable path: it is not imported");
        return;
    }
    AddWire(points, document);
}

}  // namespace

AnsiString SheetDocumentFileName(const AnsiString& sheetName, const AnsiString& extension,
                                 std::set<AnsiString>& taken) {
    AnsiString base;
    for (char c : sheetName) {
        const bool reserved = c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' ||
                              c == '>' || c == '|' || static_cast<unsigned char>(c) < 32;
        base += reserved ? '_' : c;
    }
    // ".." and a leading "." would name a folder or a hidden file.
    for (size_t at = base.find(".."); at != AnsiString::npos; at = base.find("..")) base.replace(at, 2, "_.");
    if (base.empty() || base.front() == '.') base.insert(base.begin(), '_');
    AnsiString name = base + "." + extension;
    for (int n = 2; taken.count(LowerCase(name)); ++n) name = base + "_" + IntToStr(n) + "." + extension;
    taken.insert(LowerCase(name));
    return name;
}

void TranslateSchSheet(const TCsSchDesignArchive& archive, const TCsSheet& sheet, ISch_Document* document) {
    if (!document) return;
    const TCsDesignArea& area = archive.GetAssignments().Settings.DesignArea;
    if (area.PointCount() >= 2) {
        const TCsPoint* a = area.Point(0);
        const TCsPoint* b = area.Point(1);
        OleCheck(document->SetState_UseCustomSheet(true));
        OleCheck(document->SetState_CustomX(ToHostCoord(std::abs(b->X - a->X))));
        OleCheck(document->SetState_CustomY(ToHostCoord(std::abs(b->Y - a->Y))));
    }
    for (const auto& placed : archive.Schematic.Symbols)
        if (placed && placed->SheetId == sheet.Id) PlaceSymbol(archive, *placed, document);
    for (const auto& net : archive.Schematic.Nets) {
        if (!net) continue;
        for (const auto& conn : net->Conns)
            if (conn && conn->SheetId == sheet.Id) PlaceConnection(archive, *net, *conn, document);
    }
}
