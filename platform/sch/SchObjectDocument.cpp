// Documents, libraries, components and sheet symbols: the operations of the
// objects that hold others, and a sheet's connection lists.
#include <algorithm>

#include "HostPointIndex.h"
#include "HostSheetJunctions.h"
#include "HostText.h"
#include "SchFile.h"
#include "SchIterator.h"
#include "SchObject.h"
#include "SchServer.h"

namespace sch {
namespace {

// Where wires or buses meet, worked out from the sheet as it stands.
class TSchConnections : public IConnectionsArray, public ComRefCount {
public:
    // What GetState_Connection hands out for one meeting place: the point, and the weight that
    // Connections worked out for it, which is at least 2.
    struct Entry {
        TLocation at;
        int32_t count;
    };
    // Takes over a finished list, so the array is a snapshot: a later change to the sheet does not
    // show in an array already handed out, and the caller has to ask the sheet for a new one.
    explicit TSchConnections(std::vector<Entry> entries) : entries_(std::move(entries)) {}
    QUORIN_IUNKNOWN_IMPL(IConnectionsArray)

    HRESULT GetState_ConnectionsCount(int32_t& value) override {
        value = static_cast<int32_t>(entries_.size());
        return S_OK;
    }
    HRESULT GetState_Connection(int32_t index, TLocation& location, int32_t& objectCount) override {
        return host::HostCall("IConnectionsArray.Connection", [&] {
            // Indexes run from 0 to the count less one. The message takes 1 from a signed size, so
            // an empty list gives the range 0..-1 instead of a wrapped unsigned number.
            if (index < 0 || index >= static_cast<int32_t>(entries_.size()))
                throw host::HostFailure("Connection " + std::to_string(index) + " is out of the range 0.." +
                                        std::to_string(static_cast<int32_t>(entries_.size()) - 1));
            // Both outputs are written only after the range check, so a bad index leaves the
            // caller's variables as they were.
            location = entries_[static_cast<size_t>(index)].at;
            objectCount = entries_[static_cast<size_t>(index)].count;
        });
    }

private:
    std::vector<Entry> entries_;
};

struct Segment {
    TLocation a, b;
};

// A coordinate moved by a pin's length, held at the coordinate range (a
// damaged file's pin may stand at its edge).
int32_t Moved(int32_t at, int64_t by) {
    // The sum is made in 64 bits before it is clamped. A coordinate 10 below INT32_MAX moved by
    // 300 gives INT32_MAX; a 32-bit sum would overflow first.
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{at} + by, INT32_MIN, INT32_MAX));
}

// The far end of a pin, where a wire can meet it, is its Location moved by its length: orientation
// 0 goes right, 1 up, 2 left and 3 down. A pin at (100, 200) of length 30 and orientation 3 ends
// at (100, 170).
TLocation PinEnd(const TSchObject* pin) {
    const TLocation at = pin->Point(SchProp::Location);
    const int64_t length = pin->Int(SchProp::PinLength);
    // In C++ the remainder of a negative number is negative, so 4 is added and the remainder taken
    // again: -1 gives -1, then 3. Values outside 0..3 thus still pick a direction.
    switch (((pin->Int(SchProp::Orientation) % 4) + 4) % 4) {
        case 1:
            return {at.X, Moved(at.Y, length)};
        case 2:
            return {Moved(at.X, -length), at.Y};
        case 3:
            return {at.X, Moved(at.Y, -length)};
        default:
            return {Moved(at.X, length), at.Y};
    }
}

// Works in three passes: gather segments and loose points, merge equal points into places, then
// add the segments that run through each place. Only recorded points become places, so two wires
// that merely cross, with no vertex, pin end or bus entry end at the crossing, yield no entry.
std::vector<TSchConnections::Entry> Connections(TSchObject* sheet, bool buses) {
    std::vector<Segment> segments;
    std::vector<TLocation> others;  // pin ends and bus entry ends
    // Pins are collected for buses too, but skipped in the loop below; bus entries count for both
    // lists, since one may join a wire to a bus.
    const TObjectSet kinds = MkSet({buses ? eSchBus : eSchWire, eSchPin, eSchBusEntry});
    for (const auto& o : TSchIterator::Collect(sheet, false, eIterateAllLevels, kinds, nullptr, nullptr, 0)) {
        if (o->Kind() == eSchPin) {
            // For wires each pin counts, hidden ones and those of other parts included;
            // ImpliedJunctions is the one that filters them.
            if (!buses) others.push_back(PinEnd(o.get()));
        } else if (o->Kind() == eSchBusEntry) {
            others.push_back(o->Point(SchProp::Location));
            others.push_back(o->Point(SchProp::Corner));
        } else {
            const auto v = o->Get<std::vector<TLocation>>(SchProp::Vertices);
            // A line of n vertices gives n - 1 segments, and one with fewer than two vertices
            // gives none. An inner vertex is the end of two segments, so a plain bend already
            // reaches the count of 2 and is listed.
            for (size_t i = 1; i < v.size(); ++i) segments.push_back({v[i - 1], v[i]});
        }
    }
    // Every place that counts: the segments' ends and the other points, once
    // each in the order of X then Y, with how many segment ends and other
    // points lie there; then, through an index of the places, how many
    // segments pass through each without ending there.
    struct Place {
        TLocation at;
        int32_t ends = 0, others = 0, through = 0;
    };
    // A flat list with one flag, so that a single sort brings together all that lies at the same
    // point.
    std::vector<std::pair<TLocation, bool>> all;  // true: a segment's end
    all.reserve(segments.size() * 2 + others.size());
    for (const auto& s : segments) {
        all.push_back({s.a, true});
        all.push_back({s.b, true});
    }
    for (TLocation p : others) all.push_back({p, false});
    // The flag is left out of the comparison: within one place the order does not matter, as the
    // loop below only adds up. What matters is that equal points become neighbours.
    std::sort(all.begin(), all.end(), [](const auto& l, const auto& r) {
        return l.first.X != r.first.X ? l.first.X < r.first.X : l.first.Y < r.first.Y;
    });
    std::vector<Place> places;
    host::PointIndex index;
    for (const auto& [at, end] : all) {
        // Comparing with the last place is enough because the list is sorted; unsorted, the same
        // point could open several places and split its count.
        if (places.empty() || places.back().at != at) {
            // The id is the position the place is about to take in the vector, so the index must
            // be told before push_back makes the vector longer.
            index.Add(at.X, at.Y, static_cast<uint32_t>(places.size()));
            places.push_back({at});
        }
        (end ? places.back().ends : places.back().others) += 1;
    }
    // Comes after the last Add and before the first lookup, so that the lookups below work on the
    // full set of places.
    index.Build();
    for (const auto& s : segments)
        index.ForEachOn(s.a.X, s.a.Y, s.b.X, s.b.Y, [&](const host::PointIndex::Point& p) {
            Place& place = places[p.Id];
            // A segment also finds the places at its own two ends. Those are already in ends, and
            // counting them here would add them twice.
            if (place.at != s.a && place.at != s.b) ++place.through;
        });
    std::vector<TSchConnections::Entry> entries;
    for (const Place& place : places) {
        // Points with no wire or bus on them are dropped even when they would reach 2, as when two
        // pin ends touch each other directly.
        if (place.ends == 0 && place.through == 0) continue;  // a loose pin end
        // A segment passing through counts as two, as if it were split at the place. A wire ending
        // on the middle of another gives 1 + 2 * 1 = 3; a pin end on the middle of a wire gives 2
        // + 1 = 3.
        const int32_t count = place.ends + 2 * place.through + place.others;
        // A wire end that meets nothing has a count of 1 and is left out. The entries keep the
        // places' order, X then Y, so an unchanged sheet gives the same indexes each time.
        if (count >= 2) entries.push_back({place.at, count});
    }
    return entries;
}

}  // namespace

// Gathers wires and connection points in the host's own types and leaves the decision to
// host::ImpliedJunctions. A null object or one that is no sheet gives an empty list, not a
// failure.
std::vector<host::SheetSpot> ImpliedJunctions(TSchObject* sheet) {
    std::vector<host::SheetSegment> wires;
    std::vector<host::SheetSpot> ends;
    if (!sheet || sheet->Kind() != eSchSheet) return {};
    const TObjectSet kinds = MkSet({eSchWire, eSchPin, eSchBusEntry});
    for (const auto& o : TSchIterator::Collect(sheet, false, eIterateAllLevels, kinds, nullptr, nullptr, 0)) {
        if (o->Kind() == eSchPin) {
            // Only the pins the sheet shows: those of each component's
            // current part and display mode, not hidden.
            if (o->Get<bool>(SchProp::IsHidden)) continue;
            // The part test applies only to a pin held directly by a component; a pin with another
            // owner, or none, counts as soon as it is not hidden.
            if (const TSchObject* owner = o->Parent(); owner && owner->Kind() == eSchComponent) {
                // Part 0 skips both tests, so such a pin counts for each part and display mode. A
                // current part below 1 is read as 1: with CurrentPartID 0, a pin of part 1 can
                // count and one of part 2 is skipped.
                const int32_t part = o->Int(SchProp::OwnerPartId);
                if (part != 0 && (part != std::max(owner->Int(SchProp::CurrentPartID), 1) ||
                                  o->Int(SchProp::OwnerPartDisplayMode) != owner->Int(SchProp::DisplayMode)))
                    continue;
            }
            // The same end point that Connections uses, so both agree on where a pin meets a wire.
            const TLocation end = PinEnd(o.get());
            ends.push_back({end.X, end.Y});
        } else if (o->Kind() == eSchBusEntry) {
            for (SchProp p : {SchProp::Location, SchProp::Corner}) {
                const TLocation at = o->Point(p);
                ends.push_back({at.X, at.Y});
            }
        } else {
            const auto v = o->Get<std::vector<TLocation>>(SchProp::Vertices);
            for (size_t i = 1; i < v.size(); ++i) wires.push_back({{v[i - 1].X, v[i - 1].Y}, {v[i].X, v[i].Y}});
        }
    }
    return host::ImpliedJunctions(wires, ends);
}

// ---------------------------------------------------------------------------
// Documents

int32_t TSchObject::SheetWidth() const {
    // The custom flag decides alone: when it is set, the custom values are used as stored and the
    // style is not looked at. The four measures below choose in the same way, so they all describe
    // the same sheet.
    if (Get<bool>(SchProp::UseCustomSheet)) return Int(SchProp::CustomX);
    const SchSheetStyle* s = FindSheetStyle(Int(SchProp::SheetStyle));
    // An unknown style number falls back to style 0. That lookup is used without a check, so the
    // style table must keep an entry 0.
    return s ? s->width : FindSheetStyle(0)->width;
}

int32_t TSchObject::SheetHeight() const {
    if (Get<bool>(SchProp::UseCustomSheet)) return Int(SchProp::CustomY);
    const SchSheetStyle* s = FindSheetStyle(Int(SchProp::SheetStyle));
    return s ? s->height : FindSheetStyle(0)->height;
}

int32_t TSchObject::SheetXZones() const {
    if (Get<bool>(SchProp::UseCustomSheet)) return Int(SchProp::CustomXZones);
    const SchSheetStyle* s = FindSheetStyle(Int(SchProp::SheetStyle));
    return s ? s->xZones : FindSheetStyle(0)->xZones;
}

int32_t TSchObject::SheetYZones() const {
    if (Get<bool>(SchProp::UseCustomSheet)) return Int(SchProp::CustomYZones);
    const SchSheetStyle* s = FindSheetStyle(Int(SchProp::SheetStyle));
    return s ? s->yZones : FindSheetStyle(0)->yZones;
}

int32_t TSchObject::SheetMargin() const {
    if (Get<bool>(SchProp::UseCustomSheet)) return Int(SchProp::CustomMarginWidth);
    const SchSheetStyle* s = FindSheetStyle(Int(SchProp::SheetStyle));
    return s ? s->margin : FindSheetStyle(0)->margin;
}

// The kind check runs inside Call only on the refusing path; a document goes straight to
// MakeIterator, whose result is returned unchanged. The output is cleared first, so a refusal
// leaves null.
HRESULT TSchObject::DocumentIterator_Create(ISch_Iterator*& iterator) {
    iterator = nullptr;
    if (!IsDocument()) {
        return Call("DocumentIterator_Create", [&] { Require(SchFace::Document, "document iterator"); });
    }
    return MakeIterator(iterator, false);
}

HRESULT TSchObject::GetState_DocumentName(WideString& value) {
    return Call("DocumentName", [&] {
        Require(SchFace::Document, "document name");
        value = DocumentName();
    });
}

HRESULT TSchObject::GetState_SheetSizeX(int32_t& value) {
    return Call("SheetSizeX", [&] { value = SheetWidth(); });
}
HRESULT TSchObject::GetState_SheetSizeY(int32_t& value) {
    return Call("SheetSizeY", [&] { value = SheetHeight(); });
}
HRESULT TSchObject::GetState_SheetZonesX(int32_t& value) {
    return Call("SheetZonesX", [&] { value = SheetXZones(); });
}
HRESULT TSchObject::GetState_SheetZonesY(int32_t& value) {
    return Call("SheetZonesY", [&] { value = SheetYZones(); });
}
HRESULT TSchObject::GetState_SheetMarginWidth(int32_t& value) {
    return Call("SheetMarginWidth", [&] { value = SheetMargin(); });
}

// Checks the kind and does nothing more: the sheet measures are read from the properties at each
// call, so there is no derived value to refresh.
HRESULT TSchObject::UpdateDocumentProperties() {
    return Call("UpdateDocumentProperties", [&] { Require(SchFace::Document, "document properties"); });
}

// The lists are worked out when asked for, so they are never stale. The
// call is noted in the host's messages (the schematic loader makes it once
// per sheet it builds).
HRESULT TSchObject::UpdateConnectivity() {
    return Call("UpdateConnectivity", [&] {
        Require(SchFace::Sheet, "connectivity");
        NoteToHost(WideToUtf8(DocumentName()) + ": connectivity updated");
    });
}

HRESULT TSchObject::GetState_WireConnections(IConnectionsArray*& value) {
    // Cleared before the work starts, so that the caller holds null, not an old pointer, when the
    // object is no sheet or the gathering throws.
    value = nullptr;
    return Call("WireConnections", [&] {
        Require(SchFace::Sheet, "connections");
        value = new TSchConnections(Connections(this, false));
        // The reference taken here belongs to the caller, who releases it as with other COM
        // outputs.
        value->AddRef();
    });
}

HRESULT TSchObject::GetState_BusConnections(IConnectionsArray*& value) {
    value = nullptr;
    return Call("BusConnections", [&] {
        Require(SchFace::Sheet, "connections");
        value = new TSchConnections(Connections(this, true));
        value->AddRef();
    });
}

// ---------------------------------------------------------------------------
// Libraries

HRESULT TSchObject::AddSchComponent(ISch_Component* component) {
    return Call("AddSchComponent", [&] {
        Require(SchFace::Lib, "components");
        TSchObject* c = FromInterface(component);
        // FromInterface gives null for a pointer it does not accept, and the kind is checked as
        // well, so nothing but a component enters the library by this way.
        if (!c || c->kind_ != eSchComponent) throw host::HostFailure("The object to add is no live component");
        AddChild(ComPtr<TSchObject>(c));
    });
}

HRESULT TSchObject::RemoveSchComponent(ISch_Component* component) {
    return Call("RemoveSchComponent", [&] {
        Require(SchFace::Lib, "components");
        TSchObject* c = FromInterface(component);
        // The parent is compared, not just the kind: a component of another library, or one
        // already taken out, is refused.
        if (!c || c->parent_ != this) throw host::HostFailure("The component is not in this library");
        RemoveChild(c);
    });
}

HRESULT TSchObject::GetState_Current_SchComponent(ISch_Component*& value) {
    value = nullptr;
    return Call("Current_SchComponent", [&] {
        Require(SchFace::Lib, "current component");
        OutFace(value, current_, SchFace::Component);
    });
}

HRESULT TSchObject::SetState_Current_SchComponent(ISch_Component* value) {
    return Call("Current_SchComponent", [&] {
        Require(SchFace::Lib, "current component");
        TSchObject* c = value ? FromInterface(value) : nullptr;
        // Null is a valid value and is passed on as no current component. Only a pointer that is
        // not null and yet leads to no object is refused.
        if (value && !c) throw host::HostFailure("The component is no live component");
        SetCurrentComponent(c);
    });
}

HRESULT TSchObject::SchLibIterator_Create(ISch_Iterator*& iterator) {
    iterator = nullptr;
    if (!Has(SchFace::Lib)) return Call("SchLibIterator_Create", [&] { Require(SchFace::Lib, "components"); });
    return MakeIterator(iterator, true);
}

// Compares LibReference without regard to case and takes the first match in child order; aliases
// are not searched. A name that is not found is no failure: the component just stays null, so
// callers must test it.
HRESULT TSchObject::GetState_SchComponentByLibRef(const WideString& libReference, ISch_Component*& component) {
    component = nullptr;
    return Call("SchComponentByLibRef", [&] {
        Require(SchFace::Lib, "components");
        for (const auto& c : Children())
            if (c->kind_ == eSchComponent && host::SameNoCase(c->Get<WideString>(SchProp::LibReference), libReference)) {
                OutFace(component, c.get(), SchFace::Component);
                return;
            }
    });
}

HRESULT TSchObject::GetState_ComponentCount(int32_t& value) {
    return Call("ComponentCount", [&] {
        Require(SchFace::Lib, "components");
        // Filters by kind as the lookup above does, so children of other kinds do not raise the
        // count.
        value = static_cast<int32_t>(std::count_if(Children().begin(), Children().end(),
                                                   [](const ComPtr<TSchObject>& c) { return c->kind_ == eSchComponent; }));
    });
}

HRESULT TSchObject::TransactionBegin() {
    return Call("TransactionBegin", [&] {
        Require(SchFace::Lib, "transactions");
        // Transactions may nest, and the depth is all that is kept here; each begin needs its own
        // end.
        ++transactionDepth_;
    });
}

HRESULT TSchObject::TransactionEnd() {
    return Call("TransactionEnd", [&] {
        Require(SchFace::Lib, "transactions");
        // Refused at zero so that a stray end cannot take the depth below zero and upset the pairs
        // that follow.
        if (transactionDepth_ == 0) throw host::HostFailure("TransactionEnd without a TransactionBegin");
        --transactionDepth_;
    });
}

// ---------------------------------------------------------------------------
// Components and sheet symbols

HRESULT TSchObject::GetState_SchDesignator(ISch_Designator*& value) {
    value = nullptr;
    return Call("SchDesignator", [&] {
        Require(SchFace::Component, "designator");
        OutFace(value, DesignatorObject(), SchFace::Designator);
    });
}

HRESULT TSchObject::GetState_SchComment(ISch_Parameter*& value) {
    value = nullptr;
    return Call("SchComment", [&] {
        Require(SchFace::Component, "comment");
        OutFace(value, CommentObject(), SchFace::Parameter);
    });
}

HRESULT TSchObject::AddAlias(const WideString& alias) {
    return Call("AddAlias", [&] {
        Require(SchFace::Component, "aliases");
        auto aliases = Get<std::vector<WideString>>(SchProp::Aliases);
        // An alias that differs only in case counts as present: adding "nand" after "NAND"
        // succeeds, changes nothing and keeps the first spelling.
        for (const auto& a : aliases)
            if (host::SameNoCase(a, alias)) return;
        aliases.push_back(alias);
        // The list above is a copy, so the longer one has to be stored again to take effect.
        props_.Set(SchProp::Aliases, std::move(aliases));
    });
}

HRESULT TSchObject::GetState_AliasCount(int32_t& value) {
    return Call("AliasCount", [&] {
        Require(SchFace::Component, "aliases");
        value = static_cast<int32_t>(Get<std::vector<WideString>>(SchProp::Aliases).size());
    });
}

HRESULT TSchObject::GetState_Alias(int32_t index, WideString& alias) {
    return Call("Alias", [&] {
        Require(SchFace::Component, "aliases");
        const auto aliases = Get<std::vector<WideString>>(SchProp::Aliases);
        if (index < 0 || index >= static_cast<int32_t>(aliases.size()))
            throw host::HostFailure("Alias " + std::to_string(index) + " is out of the range 0.." +
                                    std::to_string(static_cast<int32_t>(aliases.size()) - 1));
        alias = aliases[static_cast<size_t>(index)];
    });
}

HRESULT TSchObject::UpdatePart() {
    return Call("UpdatePart", [&] {
        // A flag, so repeated calls leave the same state, unlike CompletePart below, which counts
        // each call.
        Require(SchFace::Component, "part update");
        // Kept so that a dump shows which components were completed.
        Props().Set(SchProp::PartUpdated, true);
    });
}

// Counted in the document, so that a test reads back that the importer
// finished its components (DxDesigner libraries).
HRESULT TSchObject::CompletePart() {
    return Call("CompletePart", [&] {
        Require(SchFace::Component, "part completion");
        props_.Set(SchProp::CompletedCount, Int(SchProp::CompletedCount) + 1);
    });
}

HRESULT TSchObject::AddSchImplementation(ISch_Implementation*& implementation) {
    implementation = nullptr;
    return Call("AddSchImplementation", [&] {
        Require(SchFace::Component, "implementations");
        // The model is made in the component's own context and attached before its interface is
        // given out, so the caller receives an object that already has its place in the tree.
        ComPtr<TSchObject> model = Create(context_, eSchImplementation);
        if (!model) throw host::HostFailure("The server makes no implementation");
        AddChild(model);
        OutFace(implementation, model.get(), SchFace::Implementation);
    });
}

// A data-file link is kept as one text "model|file|kind", so that files and
// dumps show it as the model reads it.
HRESULT TSchObject::ClearAllDatafileLinks() {
    return Call("ClearAllDatafileLinks", [&] {
        Require(SchFace::Implementation, "data-file links");
        props_.Set(SchProp::DataFileLinks, std::vector<WideString>());
    });
}

HRESULT TSchObject::AddDataFileLink(const WideString& entityName, const WideString& location,
                                    const WideString& fileKind) {
    return Call("AddDataFileLink", [&] {
        Require(SchFace::Implementation, "data-file links");
        auto links = Get<std::vector<WideString>>(SchProp::DataFileLinks);
        // Links are added without a check for duplicates. Only the location may contain a bar: the
        // name and the kind must be free of it to be read back as they were given.
        links.push_back(entityName + u"|" + location + u"|" + fileKind);
        props_.Set(SchProp::DataFileLinks, std::move(links));
    });
}

HRESULT TSchObject::GetState_DatafileLinkCount(int32_t& value) {
    return Call("DatafileLinkCount", [&] {
        Require(SchFace::Implementation, "data-file links");
        value = static_cast<int32_t>(Get<std::vector<WideString>>(SchProp::DataFileLinks).size());
    });
}

HRESULT TSchObject::GetState_DatafileLink(int32_t index, WideString& entityName, WideString& location,
                                          WideString& fileKind) {
    return Call("DatafileLink", [&] {
        Require(SchFace::Implementation, "data-file links");
        const auto links = Get<std::vector<WideString>>(SchProp::DataFileLinks);
        if (index < 0 || index >= static_cast<int32_t>(links.size()))
            throw host::HostFailure("Data-file link " + std::to_string(index) + " is out of the range 0.." +
                                    std::to_string(static_cast<int32_t>(links.size()) - 1));
        const WideString& link = links[static_cast<size_t>(index)];
        // Split at the first and the last bar, so bars in between stay in the location:
        // "R1|a|b.lib|PCB" has them at 2 and 10 and gives "R1", "a|b.lib" and "PCB".
        const size_t first = link.find(u'|'), last = link.rfind(u'|');
        // A text with fewer than two bars was not written by AddDataFileLink. It is returned whole
        // as the name, and the other two outputs are cleared so that they hold nothing old.
        if (first == WideString::npos || first == last) {
            entityName = link;
            location.clear();
            fileKind.clear();
            return;
        }
        entityName = link.substr(0, first);
        location = link.substr(first + 1, last - first - 1);
        fileKind = link.substr(last + 1);
    });
}

HRESULT TSchObject::AddSchParameter(ISch_Parameter* parameter) {
    return Call("AddSchParameter", [&] {
        Require(SchFace::Implementation, "parameters");
        TSchObject* child = FromInterface(parameter);
        // The face is tested, not the kind, so any object that offers the parameter interface is
        // accepted.
        if (!child || !child->Has(SchFace::Parameter))
            throw host::HostFailure("Only a live parameter can be added to an implementation");
        AddChild(ComPtr<TSchObject>(child));
    });
}

// Counted, so that a test reads back that an importer refreshed the sheet
// it filled (DxDesigner sheets).
HRESULT TSchObject::RefreshAfterFilling() {
    return Call("RefreshAfterFilling", [&] {
        Require(SchFace::Document, "refresh after filling");
        props_.Set(SchProp::FillRefreshCount, Int(SchProp::FillRefreshCount) + 1);
    });
}

// Counted like the refresh above (DxDesigner top sheets).
HRESULT TSchObject::UpdateSheetSymbol() {
    return Call("UpdateSheetSymbol", [&] {
        Require(SchFace::SheetSymbol, "sheet symbol update");
        props_.Set(SchProp::SymbolUpdateCount, Int(SchProp::SymbolUpdateCount) + 1);
    });
}

HRESULT TSchObject::GetState_SheetName(ISch_SheetName*& value) {
    value = nullptr;
    return Call("SheetName", [&] {
        Require(SchFace::SheetSymbol, "sheet name");
        // The name is a child object of the symbol, not a text property, so the caller gets an
        // object whose own properties it can read or change.
        OutFace(value, ChildOfKind(eSchSheetName), SchFace::SheetName);
    });
}

HRESULT TSchObject::GetState_SheetFileName(ISch_SheetFileName*& value) {
    value = nullptr;
    return Call("SheetFileName", [&] {
        Require(SchFace::SheetSymbol, "sheet file name");
        OutFace(value, ChildOfKind(eSchSheetFileName), SchFace::SheetFileName);
    });
}

}  // namespace sch
