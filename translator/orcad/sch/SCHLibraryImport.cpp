/*
 * Builds a schematic library out of the components and title block symbols of an OrCAD design.
 * ImportDesignLibrary opens the library document and hands it to TSCHLibraryImporter, which
 * creates one library component at a time and then constructs a component or symbol importer for
 * it. That order matters, because the shared base class takes the library's current component in
 * its constructor and draws into it. Both importers draw graphics before pins, since a pin without
 * length is turned by the body's bounding box. PSpice model requests are gathered along the way
 * and carried out after the last component.
 */
#include "SCHLibraryImport.h"

#include <cmath>

#include "PSpiceTemplateImport.h"
#include "RT_ClientServerInterface.h"
#include "RT_DocumentUtils.h"
#include "RT_Workspace.h"
#include "Rt_Schematic.h"
#include "SchUtil.h"
#include "SysUtils.h"

namespace {

WideString W(const AnsiString& s) { return AnsiToWide(s); }

// Capture's "title block" symbol kind.
constexpr uint8_t cTitleBlockSymbol = 64;
// A view whose implementation is a PSpice model.
constexpr int cPSpiceImplementation = 5;

// Null for a package without views, so callers test the result before they use it.
TDboLibView* FirstView(TDboLibPackage& package) { return package.Views.GetCount() ? package.Views.GetView(0) : nullptr; }

int32_t Kind(ISch_BasicContainer* object) {
    int32_t kind = 0;
    if (object) OleCheck(object->GetState_ObjectId(kind));
    return kind;
}

}  // namespace

// Drops the folder and swaps the extension: "C:\work\amp.dsn" becomes "amp_Library.SchLib". Import
// and analysis both take the name from here, so the name that is announced matches the file that
// is written.
AnsiString DesignLibraryFileName(const AnsiString& designFileName) {
    return ChangeFileExt(ExtractFileName(designFileName), "_Library.SchLib");
}

// ---------------------------------------------------------------------------
// The drivers

void ImportDesignLibrary(TDboDesign& design, IOrcadImporterOption* options, IHandler_Status* status,
                         AnsiString& libraryFileName, bool& pspiceData, bool withModels, IProject* project,
                         const AnsiString& outputFolder, ILogSection* log, int progressAmount) {
    // Cleared first, so a design with neither components nor symbols returns an empty name.
    // pspiceData is not touched on the early returns, so the caller has to initialise it.
    libraryFileName.clear();
    if (design.GetComponentCount() == 0 && design.GetSymbolCount() == 0) return;
    const AnsiString name = DesignLibraryFileName(design.GetFileName());
    libraryFileName = IncludeTrailingPathDelimiter(outputFolder) + name;
    ComPtr<IServerDocument> serverDocument;
    OpenOrCreateDocument(libraryFileName, "SCHLIB", "Binary", serverDocument, true);
    ComPtr<ISch_Document> document;
    if (ComPtr<ISch_ServerInterface> server = GetSchServer())
        document = ComFetch<ISch_Document>(
            [&](ISch_Document*& d) { return server->GetSchDocumentByPath(W(libraryFileName), d); });
    // Runs before the check on the document, so the project lists the library even when no
    // schematic document is found under that path.
    if (project) OleCheck(project->AddSourceDocument(W(libraryFileName)));
    if (!document) return;
    ComPtr<ILogSection> section = AddLogSubSection(log, "Importing Library - " + name);
    TSCHLibraryImporter importer(&design, options, section.get(), document.get(), status, progressAmount, withModels,
                                 project);
    importer.Import();
    // Read only after Import, which gathers the flag from component to component.
    pspiceData = importer.PSpiceData();
    SaveHostDocument(document.get());
    CloseHostDocument(document);
}

// Reports what an import would yield without building anything. Either list may be null and is
// then skipped. The conditions for a model are the ones TSCHLibraryComponentImporter::Import uses
// for its requests, so the two have to change together. A model named by several packages is added
// once for each of them.
void AnalyzeDesignLibrary(TDboDesign& design, IStringsWrapper* documents, IStringsWrapper* models) {
    int32_t index = 0;
    if (documents && (design.GetComponentCount() > 0 || design.GetSymbolCount() > 0))
        OleCheck(documents->Add(W(DesignLibraryFileName(design.GetFileName())), index));
    if (!models) return;
    for (int c = 0; c < design.GetComponentCount(); ++c) {
        TDboLibComponent* component = design.GetComponent(c);
        for (int p = 0; p < component->Packages.GetCount(); ++p) {
            TDboLibView* view = FirstView(*component->Packages.Get(p));
            if (view && view->GetImplementationType() == cPSpiceImplementation && !view->Implement.empty())
                OleCheck(models->Add(W(view->Implement), index));
        }
    }
}

// ---------------------------------------------------------------------------
// TSCHLibraryImporter

TSCHLibraryImporter::TSCHLibraryImporter(TDboDesign* design, IOrcadImporterOption* options, ILogSection* log,
                                         ISch_Document* library, IHandler_Status* status, int progressAmount,
                                         bool withModels, IProject* project)
    : TSCHImporter(design, log, options),
      FDocument(library),
      FLibrary(ComPtr<ISch_Document>(library).as<ISch_Lib>()),
      FStatus(status),
      FProgressShare(progressAmount) {
    if (withModels) {
        // Eight tenths of the progress go to components and symbols, two tenths to the models. The
        // division comes first and truncates: 100 splits into 80 and 20, 57 into 40 and 10, and an
        // amount below 10 gives both a share of 0.
        FProgressShare = (progressAmount / 10) * 8;
        // FModels stays null without models. The component importers accept that and make no
        // requests.
        FModels = std::make_unique<TPSpiceModelImportManager>(project, log, (progressAmount / 10) * 2, status, options);
    }
    if (FDocument) OleCheck(FDocument->SetState_UnitSystem(4));
}

// Destroying the unique_ptr FModels needs the complete type of the model manager, which is known
// at this point.
TSCHLibraryImporter::~TSCHLibraryImporter() = default;

// Rounds the overall position rather than each step, so rounding errors do not add up. With a
// share of 80 and 3 items the positions are 27, 53 and 80, sent as steps of 27, 26 and 27. The
// caller keeps reached between calls, and it never falls. A total of 0 counts as position 0.
void TSCHLibraryImporter::Advance(int done, int total, int& reached) {
    const int b = total > 0 ? static_cast<int>(std::nearbyint(double(done) * FProgressShare / total)) : 0;
    if (FStatus && b > reached) OleCheck(FStatus->StepProgress(b - reached));
    reached = std::max(reached, b);
}

void TSCHLibraryImporter::Import() {
    if (!FLibrary) return;
    // Every path out of the work below has to end this transaction: the handler does it on
    // failure, the line after the handler on success.
    OleCheck(FLibrary->TransactionBegin());
    try {
        if (FStatus) OleCheck(FStatus->SetText1(u"Importing Library"));
        const int total = FDesign->GetComponentCount() + FDesign->GetSymbolCount();
        int done = 0, reached = 0;
        for (int i = 0; i < FDesign->GetComponentCount(); ++i) {
            if (FStatus) OleCheck(FStatus->SetText2(u"Importing Components"));
            TDboLibComponent* component = FDesign->GetComponent(i);
            // Has to come before the importer is constructed, because the constructor fetches the
            // library's current component.
            CreateLibraryComponent(FDocument.get(), component->PartInfo->CompName);
            TSCHLibraryComponentImporter importer(FDesign, FDocument.get(), Log(), FOptions.Intf.get(), component,
                                                  FModels.get());
            importer.Import();
            // One component with PSpice data is enough to set the flag, and later ones cannot
            // clear it.
            FPSpiceData = FPSpiceData || importer.PSpiceData();
            Advance(++done, total, reached);
        }
        const bool strip = FOptions.StripTitleBlocks();
        for (int i = 0; i < FDesign->GetSymbolCount(); ++i) {
            if (FStatus) OleCheck(FStatus->SetText2(u"Importing Symbols"));
            TDboLibSymbol* symbol = FDesign->GetSymbol(i);
            if (symbol && symbol->ID == cTitleBlockSymbol && !strip) {
                CreateLibraryComponent(FDocument.get(), symbol->ViewName);
                TSCHLibrarySymbolImporter importer(FDesign, FDocument.get(), Log(), FOptions.Intf.get(), symbol);
                importer.Import();
            }
            // Skipped symbols count as well, since total includes them. Otherwise the progress
            // would stop short of its share.
            Advance(++done, total, reached);
        }
    } catch (...) {
        // What was built stays; the new library's own component goes all the same.
        FLibrary->TransactionEnd();
        // A second failure during this cleanup is swallowed, so that the exception passed on below
        // is the one that stopped the import.
        try {
            DeleteComponentFromLibrary(FLibrary.get(), "Component_1");
        } catch (...) {
        }
        throw;
    }
    // Stands outside the try block, so a failure reported here does not lead to a second
    // TransactionEnd in the handler.
    OleCheck(FLibrary->TransactionEnd());
    // A new library starts with a component of its own.
    DeleteComponentFromLibrary(FLibrary.get(), "Component_1");
    // Comes last because the requests are complete only when all components have been through
    // their importers. A failed import never gets here.
    if (FModels) FModels->ImportModels();
}

// ---------------------------------------------------------------------------
// TSCHBaseLibraryComponentImporter

TSCHBaseLibraryComponentImporter::TSCHBaseLibraryComponentImporter(TDboDesign* design, ISch_Document* library,
                                                                   ILogSection* log, IOrcadImporterOption* options)
    : TSCHCommonImporter(design, library, library, log, options) {
    // FComponent stays empty if the document is not a library, and the import methods test it
    // before drawing.
    if (ComPtr<ISch_Lib> lib = ComPtr<ISch_Document>(library).as<ISch_Lib>())
        FComponent = ComFetch<ISch_Component>([&](ISch_Component*& c) { return lib->GetState_Current_SchComponent(c); });
}

// Makes a pin and fills it from the record, but does not add it to the component; ImportViewPins
// does that after further adjustments. Returns null if the host cannot create the object.
ComPtr<ISch_Pin> TSCHBaseLibraryComponentImporter::ImportPin(TDboPin& r, TDboLibPartPin* partPin) {
    ComPtr<ISch_Pin> pin = MakeObject(eSchPin).as<ISch_Pin>();
    if (!pin) return nullptr;
    int32_t owner = 0;
    OleCheck(pin->GetState_OwnerPartId(owner));
    if (owner == 0) OleCheck(pin->SetState_OwnerPartId(1));
    OleCheck(pin->SetState_Name(W(r.PinName)));
    // The number comes from the part, because parts that share a view can number its pins
    // differently. Without a part pin the pin name stands in.
    OleCheck(pin->SetState_Designator(W(partPin ? partPin->PinNumber : r.PinName)));
    WideString number;
    OleCheck(pin->GetState_Designator(number));
    // A part pin may carry an empty number. The pin name then fills the designator but is kept
    // from view, and ImportViewPins respects that.
    if (number.empty()) {
        OleCheck(pin->SetState_Designator(W(r.PinName)));
        OleCheck(pin->SetState_ShowDesignator(false));
    }
    // The pin is placed at its offset point, with Y negated because the vertical axes of the two
    // formats run in opposite directions.
    OleCheck(pin->SetState_Location({ScaleLength(r.OffsetX), -ScaleLength(r.OffsetY)}));
    // The direction runs from the offset point to the end point, and a horizontal difference wins
    // over a vertical one. An offset of (30,10) with an end of (0,10) gives 2 and a length of 30
    // before scaling. The initial 3 remains for an end with a larger Y and for a pin without
    // length, which ImportViewPins turns later.
    int32_t orientation = 3;
    if (r.EndX < r.OffsetX) orientation = 2;
    else if (r.EndX > r.OffsetX) orientation = 0;
    else if (r.EndY < r.OffsetY) orientation = 1;
    OleCheck(pin->SetState_Orientation(orientation));
    const double dx = double(r.OffsetX) - r.EndX, dy = double(r.OffsetY) - r.EndY;
    // Rounded to whole source units before scaling. The differences are taken as doubles, so
    // neither they nor their squares overflow.
    const int32_t length = ScaleLength(static_cast<int64_t>(std::nearbyint(std::sqrt(dx * dx + dy * dy))));
    OleCheck(pin->SetState_PinLength(length));
    OleCheck(pin->SetState_IsHidden(!r.GetAttribute20()));
    // A type 7 pin without length is hidden whatever its attribute says, and its name becomes the
    // hidden net name. As it is hidden, ImportViewPins adds no marker for it.
    if (r.PinType == 7 && length == 0) {
        OleCheck(pin->SetState_HiddenNetName(W(r.PinName)));
        OleCheck(pin->SetState_IsHidden(true));
    }
    if (r.GetAttribute04()) OleCheck(pin->SetState_Symbol_OuterEdge(1));
    if (r.GetAttribute02()) OleCheck(pin->SetState_Symbol_InnerEdge(3));
    OleCheck(pin->SetState_Electrical(r.PinType));
    return pin;
}

// Adds the pins of a view to the component's current part and display mode, so the caller has to
// select both first.
void TSCHBaseLibraryComponentImporter::ImportViewPins(TDboLibBaseView& view, TDboLibPart* part) {
    if (!FComponent) return;
    auto* libView = dynamic_cast<TDboLibView*>(&view);
    for (int i = 0; i < view.Pins.GetCount(); ++i) {
        TDboPin* record = view.Pins.GetPin(i);
        if (!record) continue;
        // Pins are paired with part pins by position alone. When the part has fewer entries, the
        // remaining pins get no part pin and use their names as designators.
        TDboLibPartPin* partPin =
            part && i < part->PartPins.GetCount() ? dynamic_cast<TDboLibPartPin*>(part->PartPins.GetItem(i)) : nullptr;
        ComPtr<ISch_Pin> pin = ImportPin(*record, partPin);
        if (!pin) continue;
        if (libView) {
            OleCheck(pin->SetState_ShowName(libView->GetFlag01()));
            // The view's flag is applied only to designators still shown. Setting it without this
            // test would bring back those that ImportPin hid for lack of a number.
            bool shown = false;
            OleCheck(pin->GetState_ShowDesignator(shown));
            if (shown) OleCheck(pin->SetState_ShowDesignator(libView->IsFlag04Clear()));
        }
        int32_t length = 0;
        bool hidden = false;
        OleCheck(pin->GetState_PinLength(length));
        OleCheck(pin->GetState_IsHidden(hidden));
        if (length == 0 && !hidden) AddPinMarker(*record);
        // Both ends of such a pin coincide, so the record gives no direction. The body must
        // already be drawn here, as its box decides.
        if (length == 0) OrientPinByBody(pin.get());
        int32_t currentPart = 0, mode = 0;
        OleCheck(FComponent->GetState_CurrentPartID(currentPart));
        OleCheck(FComponent->GetState_DisplayMode(mode));
        // Replaces the part number that ImportPin set. Without the current part and mode, pins of
        // later parts and alternate views would not be tied to the drawing they belong to.
        OleCheck(pin->SetState_OwnerPartId(currentPart));
        OleCheck(pin->SetState_OwnerPartDisplayMode(mode));
        OleCheck(FComponent->AddSchObject(pin.get()));
        ImportProperties(*record, pin.get());
    }
}

void TSCHBaseLibraryComponentImporter::AddPinMarker(TDboPin& r) {
    // Only sheets show the dot of a pin without length.
    if (TargetIsLibrary() || !FTargetDocument) return;
    ComPtr<ISch_Ellipse> dot = MakeObject(eSchEllipse).as<ISch_Ellipse>();
    if (!dot) return;
    OleCheck(dot->SetState_Radius(3));
    OleCheck(dot->SetState_SecondaryRadius(3));
    OleCheck(dot->SetState_Location({r.OffsetX, -r.OffsetY}));
    OleCheck(dot->SetState_LineWidth(0));
    int32_t own = 0;
    OleCheck(dot->GetState_Color(own));
    OleCheck(dot->SetState_Color(DboColorToHost(own, 8)));
    OleCheck(FTargetDocument->AddSchObject(dot.get()));
}

// Picks the orientation from the distances between the pin and the sides of the component's
// bounding box. With Left 0 and Right 100, a pin at X 0 has a = 0 and b = 100 and gets 2, provided
// it does not lie on the top or bottom edge too.
void TSCHBaseLibraryComponentImporter::OrientPinByBody(ISch_Pin* pin) {
    if (!FComponent || !pin) return;
    TCoordRect box;
    TLocation at;
    OleCheck(FComponent->GetState_BoundingRectangle(box));
    OleCheck(pin->GetState_Location(at));
    // Widened to 64 bits before subtracting, because the difference of two 32-bit coordinates may
    // not fit in 32 bits.
    const int64_t a = std::llabs(int64_t{at.X} - box.Left), b = std::llabs(int64_t{at.X} - box.Right);
    const int64_t c = std::llabs(int64_t{at.Y} - box.Top), d = std::llabs(int64_t{at.Y} - box.Bottom);
    int32_t orientation = 0;
    if (a < b) orientation = c < b ? (a < c ? 2 : 1) : (a < d ? 2 : 3);
    else orientation = c < b ? 1 : (b < d ? 0 : 3);
    OleCheck(pin->SetState_Orientation(orientation));
}

// Stores the size as text parameters on the component. The fields are signed 16-bit but are read
// as unsigned: a stored -25536 is written as "40000". The suffix keeps the sizes of several
// packages apart.
void TSCHBaseLibraryComponentImporter::AddBodySize(const AnsiString& suffix, int16_t right, int16_t bottom) {
    AddComponentParameter(FComponent.get(), cRightParameter + suffix,
                          std::to_string(static_cast<uint16_t>(right)));
    AddComponentParameter(FComponent.get(), cBottomParameter + suffix,
                          std::to_string(static_cast<uint16_t>(bottom)));
}

// ---------------------------------------------------------------------------
// TSCHLibraryComponentImporter

TSCHLibraryComponentImporter::TSCHLibraryComponentImporter(TDboDesign* design, ISch_Document* library,
                                                           ILogSection* log, IOrcadImporterOption* options,
                                                           TDboLibComponent* component,
                                                           TPSpiceModelImportManager* models)
    : TSCHBaseLibraryComponentImporter(design, library, log, options), FLibComponent(component), FModels(models) {}

void TSCHLibraryComponentImporter::ImportPackageViews(TDboLibPart* part, TDboLibPackage& package) {
    for (int i = 0; i < package.Views.GetCount(); ++i) {
        TDboLibView* view = package.Views.GetView(i);
        if (!view) continue;
        // The mode is selected before anything is drawn, since ImportViewPins reads it back from
        // the component to label its pins. The first view becomes the normal mode, later ones
        // alternates.
        if (i == 0) SelectNormalDisplayMode(FComponent.get());
        else SelectAlternateDisplayMode(FComponent.get());
        ImportGraphics(view->Graphics, FComponent.get());
        ImportViewPins(*view, part);
        ImportProperties(*view, FComponent.get());
    }
}

void TSCHLibraryComponentImporter::AddFootprint(const AnsiString& name, const AnsiString& map, bool current) {
    ComPtr<ISch_Implementation> footprint = MakeObject(eSchImplementation).as<ISch_Implementation>();
    if (!footprint) return;
    OleCheck(footprint->SetState_ModelName(W(name)));
    OleCheck(footprint->SetState_ModelType(u"PCBLIB"));
    // Without a map the implementation keeps the mapping it was created with.
    if (!map.empty()) OleCheck(footprint->SetState_MapAsString(W(map)));
    OleCheck(footprint->SetState_IsCurrent(current));
    OleCheck(FComponent->AddSchObject(footprint.get()));
}

// Reads footprints numbered from 0 and stops at the first missing number: with 0, 1 and 3 present,
// 3 is not read. The current one is found by comparing text, so "1" matches and "01" does not. If
// no current number is stored, none is marked as current.
void TSCHLibraryComponentImporter::ImportFootprints(TDboLibPartInfo& info) {
    const TDboPropNameVal* current = info.FindProperty(cDboCurrentFootprintProperty);
    const AnsiString currentNumber = current ? current->GetValue() : AnsiString();
    for (int k = 0;; ++k) {
        const AnsiString number = std::to_string(k);
        const TDboPropNameVal* name = info.FindProperty(cDboFootprintProperty + number);
        if (!name) break;
        const TDboPropNameVal* map = info.FindProperty(cDboPinMapProperty + number);
        AddFootprint(name->GetValue(), map ? map->GetValue() : AnsiString(), number == currentNumber);
    }
}

void TSCHLibraryComponentImporter::Import() {
    // Apart from a missing component, a target that is not a library also ends the import with
    // nothing done.
    if (!FComponent || !FLibComponent || Kind(FTargetDocument.get()) != eSchLibrary) return;
    TDboLibPartInfo& info = *FLibComponent->PartInfo;
    TDboLibPackageList& packages = FLibComponent->Packages;
    // 1. Parts, each drawing the views of its package.
    SetComponentModeCount(FComponent.get(), FLibComponent->GetViewCount());
    for (int i = 0; i < info.Parts.GetCount(); ++i) {
        TDboLibPart* part = info.Parts.Get(i);
        // The new component already has its first part, so three parts need only two additions.
        // The current part is moved on each time, because ImportViewPins assigns pins to it.
        if (i > 0) {
            AddComponentPart(FComponent.get());
            int32_t current = 0;
            OleCheck(FComponent->GetState_CurrentPartID(current));
            OleCheck(FComponent->SetState_CurrentPartID(current + 1));
        }
        TDboLibPackage* package = nullptr;
        // A single package serves all parts. With several, the package is matched by name, the
        // last match winning, and failing that by the part's position in the list.
        if (packages.GetCount() == 1) {
            package = packages.Get(0);
        } else {
            for (int k = 0; k < packages.GetCount(); ++k)
                if (part && packages.Get(k)->Name == part->PkgName) package = packages.Get(k);
            if (!package) package = packages.GetPackageOrNil(i);
        }
        if (package) ImportPackageViews(part, *package);
        else LogText(cDboLogError, "Part " + info.CompName + " cannot be imported correctly!");
    }
    // A value the first view holds beside a comment of another text.
    if (TDboLibView* view = packages.GetCount() ? FirstView(*packages.Get(0)) : nullptr) {
        ComPtr<ISch_Parameter> comment =
            ComFetch<ISch_Parameter>([&](ISch_Parameter*& p) { return FComponent->GetState_SchComment(p); });
        WideString text;
        if (comment) OleCheck(comment->GetState_Text(text));
        // Added only if the view has a value, the comment reads differently and no "Value"
        // parameter exists yet. Without a comment the text is empty, so a value always counts as
        // different.
        if (!view->Value.empty() && WideToAnsiString(text) != view->Value && !FindSchParameterByName(FComponent.get(), "Value"))
            AddComponentParameter(FComponent.get(), "Value", view->Value);
    }
    // 2. Aliases of the library that name this component.
    TDboLibAliasList& aliases = FDesign->GetLib()->Aliases;
    for (int i = 0; i < aliases.GetCount(); ++i)
        if (SameText(aliases.Get(i)->PartName, info.CompName)) AddComponentAlias(FComponent.get(), aliases.Get(i)->AliasName);
    // 3. Designator and footprint.
    if (!info.CompRefName.empty()) {
        ComPtr<ISch_Designator> designator =
            ComFetch<ISch_Designator>([&](ISch_Designator*& d) { return FComponent->GetState_SchDesignator(d); });
        // The question mark leaves the number open for annotation: "R" becomes "R?".
        if (designator) OleCheck(designator->SetState_Text(W(info.CompRefName + "?")));
    }
    // Number 0 is the test because ImportFootprints starts there. If it is present, the numbered
    // list is used and the plain footprint name is ignored; otherwise that name becomes the
    // single, current footprint without a pin map.
    if (info.FindProperty(cDboFootprintProperty + AnsiString("0"))) {
        ImportFootprints(info);
    } else if (!info.CompFootprint.empty()) {
        AddFootprint(info.CompFootprint, AnsiString(), true);
    }
    // 4. The PSpice model the packages name, and the template's model.
    AnsiString modelName = info.CompName;
    try {
        for (int k = 0; k < packages.GetCount(); ++k) {
            TDboLibView* view = FirstView(*packages.Get(k));
            if (!view || view->GetImplementationType() != cPSpiceImplementation || view->Implement.empty()) continue;
            // The last package that names a model decides the name passed to the template
            // importer; the component name serves if there is none. This holds without a model
            // manager too.
            modelName = view->Implement;
            if (FModels) FModels->AddModelRequest(view->Implement, view->Path);
        }
    } catch (...) {
        // The template's model is still imported when a request fails, under the name found so
        // far, before the exception goes on to the caller.
        TPSpiceTemplateImporter(AnsiString(), Log(), modelName, FComponent.get()).Import();
        throw;
    }
    if (TPSpiceTemplateImporter(AnsiString(), Log(), modelName, FComponent.get()).Import()) FPSpiceData = true;
    // 5. The body size of each package, for placing parts on pages.
    for (int k = 0; k < packages.GetCount(); ++k) {
        TDboLibView* view = FirstView(*packages.Get(k));
        // The first package gets no suffix and the following ones get "1", "2" and so on, in the
        // order of the package list.
        if (view) AddBodySize(k > 0 ? std::to_string(k) : AnsiString(), view->Right, view->Bottom);
    }
    OleCheck(FComponent->UpdatePart());
}

// ---------------------------------------------------------------------------
// TSCHLibrarySymbolImporter

TSCHLibrarySymbolImporter::TSCHLibrarySymbolImporter(TDboDesign* design, ISch_Document* library, ILogSection* log,
                                                     IOrcadImporterOption* options, TDboLibSymbol* symbol)
    : TSCHBaseLibraryComponentImporter(design, library, log, options), FSymbol(symbol) {}

// Symbol pins show neither name nor designator, whatever the base method decided. A null result is
// passed on.
ComPtr<ISch_Pin> TSCHLibrarySymbolImporter::ImportPin(TDboPin& pin, TDboLibPartPin* partPin) {
    ComPtr<ISch_Pin> made = TSCHBaseLibraryComponentImporter::ImportPin(pin, partPin);
    if (made) {
        OleCheck(made->SetState_ShowName(false));
        OleCheck(made->SetState_ShowDesignator(false));
    }
    return made;
}

void TSCHLibrarySymbolImporter::Import() {
    if (!FComponent || !FSymbol) return;
    // A title block keeps its own drawing: no shape conversion.
    const bool convert = FOptions.ConvertOrcadShapes();
    // The setting is changed for this symbol only. The saved value is put back on both the normal
    // and the failing path, so that later imports do not inherit the change.
    FOptions.SetConvertOrcadShapes(false);
    try {
        OleCheck(FComponent->SetState_ComponentKind(2));
        ComPtr<ISch_Designator> designator =
            ComFetch<ISch_Designator>([&](ISch_Designator*& d) { return FComponent->GetState_SchDesignator(d); });
        if (designator) OleCheck(designator->SetState_IsHidden(true));
        ImportGraphics(FSymbol->Graphics, FComponent.get());
        // There is no part for a symbol, so the pins take their names as designators.
        ImportViewPins(*FSymbol, nullptr);
        ImportProperties(*FSymbol, FComponent.get());
        // A symbol has a single body, so its size is stored without a suffix, as for the first
        // package of a component.
        AddBodySize(AnsiString(), FSymbol->Right, FSymbol->Bottom);
    } catch (...) {
        FOptions.SetConvertOrcadShapes(convert);
        throw;
    }
    FOptions.SetConvertOrcadShapes(convert);
}
