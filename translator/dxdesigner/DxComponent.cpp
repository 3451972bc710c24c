// Placed symbols: the symbol file an instance refers to, the instance's
// attributes over the symbol's, the part it uses, and the host object each
// kind of symbol becomes (components, rippers, power objects, templates,
// ports, off-sheet connectors and sheet symbols), placed where the
// instance stands.
#include <optional>
#include <utility>
#include <vector>

#include "DxSymbol.h"
#include "DxTranslateUtils.h"
#include "DxDesignerTranslator.h"
#include "RT_Runtime.h"
#include "Rt_Schematic.h"
#include "RT_ClientServerInterface.h"
#include "SysUtils.h"
#include "ViewDrawIniFile.h"

namespace {

TDxAttribute* NewAttribute(const AnsiString& name, const AnsiString& value) {
    auto* attribute = new TDxAttribute;
    attribute->SetName(name);
    attribute->SetValue(value);
    return attribute;
}

// Joins the alias's symbol folder, the name and the file number: folder "lib/sym", name "and2" and
// number 1 give "lib/sym/and2.1".
AnsiString SymbolPathOf(const TDxComponent& component, const TViewDrawIniFile& ini) {
    return IncludeTrailingChar(ini.GetSymbolFolder(component.LibraryAlias), '/') + component.SymbolName + "." +
           IntToStr(component.SymbolFileNumber);
}

// The values of a symbol's attributes and their number, put back when an
// instance that changed them is done (also after an exception).
class TKeptAttributes {
public:
    // Keeps raw pointers to the symbol's attributes and the number of its children. While this
    // object lives, children may be appended to the symbol but none of the first count_ may be
    // removed, and the symbol must outlive it.
    explicit TKeptAttributes(TDxSymbol& symbol) : symbol_(symbol), count_(symbol.Children().size()) {
        for (const auto& child : symbol.Children())
            if (auto* attribute = dynamic_cast<TDxAttribute*>(child.get()))
                values_.emplace_back(attribute, attribute->GetValue());
    }
    // The order matters: the appended children go first, then the old values return, and the pin
    // swaps are parsed last so that they come from the restored attributes.
    ~TKeptAttributes() {
        symbol_.DropChildrenFrom(count_);
        for (auto& [attribute, value] : values_) attribute->SetValue(value);
        // The pin swap groups as its own attributes give them.
        symbol_.PinSwaps.clear();
        symbol_.ParsePinSwaps();
    }
    TKeptAttributes(const TKeptAttributes&) = delete;
    TKeptAttributes& operator=(const TKeptAttributes&) = delete;

private:
    TDxSymbol& symbol_;
    size_t count_;
    std::vector<std::pair<TDxAttribute*, AnsiString>> values_;
};

// Releases an object made only for measuring; without a schematic server nothing happens.
void DestroySchObject(ISch_BasicContainer* object) {
    if (ComPtr<ISch_ServerInterface> server = GetSchServer()) OleCheck(server->DestroySchObject(object));
}

}  // namespace

// Splits at the first semicolon, so "VCC;7;14" gives "VCC" and "7;14". Text without a semicolon
// empties both results, which clears whatever the caller's strings held before.
void TDxComponent::SplitSignalValue(const AnsiString& text, AnsiString& before, AnsiString& after) {
    const size_t semicolon = text.find(';');
    if (semicolon == AnsiString::npos) {
        before.clear();
        after.clear();
        return;
    }
    before = text.substr(0, semicolon);
    after = text.substr(semicolon + 1);
}

AnsiString TDxComponent::SymbolPath(const TViewDrawIniFile& ini) const { return SymbolPathOf(*this, ini); }

bool TDxComponent::HasPlainSymbolName() const {
    // The length 3 is passed because the set of refused characters ends in a zero byte, which
    // would otherwise count as the end of the string and drop out of the search.
    return !SymbolName.empty() && SymbolName != "." && SymbolName != ".." &&
           SymbolName.find_first_of(AnsiString("/\\\0", 3)) == AnsiString::npos;
}

AnsiString TDxComponent::PlaceText(const TViewDrawIniFile& ini) const {
    return "(instance " + IntToStr(InstanceId) + " on sheet " + (ini.SheetName.empty() ? AnsiString("?") : ini.SheetName) + ")";
}

// The text for the log when the symbol is missing; a name that is not plain gets a reason added,
// since no file was tried for it.
AnsiString TDxComponent::UnreadSymbolText(const TViewDrawIniFile& ini) const {
    AnsiString line = "Unable to read symbol - " + SymbolName + " " + PlaceText(ini) + ": left out";
    if (!HasPlainSymbolName()) line += "; a symbol name holds no folders: it is not looked up";
    return line;
}

bool TDxComponent::ChangesItsSymbol() const { return ScaleFactor != 1.0; }

// Scale changes a symbol in place, so a scaled instance gets a copy of its own and the others
// share one read. A name that is not plain also goes to LoadSymbol, which returns nullptr before
// any file is touched.
std::shared_ptr<TDxSymbol> TDxComponent::SharedSymbol(TViewDrawIniFile& ini) const {
    if (ChangesItsSymbol() || !HasPlainSymbolName()) return std::shared_ptr<TDxSymbol>(LoadSymbol(ini));
    return ini.ReadSharedSymbol(SymbolPathOf(*this, ini));
}

std::unique_ptr<TDxSymbol> TDxComponent::LoadSymbol(TViewDrawIniFile& ini) const {
    if (!HasPlainSymbolName()) return nullptr;
    TDxReader reader(&ini.SymbolFiles);
    std::unique_ptr<TDxSymbol> symbol = reader.ReadSymbol(SymbolPathOf(*this, ini), ini.GetLogSection());
    // Scaling is about the symbol's own origin, before placement, so the instance's position is
    // not scaled with it.
    if (symbol && ScaleFactor != 1.0) symbol->Scale({0, 0}, ScaleFactor);
    return symbol;
}

// Returns false just when the symbol cannot be read. It works on a private copy from LoadSymbol; a
// caller that already holds a symbol, shared or not, goes straight to TranslateSymbol.
bool TDxComponent::Translate(TDxHostObjects& hostObjects, TViewDrawIniFile& ini) {
    std::unique_ptr<TDxSymbol> symbol = LoadSymbol(ini);
    if (!symbol) {
        if (ILogSection* log = ini.GetLogSection())
            OleCheck(log->AddText(cLogError, AnsiToWide(HasPlainSymbolName()
                                                            ? "Unable to read symbol file - " + SymbolPathOf(*this, ini)
                                                            : UnreadSymbolText(ini))));
        return false;
    }
    return TranslateSymbol(*symbol, hostObjects, ini);
}

// Chooses the host object by the kind of symbol; the first test that holds wins, so an annotation
// symbol that names a net becomes a power object and not a component. The result is true even when
// no object could be made: that case ends in a warning or in nothing, and hostObjects stays as it
// was.
bool TDxComponent::TranslateSymbol(TDxSymbol& placed, TDxHostObjects& hostObjects, TViewDrawIniFile& ini) {
    TDxSymbol* symbol = &placed;
    // Filled just in the component branch, the one that changes attributes. It is declared out
    // here so that the symbol keeps the instance's attributes until the function ends, and gets
    // its own back then.
    std::optional<TKeptAttributes> kept;
    ComPtr<ISch_BasicContainer> object;
    if (symbol->IsRipper()) {
        object = CreateRipperWire(*symbol, ini).as<ISch_BasicContainer>();
    } else if (IsPowerSymbol(*symbol)) {
        object = CreatePowerObject(*symbol, ini).as<ISch_BasicContainer>();
    } else if (symbol->IsAnnotationWithoutPins()) {
        object = symbol->MakeTemplate(ini).as<ISch_BasicContainer>();
    } else {
        // A symbol shared with other instances gets its own attributes back.
        kept.emplace(*symbol);
        ApplyInstanceAttributes(*symbol);
        ComPtr<ISch_Component> component;
        bool built = false;
        if (symbol->IsHetero()) {
            std::vector<std::shared_ptr<TDxSymbol>> siblings;
            ini.FindSharedSymbolFiles(symbol->GetHeteroValue(), ini.GetSymbolFolder(LibraryAlias), siblings);
            // The placed file itself takes part with the instance's attributes.
            std::vector<TDxSymbol*> group;
            for (const auto& sibling : siblings)
                group.push_back(SameText(sibling->GetFileName(), symbol->GetFileName()) ? symbol : sibling.get());
            // When the part counts of the group do not fit together, built stays false and the
            // placed symbol is built alone below.
            if (symbol->CheckHeteroPartCounts(group)) {
                component = symbol->BuildHeteroComponent(group, ini, this);
                built = true;
            }
        }
        if (!built) component = symbol->BuildComponent(ini, this);
        if (component) {
            int32_t part = 1;
            OleCheck(component->GetState_CurrentPartID(part));
            // The best part is an index from 0, added to the part the new component stands at:
            // current part 1 and index 2 select part 3.
            OleCheck(component->SetState_CurrentPartID(part + BestPartIndex(*symbol)));
            object = component.as<ISch_BasicContainer>();
        } else {
            ini.LogWarning("Unable to translate symbol - " + SymbolName + "." + IntToStr(SymbolFileNumber) + " " +
                           PlaceText(ini) + ": left out");
        }
    }
    // A ripper or power object that came out null is explained here by what its builder needs. A
    // component has had its own warning above.
    if (!object && symbol->IsRipper()) {
        ini.LogWarning("Bus ripper " + SymbolName + " " + PlaceText(ini) + " left out: its symbol has fewer than two pins");
    } else if (!object && IsPowerSymbol(*symbol)) {
        ini.LogWarning("Power symbol " + SymbolName + " " + PlaceText(ini) +
                       " left out: it has no pin or no net name (NETNAME or label)");
    }
    if (object) {
        ComPtr<ISch_GraphicalObject> graphical = object.as<ISch_GraphicalObject>();
        // The builders above work in symbol coordinates; this step brings the result to where the
        // instance stands.
        if (graphical) Place(graphical.get(), ini);
        int32_t kind = 0;
        OleCheck(object->GetState_ObjectId(kind));
        if (kind == eSchComponent) SetupHostComponent(object.as<ISch_Component>().get(), ini);
        hostObjects.push_back(object);
        // A template carries no parameters of the instance here, so the instance's attributes
        // follow it as separate labels.
        if (kind == eSchTemplate) TranslateAttributesToLabels(hostObjects, ini);
    }
    return true;
}

// Moves the object from symbol coordinates to the instance's position, then turns and mirrors it
// about that same point. The order matters, as the turn and the mirror use the moved origin as
// their centre. In host units, a point at (10, 0) placed at (100, 50) goes to (110, 50);
// orientation 2 takes it to (90, 50), and a mirror then brings it back to (110, 50).
void TDxComponent::Place(ISch_GraphicalObject* object, TViewDrawIniFile& ini) const {
    int32_t kind = 0;
    OleCheck(object->GetState_ObjectId(kind));
    // A port is left alone: CreatePortFromSymbol sets it up from a pin end that has already been
    // placed, and a second move would shift it twice.
    if (kind == eSchPort) return;
    const TLocation at = ini.ToCoordPoint(Position);
    OleCheck(object->MoveByXY(at.X, at.Y));
    int32_t orientation = 0;
    bool mirrored = false;
    RotationToOrientation(Rotation, orientation, mirrored);
    if (orientation != 0) OleCheck(object->RotateBy90(at, orientation));
    if (mirrored) OleCheck(object->Mirror(at));
}

// Gives a built component what belongs to this instance: its library link, its attributes as
// parameters, and the attributes of its pins.
void TDxComponent::SetupHostComponent(ISch_Component* component, TViewDrawIniFile& ini) const {
    if (!component) return;
    WideString reference;
    OleCheck(component->GetState_LibReference(reference));
    OleCheck(component->SetState_DesignItemId(reference));
    AnsiString library = ini.ResolveLibraryPath(LibraryAlias);
    // With the slash left on, the part after the last separator would be empty; "parts/analog/"
    // has to become "parts/analog" to give "analog" as the library's name.
    if (!library.empty() && library.back() == '/') library.pop_back();
    OleCheck(component->SetState_SourceLibraryName(
        AnsiToWide(ExtractFileName(library) + "." + DxDefaultExtension("SCHLIB"))));
    AddComponentParameters(component, AttributesOf(children_), ini);
    ComPtr<ISch_BasicContainer> basic = ComPtr<ISch_Component>(component).as<ISch_BasicContainer>();
    for (const auto& pin : Pins) {
        AnsiString number;
        pin->GetPinNumber(number);
        // The instance's pins find their host pins by number, and one whose number the component
        // lacks is passed over.
        if (ComPtr<ISch_Pin> hostPin = FindSchPinByName(basic.get(), number))
            AddPinAttributes(hostPin.get(), AttributesOf(pin->Children()), ini);
    }
}

// Lays the instance's attributes over the symbol's, with a different rule for each name. It
// changes the symbol itself, so the caller must hold a TKeptAttributes on a symbol that others
// use.
void TDxComponent::ApplyInstanceAttributes(TDxSymbol& symbol) const {
    std::vector<TDxAttribute*> own, theirs;
    FindAttributes("SIGNAL", own);
    symbol.FindAttributes("SIGNAL", theirs);
    for (const TDxAttribute* mine : own) {
        AnsiString before, after, theirBefore, theirAfter;
        SplitSignalValue(mine->Value, before, after);
        for (TDxAttribute* their : theirs) {
            SplitSignalValue(their->Value, theirBefore, theirAfter);
            // SIGNAL values pair up by the text after the semicolon: the instance's "VDD;14"
            // replaces the symbol's "VCC;14". An instance value that finds no partner is not
            // added.
            if (theirAfter == after) their->SetValue(mine->Value);
        }
    }
    own.clear();
    theirs.clear();
    FindAttributes("PINSWAP", own);
    symbol.FindAttributes("PINSWAP", theirs);
    // PINSWAP values have no key and pair up by position: with three on the instance and two on
    // the symbol, two are overwritten and the third is appended.
    for (size_t i = 0; i < own.size(); ++i) {
        if (i < theirs.size()) theirs[i]->SetValue(own[i]->Value);
        else symbol.AddAttribute(NewAttribute("PINSWAP", own[i]->Value));
    }
    own.clear();
    FindAttributes("NC", own);
    // NC values are added beside those of the symbol and replace none of them.
    for (const TDxAttribute* nc : own) symbol.AddAttribute(NewAttribute(nc->Name, nc->Value));
    for (const char* name : {"PKG_TYPE", "CLASS"}) {
        own.clear();
        theirs.clear();
        FindAttributes(name, own);
        // An instance without this attribute leaves the symbol's value standing; otherwise the
        // first value on either side is the one that counts.
        if (own.empty()) continue;
        symbol.FindAttributes(name, theirs);
        if (!theirs.empty()) theirs.front()->SetValue(own.front()->Value);
        else symbol.AddAttribute(NewAttribute(name, own.front()->Value));
    }
}

// Finds the part of the symbol whose pin numbers agree best with those of the instance, as an
// index from 0. Say pin 1 has the numbers "1" and "4", and pin 2 has "2" and "5": an instance with
// "4" and "5" scores 0 for part 0 and 2 for part 1, so the result is 1.
int32_t TDxComponent::BestPartIndex(const TDxSymbol& symbol) const {
    TDxSortedStrings numbersById;
    // Owns the number lists, as numbersById holds bare pointers to them; it must live as long as
    // the lookups below.
    std::vector<std::unique_ptr<TStringList>> lists;
    for (int32_t i = 0; i < symbol.GetPinCount(); ++i) {
        auto numbers = std::make_unique<TStringList>();
        symbol.GetPin(i)->GetPinNumbers(*numbers);
        const AnsiString key = IntToStr(symbol.GetPin(i)->PinId);
        // Of several symbol pins with the same id, the first one gives the numbers.
        if (numbersById.IndexOf(key) >= 0) continue;
        numbersById.AddObject(key, numbers.get());
        lists.push_back(std::move(numbers));
    }
    const int32_t parts = symbol.GetPartCount();
    int32_t best = 0, bestScore = 0;
    for (int32_t part = 0; part < parts; ++part) {
        int32_t score = 0;
        for (const auto& pin : Pins) {
            const int index = numbersById.IndexOf(IntToStr(pin->PinId));
            if (index < 0) continue;
            const auto* numbers = static_cast<const TStringList*>(numbersById.Objects(index));
            AnsiString number;
            pin->GetPinNumber(number);
            // A pin with no number for this part counts as agreeing, so a short list does not hold
            // a part back.
            if (part >= numbers->Count() || SameText(numbers->Strings(part), number)) ++score;
        }
        // The strict comparison leaves a tie with the lower part, and part 0 stands when nothing
        // scores.
        if (score > bestScore) {
            bestScore = score;
            best = part;
        }
    }
    return best;
}

// Draws the ripper as a wire between the outer points of its first two pins, in symbol
// coordinates; TranslateSymbol places it afterwards. Further pins are ignored, and fewer than two
// give a null result.
ComPtr<ISch_Wire> TDxComponent::CreateRipperWire(const TDxSymbol& symbol, TViewDrawIniFile& ini) const {
    if (symbol.GetPinCount() < 2) return {};
    ComPtr<ISch_Wire> wire = NewSchObject<ISch_Wire>(eSchWire);
    if (!wire) return wire;
    OleCheck(wire->SetState_VerticesCount(2));
    OleCheck(wire->SetState_LineWidth(1));
    // The host counts vertices from 1, while the symbol's pins count from 0.
    OleCheck(wire->SetState_Vertex(1, ini.ToCoordPoint(symbol.GetPin(0)->FirstPoint)));
    OleCheck(wire->SetState_Vertex(2, ini.ToCoordPoint(symbol.GetPin(1)->FirstPoint)));
    return wire;
}

// A symbol of the power kind qualifies at once. An annotation symbol needs a pin, and a NETNAME on
// its first pin or on itself.
bool TDxComponent::IsPowerSymbol(const TDxSymbol& symbol) {
    const int32_t kind = symbol.GetSymbolKind();
    if (kind == dxPowerSymbol) return true;
    if (kind != dxAnnotationSymbol || symbol.GetPinCount() == 0) return false;
    return symbol.GetPin(0)->HasAttribute("NETNAME") || symbol.HasAttribute("NETNAME");
}

// Builds the power object at the first pin, still in symbol coordinates. Without a pin or a net
// name the result is null, which TranslateSymbol reports.
ComPtr<ISch_PowerObject> TDxComponent::CreatePowerObject(const TDxSymbol& symbol, TViewDrawIniFile& ini) const {
    if (symbol.GetPinCount() == 0) return {};
    const TDxSymbolPin* pin = symbol.GetPin(0);
    AnsiString name;
    // The nearest source of the name wins: the instance's NETNAME, its first label, the symbol's
    // NETNAME, then the pin's. Each is tried just when those before it gave nothing, so a change
    // of order renames nets.
    GetAttributeValue("NETNAME", name);
    if (name.empty() && !Labels.empty()) name = Labels.front()->Text;
    if (name.empty()) symbol.GetAttributeValue("NETNAME", name);
    if (name.empty()) pin->GetAttributeValue("NETNAME", name);
    if (name.empty()) return {};
    ComPtr<ISch_PowerObject> power = NewSchObject<ISch_PowerObject>(eSchPowerObject);
    if (!power) return power;
    OleCheck(power->SetState_Location(ini.ToCoordPoint(pin->FirstPoint)));
    OleCheck(power->SetState_Text(AnsiToWide(name)));
    // The direction runs from the pin's first point to its second: points (0, 0) and (0, 10) give
    // the vector (0, 10). The instance's own rotation comes later, with Place.
    TurnByDirection(power.get(), DxDirection(pin->SecondPoint.X - pin->FirstPoint.X,
                                             pin->SecondPoint.Y - pin->FirstPoint.Y));
    AddPowerObjectAttributes(power.get(), AttributesOf(pin->Children()), ini);
    return power;
}

// Attributes for which no label is made are passed over, and the result is true in either case.
bool TDxComponent::TranslateAttributesToLabels(TDxHostObjects& hostObjects, TViewDrawIniFile& ini) const {
    for (const TDxAttribute* attribute : AttributesOf(children_))
        if (ComPtr<ISch_Label> label = CreateLabelFromAttribute(*attribute, ini))
            hostObjects.push_back(label.as<ISch_BasicContainer>());
    return true;
}

// Builds a port in its final place, so it must not go through a further move. Null comes back when
// the symbol has no pin or no extent record, or when the host makes no object.
ComPtr<ISch_Port> TDxComponent::CreatePortFromSymbol(const TDxSymbol& symbol, const AnsiString& netName,
                                                     TViewDrawIniFile& ini) const {
    const TDxExtent* extent = symbol.ExtentRecord();
    if (symbol.GetPinCount() == 0 || !extent) return {};
    const TDxSymbolPin* pin = symbol.GetPin(0);
    // The pin's two ends placed as the instance stands give the direction.
    ComPtr<ISch_Line> line = NewSchObject<ISch_Line>(eSchLine);
    if (!line) return {};
    OleCheck(line->SetState_Corner(ini.ToCoordPoint(pin->SecondPoint)));
    OleCheck(line->SetState_Location(ini.ToCoordPoint(pin->FirstPoint)));
    // A temporary line lets the host do the move, turn and mirror, so the port agrees with objects
    // placed by the same method.
    Place(line.get(), ini);
    TLocation second, first;
    OleCheck(line->GetState_Corner(second));
    OleCheck(line->GetState_Location(first));
    // The line belongs to no sheet and has given its two ends, so it is destroyed before the port
    // is made.
    DestroySchObject(line.as<ISch_BasicContainer>().get());
    ComPtr<ISch_Port> port = NewSchObject<ISch_Port>(eSchPort);
    if (!port) return port;
    // The corners of the extent may come in either order, hence the absolute value: X from 30 to
    // -10 gives a width of 40.
    OleCheck(port->SetState_Width(ini.ToCoord(std::abs(extent->Second.X - extent->First.X))));
    OleCheck(port->SetState_IOType(pin->GetPortDirection()));
    // The vector points from the second end to the first, the reverse of power objects and
    // connectors. Subtracting in double keeps distant coordinates from overflowing an integer.
    SetupPortByDirection(port.get(), first, DxDirection(double(first.X) - second.X, double(first.Y) - second.Y));
    OleCheck(port->SetState_Name(AnsiToWide(netName)));
    return port;
}

// Builds the connector at the first pin with the given net name. Unlike CreatePowerObject, it also
// places the result, so the caller must not place it again.
ComPtr<ISch_CrossSheetConnector> TDxComponent::CreateOffSheetConnectorFromSymbol(const TDxSymbol& symbol,
                                                                                 const AnsiString& netName,
                                                                                 TViewDrawIniFile& ini) const {
    if (symbol.GetPinCount() == 0) return {};
    const TDxSymbolPin* pin = symbol.GetPin(0);
    ComPtr<ISch_CrossSheetConnector> connector = NewSchObject<ISch_CrossSheetConnector>(eSchCrossSheetConnector);
    if (!connector) return connector;
    OleCheck(connector->SetState_Location(ini.ToCoordPoint(pin->FirstPoint)));
    OleCheck(connector->SetState_Style(0));
    OleCheck(connector->SetState_Text(AnsiToWide(netName)));
    // The direction is set in symbol coordinates and must precede Place, which adds the instance's
    // turn and mirror to it.
    TurnByDirection(connector.get(), DxDirection(pin->SecondPoint.X - pin->FirstPoint.X,
                                                 pin->SecondPoint.Y - pin->FirstPoint.Y));
    Place(connector.get(), ini);
    return connector;
}

ComPtr<ISch_SheetSymbol> TDxComponent::CreateSheetSymbolInstance(TDxSymbol& symbol, TViewDrawIniFile& ini) const {
    int32_t orientation = 0;
    bool mirrored = false;
    RotationToOrientation(Rotation, orientation, mirrored);
    // A sheet symbol has no mirrored form: a mirrored block is built as its
    // symbol seen in the mirror (x to -x), then turned the other way, which
    // is where a turn followed by the mirror takes it.
    ComPtr<ISch_SheetSymbol> sheetSymbol = symbol.MakeSheetSymbol(ini, mirrored);
    if (!sheetSymbol) return sheetSymbol;
    ISch_SheetName* rawName = nullptr;
    OleCheck(sheetSymbol->GetState_SheetName(rawName));
    if (ComPtr<ISch_SheetName> name = ComPtr<ISch_SheetName>::attach(rawName))
        OleCheck(name->SetState_Text(AnsiToWide(SymbolName + IntToStr(InstanceId))));
    if (mirrored) {
        const TLocation at = ini.ToCoordPoint(Position);
        OleCheck(sheetSymbol->MoveByXY(at.X, at.Y));
        // Mirroring first reverses the sense of the turn, so orientation 1 becomes 4 - 1 = 3
        // quarter turns. Orientation 0 would give a full turn and is left out.
        if (orientation != 0) OleCheck(sheetSymbol->RotateBy90(at, 4 - orientation));
    } else {
        Place(sheetSymbol.get(), ini);
    }
    OleCheck(sheetSymbol->GraphicallyInvalidate());
    AddSheetSymbolParameters(sheetSymbol.get(), AttributesOf(children_), ini);
    return sheetSymbol;
}
