// Components: one host component per placed Layout component, with its
// footprint's pads in their nets, its designator and comment, its place,
// turn and side, and its group and cluster classes.
#include "OrcadHost.h"
#include "OrcadTranslator.h"
#include "PCB_Interfaces.h"
#include "RT_PcbBinding.h"
#include "RT_PcbGroups.h"
#include "RT_PcbPrimitives.h"
#include "ReportManager.h"

namespace {

// Packs both numbers into one map key, component in the upper half. The pin is made unsigned
// first, so that a negative one cannot spread its sign bits over the component. Component 3, pin 2
// gives 3 x 4294967296 + 2 = 12884901890.
int64_t PinKey(int32_t component, int32_t pin) { return (int64_t(component) << 32) | uint32_t(pin); }

}  // namespace

// Depends on CurrentComponent and CurrentPin, which the component and pad loops set beforehand. A
// pin named by no connection gives nullptr, and its pad stays without a net.
PcbHandle TOrcadTranslator::NetOfCurrentPin() const {
    auto it = pinNets_.find(PinKey(CurrentComponent, CurrentPin));
    return it == pinNets_.end() ? nullptr : NetHandle(it->second);
}

bool TOrcadTranslator::TranslateComponents() {
    if (Report) Report->StartImportSection(7);
    // The ends of every connection, the first connection in list order
    // naming an end giving its net: each pad then finds its net at once.
    pinNets_.clear();
    for (const auto& c : model_->Connections) {
        const TRecordBody* b = &c->Body;
        const int32_t net = I16(b, 28);
        // emplace leaves an existing key alone, and this is what lets the first connection win: a
        // pin put in net 5 stays there when a later connection names it with net 9.
        pinNets_.emplace(PinKey(I16(b, 20), I16(b, 24)), net);
        pinNets_.emplace(PinKey(I16(b, 22), I16(b, 26)), net);
    }
    classKeys_.clear();
    for (size_t i = 0; i < model_->Components.size(); ++i) {
        const TRecordBody& record = model_->Components[i]->Body;
        // Component numbers in the connections count from 1, so the list index is raised by one.
        // The number follows the list position, so skipped records do not shift the later ones.
        CurrentComponent = static_cast<int32_t>(i + 1);
        if (I16(&record, 46) == 1 && Options.FreeViasAsVias) {
            AddFreeVias(record);
            StepProgress();
            continue;
        }
        TPcbComponent component(CreateComponent(record));
        if (component.Handle) {
            // The component is complete with pads and primitives by now, so the turn and the
            // change of side reach them too. It is fetched into this fresh object first, so that
            // the store below does not overwrite what CreateComponent set.
            component.Exchange(cPcbFetch);
            component.X = OrcadToCoord(ShiftX(I32(&record, 24)));
            component.Y = OrcadToCoord(ShiftY(I32(&record, 28)));
            // The record counts sixtieths of a degree: 5400 becomes 90.0.
            component.Rotation = I16(&record, 44) / 60.0;
            // Placed on the bottom: the host turns the pads over with it.
            component.Layer = (U8(&record, 37) & 2) ? BottomLayer : TopLayer;
            if (U8(&record, 36) & 0x30) component.Moveable = 0;
            component.Exchange(cPcbStorePlaced);
            if (I16(&record, 40) != 0) AddToComponentClass("Component Group", record, component.Handle);
            if (I16(&record, 42) != 0) AddToComponentClass("Component Cluster", record, component.Handle);
            if (Report) Report->AddImportEvent(7, component.Handle);
            if (component.Layer != NoLayer) Pcb_AddObjectToContainer(boardHandle_, component.Handle);
        }
        StepProgress();
    }
    // Renaming waits until all components are done. AddToComponentClass finds a class by its
    // numbered name, so an earlier rename would make the next member open a second class.
    RenameKeyedClasses();
    CurrentComponent = -1;
    return true;
}

// Builds the component and everything in it but leaves it off the board; the caller places and
// adds it. Returns nullptr when the host creates no object. A missing footprint still gives a
// component, with no pads.
PcbHandle TOrcadTranslator::CreateComponent(const TRecordBody& c) {
    TPcbComponent component(Pcb_CreateObject(eComponentObject));
    if (!component.Handle) return nullptr;
    component.Exchange(cPcbFetch);
    const bool bottom = (U8(&c, 37) & 2) != 0;
    const int32_t footprintIndex = I16(&c, 38);
    const TRecordBody* footprint = model_->FootprintByNumber(footprintIndex);
    const int32_t alternative = footprint ? I16(footprint, 14) : 0;
    // An alternative footprint supplies the pattern name, primitives and texts, while the pads
    // still come from the component's own footprint. An alternative number without a record falls
    // back to the own footprint.
    const TRecordBody* shown = alternative ? model_->FootprintByNumber(alternative) : nullptr;
    auto setText = [&](PcbHandle h, int32_t nameIndex) {
        if (!h) return;
        TPcbText text(h);
        text.Exchange(cPcbFetch);
        text.Text = ShortString(nameIndex ? model_->NameAt(nameIndex).substr(0, 254) : AnsiString());
        text.Layer = bottom ? BottomOverlay : TopOverlay;
        text.Exchange(cPcbStore);
    };
    setText(component.NameText, I32(&c, 0));
    setText(component.CommentText, I32(&c, 52));
    component.NameOn = 0;
    component.CommentOn = 0;
    AddComponentAttributeTexts(component.Handle, CurrentComponent);
    const TRecordBody* patternOf = shown ? shown : footprint;
    component.Pattern = ShortString(patternOf ? model_->NameAt(I32(patternOf, 0)).substr(0, 250) : AnsiString());
    // The footprint is built on the top side; the placement turns it over
    // (TranslateComponents).
    component.Layer = TopLayer;
    component.Exchange(cPcbStore);

    const TRecordBody* package = model_->PackageByNumber(I16(&c, 48));
    const int32_t pads = footprint ? I16(footprint, 8) : 0;
    for (int32_t b = 1; b <= pads; ++b) {
        // Must be set before the pad is made and its net looked up, since NetOfCurrentPin reads
        // it.
        CurrentPin = b;
        const PcbHandle pad = CreatePad(*footprint, b);
        if (!pad) continue;
        // The package's pin kind: 1 a terminator, 4 a source, else a load.
        const uint8_t pinKind = package ? U8(package, 16 * size_t(b) + 27) : 0;
        if (ComPtr<IPCB_Pad> intf = OrcadInterfaceOf<IPCB_Pad>(pad))
            intf->SetElectricalType(pinKind == 1 ? 2 : pinKind == 4 ? 1 : 0);
        if (PcbHandle net = NetOfCurrentPin()) {
            TPcbPad host(pad);
            host.Exchange(cPcbFetch);
            host.Net = net;
            host.Exchange(cPcbStore);
            Pcb_AddObjectToContainer(net, pad);
        }
        if (Report) Report->AddImportEvent(6, pad);
        Pcb_AddObjectToContainer(component.Handle, pad);
        // Pad entries are 20 bytes each, counted from 1: pad 1 starts at 52, with its padstack
        // number at 64 and its flags at 67.
        const size_t entry = 32 + 20 * static_cast<size_t>(b);
        const TRecordBody* padstack = model_->PadstackByNumber(U16(footprint, entry + 12));
        if ((U8(footprint, entry + 15) & 1) && Options.AllowViaUnderPad) AddViaUnderPadRule(pad, component.Handle);
        if (padstack && (U8(padstack, 8) & 4)) AddPadPlaneConnectRule(pad, component.Handle);
        if (Options.ImportSolderMaskRules) SetPadMaskExpansion(padstack, pad);
        if (Options.ImportPasteRules) SetPadPasteExpansion(padstack, pad);
    }
    const int32_t drawn = shown ? alternative : footprintIndex;
    AddFootprintPrimitives(component.Handle, drawn, true, bottom);
    AddFootprintTexts(component.Handle, drawn);
    // The local copy dates from before the pads and primitives were added, so it is read anew
    // before the last store.
    component.Exchange(cPcbFetch);
    component.Exchange(cPcbStore);
    return component.Handle;
}

// The prefix selects both the number's field and the class name: group 4 gives "Component Group
// 4". The class is searched on the board and created only for its first member.
void TOrcadTranslator::AddToComponentClass(const AnsiString& prefix, const TRecordBody& c, PcbHandle host) {
    const int32_t number = prefix == "Component Group" ? I16(&c, 40) : I16(&c, 42);
    const AnsiString name = (prefix + " " + IntToStr(number)).substr(0, 255);
    TPcbComponent component(host);
    component.Exchange(cPcbFetch);
    // Read back from the host, so the member name is the designator the host really holds.
    const AnsiString designator = component.GetName().str();
    PcbHandle found = nullptr;
    ForEachBoardObject(boardHandle_, eClassObject, [&](PcbHandle h) {
        TPCBObjectClass cls(h);
        cls.Exchange(cPcbFetch);
        if (cls.Name.str() == name) found = h;
        // Returning false ends the search at the first match.
        return !found;
    });
    TPCBObjectClass cls(found ? found : Pcb_CreateClassObjectEx(1));
    if (!cls.Handle) return;
    cls.Exchange(cPcbFetch);
    if (!found) {
        cls.Members.Clear();
        cls.Name = ShortString(name);
        cls.ClassByte2 = 1;
    }
    if (Report) Report->AddImportEvent(3, host);
    cls.Members.Add(designator);
    cls.Exchange(cPcbStore);
    if (!found) {
        if (Report) Report->AddImportEvent(2, cls.Handle);
        // Once on the board, the class is found by the search for the next member.
        Pcb_AddObjectToContainer(boardHandle_, cls.Handle);
    }
    // A component with this flag gives its designator to the class. If it has both a group and a
    // cluster, both classes are noted.
    if (U8(&c, 36) & 0x80) classKeys_.emplace_back(designator, cls.Handle);
}

void TOrcadTranslator::RenameKeyedClasses() {
    // Entries run in component order, so when several flagged components share a class, the last
    // designator stays as its name.
    for (const auto& [designator, handle] : classKeys_) {
        TPCBObjectClass cls(handle);
        cls.Members.Clear();
        cls.Exchange(cPcbFetch);
        cls.Name = ShortString(designator);
        cls.Exchange(cPcbStore);
    }
    classKeys_.clear();
}
