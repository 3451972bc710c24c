/*
 * Turns the print queue entries and design views of a design into "PCB Print" outputs of an
 * output-job document in the target project. The Parse methods only fill the records; Commit later
 * opens the job, adds an output, changes it while a TOutputEditing holds it open, and saves the
 * job after the editing has ended. Existing printouts of an output are removed before its new one
 * is built layer by layer. Host failures become exceptions in Check and Fetch, and the Commit
 * methods log them, so a failed output does not stop the import. Both kinds of record take the
 * job's file name from OutputJobFileNameOf, which lets them agree on one document.
 */
#include "OrvelPrintSettings.h"

#include <algorithm>

#include "OrvelAsciiFile.h"
#include "OrvelDesign.h"
#include "PCB_Interfaces.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_DocumentUtils.h"
#include "RT_Workspace.h"
#include "YZANKeywords.h"
#include "YZANParser.h"

namespace {

// Positions count from 1, so this is also the highest valid position, not one past it.
constexpr int32_t cPrimitiveModes = IPrintoutLayer::cPrimitiveKinds;
// The codes SetPrimitiveMode takes for a primitive kind in a printout layer.
constexpr int32_t cModeFull = 0, cModeDraft = 1, cModeHidden = 2;
// Positions of the host's primitive kinds in a printout layer.
constexpr int32_t cModePads[] = {3, 10}, cModeVias[] = {4, 11};
constexpr int32_t cModeRefDes = 15, cModeValue = 16;

// A failed host call raises with the host's own words when it left them
// (taken at once: later calls may leave words of their own).
void Check(HRESULT hr) {
    if (SUCCEEDED(hr)) return;
    const AnsiString description = TakeErrorInfoText();
    // With no description, OleCheck raises from the code alone, so the throw below is reached only
    // when there are words to show.
    if (description.empty()) OleCheck(hr);
    throw EOleException(description, hr);
}

// Calls a host function that returns an object through an out pointer. A success that leaves the
// pointer null gives an empty ComPtr and raises nothing, so callers still have to test the result.
template <class T, class F>
ComPtr<T> Fetch(F&& call) {
    T* raw = nullptr;
    const HRESULT hr = call(raw);
    // The pointer is attached before the check, so an object handed out together with a failure
    // code is still released when Check raises.
    ComPtr<T> result = ComPtr<T>::attach(raw);
    Check(hr);
    return result;
}

// Reads a record's group again into an object it already owns.
template <class T>
void ParseInto(TOrvelObject& parent, T& child) {
    child.Parse();
    --parent.Level;
}

// Empty when the record has no target project or the project does not offer IProject. The query's
// result code is not checked, so the pointer itself is the only sign of success.
ComPtr<IProject> ProjectOf(const TOrvelObject& record) {
    ComPtr<IProject> project;
    if (record.TargetProject) record.TargetProject->QueryInterface(IProject::IID, project.put_void());
    return project;
}

// Accepts null and answers with an empty name, which lets callers pass on the result of ProjectOf
// untested.
AnsiString ProjectFileName(IProject* project) {
    if (!project) return AnsiString();
    WideString path;
    Check(project->GetProjectFileName(path));
    return WideToAnsiString(path);
}

// The board's file name without its folder, the document an output prints.
WideString BoardDocumentName(const TOrvelObject& record) {
    ComPtr<IPCB_Board> board = record.GetBoardInterface();
    // An empty name is a valid answer here: AddPrintOutput then leaves the output's document
    // unset.
    if (!board) return WideString();
    WideString path;
    Check(board->GetFileName(path));
    return AnsiToWide(ExtractFileName(WideToAnsiString(path)));
}

// The output-job document of the target project that the outputs go into.
struct TOutputJobDocument {
    // Both are set only after Open has returned true; Save relies on Document being there.
    ComPtr<IServerDocument> Document;
    ComPtr<IOutputJob> Job;

    // False when there is no target project, the file cannot be made or the
    // host has no output job for it; host failures raise.
    bool Open(const TOrvelObject& record, const AnsiString& fileName) {
        ComPtr<IProject> project = ProjectOf(record);
        const AnsiString folder = ExtractFilePath(ProjectFileName(project.get()));
        // A project without a file of its own has no folder to write into.
        if (!project || folder.empty() || fileName.empty()) return false;
        // ExtractFilePath keeps the trailing separator, so the two parts join without adding one.
        const AnsiString path = folder + fileName;
        // The file has to exist on disk before the project can list it and the client can open it.
        if (!CreateEmptyFile(path, false)) return false;
        const WideString widePath = AnsiToWide(path);
        Check(project->AddSourceDocument(widePath));
        ComPtr<IClient> client = GetClient();
        if (!client) return false;
        Document = Fetch<IServerDocument>(
            [&](IServerDocument*& d) { return client->OpenDocument(u"OUTPUTJOB", widePath, d); });
        if (!Document) return false;
        Check(client->ShowDocument(Document.get()));
        ComPtr<IHearthServer> server;
        GetHearthServer(server);
        if (!server) return false;
        // The job is looked up by path, after the document of that same path has been opened and
        // shown.
        Job = Fetch<IOutputJob>([&](IOutputJob*& j) { return server->GetOutputJob(widePath, j); });
        return static_cast<bool>(Job);
    }
    void Save() const { SaveDocumentAs(Document.get(), true, ""); }
};

// A "PCB Print" output added to the job, named, with its source document.
ComPtr<IOutputJobOutput> AddPrintOutput(IOutputJob& job, const AnsiString& name, const WideString& source) {
    ComPtr<IOutputJobOutput> output = Fetch<IOutputJobOutput>(
        [&](IOutputJobOutput*& o) { return job.AddOutput(u"Documentation", u"PCB Print", AnsiToWide(name), o); });
    // Without a source the output is still made and keeps the document the host gave it.
    if (output && !source.empty()) Check(output->SetDocumentName(source));
    return output;
}

// An output opened for changes, closed again on every way out: a job that
// stays in editing refuses every later output.
class TOutputEditing {
public:
    // A null output is allowed and simply leaves editing_ false, so callers need to test only
    // Editing(). The job is held by reference and must outlive this object.
    TOutputEditing(IOutputJob& job, IOutputJobOutput* output) : job_(job) {
        if (output) Check(job.BeginEditOutput(output, editing_));
    }
    ~TOutputEditing() {
        // The result is ignored because this may run while another exception is unwinding, where a
        // second throw would end the program.
        if (editing_) job_.EndEditOutput();
    }
    TOutputEditing(const TOutputEditing&) = delete;
    TOutputEditing& operator=(const TOutputEditing&) = delete;
    bool Editing() const { return editing_; }
    // Closes the output on the normal path, where a failure can still be raised and logged. If
    // Check raises, editing_ stays true and the destructor tries to close once more.
    void End() {
        if (editing_) Check(job_.EndEditOutput());
        editing_ = false;
    }

private:
    IOutputJob& job_;
    bool editing_ = false;
};

void RemoveAllPrintouts(IPrintSettings& settings) {
    int32_t count = 0;
    Check(settings.GetPrintoutCount(count));
    // Goes from the last index down, so a removal does not shift the printouts still to be
    // visited: with three, the order is 2, 1, 0.
    for (int32_t i = count - 1; i >= 0; --i) {
        ComPtr<IPrintout> printout = Fetch<IPrintout>([&](IPrintout*& p) { return settings.GetPrintout(i, p); });
        if (printout) Check(settings.RemovePrintout(printout.get()));
    }
}

ComPtr<IPrintout> AddPrintout(IPrintSettings& settings, const char16_t* name) {
    return Fetch<IPrintout>([&](IPrintout*& p) { return settings.AddPrintout(name, p); });
}

ComPtr<IPrintoutLayer> AddPrintoutLayer(IPrintout& printout, TV7_Layer layer) {
    return Fetch<IPrintoutLayer>([&](IPrintoutLayer*& l) { return printout.AddPrintoutLayer(layer.Value, l); });
}

void SetAllModes(IPrintoutLayer& layer, int32_t code) {
    // Positions start at 1 and the last one is included.
    for (int32_t position = 1; position <= cPrimitiveModes; ++position) Check(layer.SetPrimitiveMode(position, code));
}

TV7_Layer HostLayerOf(const TOrvelObject& record, int32_t number) {
    // Without a library there is no mapping, and the NoLayer answer makes both callers skip the
    // layer.
    return record.Library ? record.Library->GetHostLayer(number) : NoLayer;
}

// The same printing in every layer of an entry.
void WriteEntryLayer(const TOrvelPrintQueueEntry& entry, IPrintoutLayer& layer) {
    // Draft must come first because it sets all positions; the hidden modes below then override
    // single ones. A draft entry without pads sets positions 3 and 10 to 1 here and to 2 further
    // down. In the other order the pads would print again.
    if (entry.IsDraft) SetAllModes(layer, cModeDraft);
    if (!entry.OutputRefDes) Check(layer.SetPrimitiveMode(cModeRefDes, cModeHidden));
    if (!entry.OutputValue) Check(layer.SetPrimitiveMode(cModeValue, cModeHidden));
    if (!entry.OutputPads)
        for (int32_t position : cModePads) Check(layer.SetPrimitiveMode(position, cModeHidden));
    if (!entry.OutputVias)
        for (int32_t position : cModeVias) Check(layer.SetPrimitiveMode(position, cModeHidden));
    Check(layer.SetDrillSymbolSize(entry.DrillSymSize));
}

// Writes one entry over whatever the output's settings held. The output must be open for editing,
// which Commit sees to.
void WriteEntry(const TOrvelPrintQueueEntry& entry, IPrintSettings& settings) {
    Check(settings.SetScale(entry.Scale));
    Check(settings.SetFitToPage(entry.ScaleToFitPage));
    // Kind 0 prints the whole design, kind 1 the area between the two corners. The corners are
    // written in both cases; PrintRegion is made in the constructor, so it can be read even if the
    // file gave no region.
    Check(settings.SetAreaKind(entry.EntireDesign ? 0 : 1));
    Check(settings.SetFirstCorner(entry.PrintRegion->First.X, entry.PrintRegion->First.Y));
    Check(settings.SetSecondCorner(entry.PrintRegion->Second.X, entry.PrintRegion->Second.Y));
    // Clearing the old printouts first leaves the one added next as the only printout of the
    // output.
    RemoveAllPrintouts(settings);
    ComPtr<IPrintout> printout = AddPrintout(settings, u"Multilayer PrintOut");
    if (!printout) return;
    Check(printout->SetMirror(entry.OutputMirror));
    Check(printout->SetShowHoles(entry.OutputHoles));
    // The ordered list wins as soon as it holds a layer; the plain list serves only when the
    // ordered one is empty. Layers are added in the order of the chosen list.
    const TOrvelLayerList& layers =
        entry.OrderedLayerList->GetCount() > 0 ? *entry.OrderedLayerList : *entry.LayerList;
    for (int32_t number : layers.LayerNumbers) {
        const TV7_Layer host = HostLayerOf(entry, number);
        // A layer the file does not map prints nothing.
        if (IsNoLayer(host)) continue;
        // A drill-symbol print shows the drill layers, not the copper.
        if (entry.OutputDrillSym && IsSignalLayer(host)) continue;
        // A layer the host does not hand back is passed over, and the rest of the list is still
        // written.
        if (ComPtr<IPrintoutLayer> layer = AddPrintoutLayer(*printout, host)) WriteEntryLayer(entry, *layer);
    }
}

AnsiString Reason(const std::exception& e) {
    // Exception carries its text in Message(), so it is asked for that first; other standard
    // exceptions give what().
    const auto* exception = dynamic_cast<const Exception*>(&e);
    return exception ? exception->Message() : AnsiString(e.what());
}

}  // namespace

// ---------------------------------------------------------------------------
// Regions

void TOrvelPrintRegion::TakePoint(const TOrvelPoint& point) {
    // The first point stays in First and later ones overwrite Second: points A, B, C leave A and C
    // as the corners.
    if (hasFirst_) {
        Second = point;
    } else {
        First = point;
        hasFirst_ = true;
    }
}

void TOrvelPrintRegion::Parse() {
    if (!BeginParse()) return;
    ParseLoop([&](int32_t token) {
        // Returning false tells ParseLoop that the keyword was not handled here.
        if (token != tkPt) return false;
        TakePoint(ReadPoint());
        return true;
    });
}

// Accepts the corners in two forms, as plain values at the start of the group or as point groups
// inside it, and also a mix of both.
void TOrvelDesignViewRegion::Parse() {
    if (!BeginParse()) return;
    // Counts the corners filled so far across both forms. After one plain value the count is 1, so
    // the first point group goes to Second; with no plain values it goes to First.
    int32_t points = 0;
    for (TOrvelPoint* corner : {&First, &Second})
        if (ValueFollows(*this)) *corner = ReadPoint(), ++points;
    ParseLoop([&](int32_t token) {
        if (token != tkPt) return false;
        (points++ == 0 ? First : Second) = ReadPoint();
        return true;
    });
}

// ---------------------------------------------------------------------------
// Print settings

TOrvelPrintQueueEntry::TOrvelPrintQueueEntry(TOrvelObject* parent)
    : TOrvelObject(parent),
      LayerList(std::make_unique<TOrvelLayerList>(this)),
      OrderedLayerList(std::make_unique<TOrvelOrderedLayerList>(this)),
      PrintRegion(std::make_unique<TOrvelPrintRegion>(this)) {
    Kind = okPcbPrintSettings;
}

TOrvelPrintQueueEntry::~TOrvelPrintQueueEntry() = default;

// Gives the address of the member a yes/no keyword sets, or null when the keyword is not a flag.
// Parse uses it to handle all flags in one place, so a new flag needs a case here and no change
// there.
bool* TOrvelPrintQueueEntry::FlagOfToken(int32_t token) {
    switch (token) {
        case tkIsRotated: return &IsRotated;
        case tkIsThinStrokeText: return &IsThinStrokeText;
        case tkOutputCutout: return &OutputCutout;
        case tkOutputGluedot: return &OutputGluedot;
        case tkOutputPickPlace: return &OutputPickPlace;
        case tkOutputConnect: return &OutputConnect;
        case tkOutputKeepout: return &OutputKeepout;
        case tkOutputNoMountingHole: return &OutputNoMountingHole;
        case tkOutputTitle: return &OutputTitle;
        case tkOutputTestPoint: return &OutputTestPoint;
        case tkOutputType: return &OutputType;
        case tkIsDraft: return &IsDraft;
        case tkOutputMirror: return &OutputMirror;
        case tkOutputPads: return &OutputPads;
        case tkOutputVias: return &OutputVias;
        case tkOutputHoles: return &OutputHoles;
        case tkOutputRefDes: return &OutputRefDes;
        case tkOutputValue: return &OutputValue;
        case tkOutputDrillSym: return &OutputDrillSym;
        case tkScaleToFitPage: return &ScaleToFitPage;
        case tkIsSelected: return &IsSelected;
        case tkEntireDesign: return &EntireDesign;
        case tkOutputDrillSymPlated: return &OutputDrillSymPlated;
        case tkOutputDrillSymNonplated: return &OutputDrillSymNonplated;
        default: return nullptr;
    }
}

void TOrvelPrintQueueEntry::Parse() {
    if (!BeginParse()) return;
    // Kept so that Commit can name the entry's line in the log long after parsing.
    SourceLine = Parser->LineNo;
    if (ValueFollows(*this)) Name = ReadString();
    ParseLoop([&](int32_t token) {
        // Flags are tried first; only keywords that are not flags reach the switch.
        if (bool* flag = FlagOfToken(token)) {
            *flag = ReadBoolean();
            return true;
        }
        switch (token) {
            case tkLayerList: ParseInto(*this, *LayerList); return true;
            case tkOrderedLayerList: ParseInto(*this, *OrderedLayerList); return true;
            case tkPrintRegion: ParseInto(*this, *PrintRegion); return true;
            case tkOffset: Offset = ReadPoint(); return true;
            case tkDrillSymSize: DrillSymSize = ReadCoord(); return true;
            case tkScaling:
                Parser->NextToken();  // the scaling mode; only the number counts
                Scale = ReadFloat();
                return true;
            case tkVariantName: VariantName = ReadString(); return true;
            default: return false;
        }
    });
}

TOrvelPcbPrintSettings::~TOrvelPcbPrintSettings() = default;

void TOrvelPcbPrintSettings::Parse() {
    if (!BeginParse()) return;
    SourceLine = Parser->LineNo;
    ParseLoop([&](int32_t token) {
        if (token != tkPrintQueueEntry) return false;
        // The vector takes ownership and keeps the file's order, which is the order Commit adds
        // the outputs in.
        Entries.emplace_back(ParseChild<TOrvelPrintQueueEntry>(this));
        return true;
    });
}

AnsiString TOrvelPcbPrintSettings::GetOutputJobFileName() const { return OutputJobFileNameOf(*this); }

// Makes one job for all entries. Failing to open it ends the work, but after that each entry has
// its own try block, so a failing entry is logged and the next one still gets its output. The job
// is saved even when some entries failed.
void TOrvelPcbPrintSettings::Commit() {
    if (!TargetProject) return;
    TOutputJobDocument job;
    try {
        if (!job.Open(*this, GetOutputJobFileName())) return;
    } catch (const std::exception& e) {
        LogImportError("The print settings were not made: the output job " + GetOutputJobFileName() +
                       " could not be opened (" + Reason(e) + ")");
        return;
    }
    WideString source;
    try {
        source = BoardDocumentName(*this);
    } catch (const std::exception&) {
        source.clear();  // the outputs are made without their document
    }
    for (const auto& entry : Entries) {
        try {
            ComPtr<IOutputJobOutput> output = AddPrintOutput(*job.Job, entry->Name.str(), source);
            if (!output) continue;
            TOutputEditing editing(*job.Job, output.get());
            if (!editing.Editing()) continue;
            // When the output offers no print settings, it stays in the job as the host made it.
            if (ComPtr<IPrintSettings> settings = output.as<IPrintSettings>()) WriteEntry(*entry, *settings);
            // Ended explicitly so that a failing close is logged with this entry; the destructor
            // would drop the error.
            editing.End();
        } catch (const std::exception& e) {
            LogImportError(Format("Print queue entry %s (line %d): %s", entry->Name.str(), entry->SourceLine, Reason(e)));
        }
    }
    try {
        // By now the TOutputEditing of the last entry is gone, so no output is still open in the
        // job being saved.
        job.Save();
    } catch (const std::exception& e) {
        LogImportError("The output job " + GetOutputJobFileName() + " could not be saved (" + Reason(e) + ")");
    }
}

// ---------------------------------------------------------------------------
// Design views

TOrvelDesignView::TOrvelDesignView(TOrvelObject* parent)
    : TOrvelDrawObject(parent), LayerList(std::make_unique<TOrvelLayerList>(this)) {
    Kind = okDesignView;
}

TOrvelDesignView::~TOrvelDesignView() = default;

// Reads the text inside a title or subtitle group into the slot it is given, so one method serves
// both. A later text in the group replaces an earlier one.
void TOrvelDesignView::ParseTitle(std::unique_ptr<TOrvelText>& text) {
    ParseInner([&](int32_t token) {
        if (token != tkText) return false;
        text.reset(ParseChild<TOrvelText>(this));
        return true;
    });
}

void TOrvelDesignView::Parse() {
    if (!BeginParse()) return;
    SourceLine = Parser->LineNo;
    ParseLoop([&](int32_t token) {
        switch (token) {
            case tkPt: Position = ReadPoint(); return true;
            case tkScaleFactor: ScaleFactor = ReadFloat(); return true;
            case tkIsMirrored: IsMirrored = ReadBoolean(); return true;
            case tkTextStyleRef: TextStyle = ReadString(); return true;
            // The list object exists from construction and is filled in place, while the regions
            // below are created only when the file has them; Commit relies on that difference.
            case tkLayerList: ParseInto(*this, *LayerList); return true;
            case tkTitle: ParseTitle(Title); return true;
            case tkSubtitle: ParseTitle(Subtitle); return true;
            case tkDesignRegion: DesignRegion.reset(ParseChild<TOrvelDesignRegion>(this)); return true;
            case tkDesignViewRegion: DesignViewRegion.reset(ParseChild<TOrvelDesignViewRegion>(this)); return true;
            default: return false;
        }
    });
}

AnsiString TOrvelDesignView::GetOutputJobFileName() const { return OutputJobFileNameOf(*this); }

// Falls back to a number when the title is absent or empty. With two outputs already in the job
// and a subtitle "Top", the name is "Design View 3 (Top)".
AnsiString TOrvelDesignView::OutputName(int32_t outputsBefore) const {
    AnsiString name = Title && !Title->Text.str().empty() ? Title->Text.str() : "Design View " + IntToStr(outputsBefore + 1);
    if (Subtitle && !Subtitle->Text.str().empty()) name += " (" + Subtitle->Text.str() + ")";
    return name;
}

// Unlike the print queue, a view is handled in a single try block: any failure, even in finding
// the board's name, gives up the rest of this view and logs its line.
void TOrvelDesignView::Commit() {
    if (!TargetProject) return;
    try {
        // Declared before the editing object, so it is destroyed after it and the reference held
        // there stays valid.
        TOutputJobDocument job;
        if (!job.Open(*this, GetOutputJobFileName())) return;
        int32_t outputs = 0;
        // Counted before the new output is added, so OutputName can number from the outputs
        // already present.
        Check(job.Job->GetOutputCount(outputs));
        ComPtr<IOutputJobOutput> output = AddPrintOutput(*job.Job, OutputName(outputs), BoardDocumentName(*this));
        TOutputEditing editing(*job.Job, output.get());
        // Leaves without saving when the output could not be added or opened.
        if (!editing.Editing()) return;
        if (ComPtr<IPrintSettings> settings = output.as<IPrintSettings>()) {
            Check(settings->SetScale(ScaleFactor));
            // The view has a scale of its own, so fitting to the page is turned off to keep it.
            Check(settings->SetFitToPage(false));
            // The design region, else the view's own, else the whole design.
            const TOrvelPoint *first = nullptr, *second = nullptr;
            // Both pointers are set together, so testing first alone is enough below. With neither
            // region they stay null, the area kind becomes 0 and no corners are written.
            if (DesignRegion) first = &DesignRegion->First, second = &DesignRegion->Second;
            else if (DesignViewRegion) first = &DesignViewRegion->First, second = &DesignViewRegion->Second;
            Check(settings->SetAreaKind(first ? 1 : 0));
            if (first) {
                Check(settings->SetFirstCorner(first->X, first->Y));
                Check(settings->SetSecondCorner(second->X, second->Y));
            }
            RemoveAllPrintouts(*settings);
            if (ComPtr<IPrintout> printout = AddPrintout(*settings, u"Multilayer Design View")) {
                Check(printout->SetMirror(IsMirrored));
                Check(printout->SetShowHoles(true));
                for (int32_t number : LayerList->LayerNumbers) {
                    const TV7_Layer host = HostLayerOf(*this, number);
                    if (IsNoLayer(host)) continue;
                    // All kinds are set to full explicitly, as a view has no flags to hide or
                    // draft any of them.
                    if (ComPtr<IPrintoutLayer> layer = AddPrintoutLayer(*printout, host)) SetAllModes(*layer, cModeFull);
                }
            }
        }
        // The output is closed before the job is saved, and a failure of either step reaches the
        // log.
        editing.End();
        job.Save();
    } catch (const std::exception& e) {
        LogImportError(Format("Design view (line %d) was not made: %s", SourceLine, Reason(e)));
    }
}

// ---------------------------------------------------------------------------

AnsiString OutputJobFileNameOf(const TOrvelObject& record) {
    WideString extension;
    // Without a client the extension stays empty; a failing call raises to the caller.
    if (ComPtr<IClient> client = GetClient()) Check(client->GetDefaultExtension(u"OUTPUTJOB", extension));
    AnsiString name;
    const TOrvelObject* root = record.PcbDesign ? record.PcbDesign->Parent : nullptr;
    // The Kind test is what makes the static_cast valid. The name comes from the design file when
    // that is the root, otherwise from the project's file.
    if (root && root->Kind == okAsciiFile) name = ExtractFileName(static_cast<const TOrvelAsciiFile*>(root)->FileName.str());
    else name = ExtractFileName(ProjectFileName(ProjectOf(record).get()));
    // No name at all gives an empty result, which Open refuses and CollectOutputJobFileNames
    // leaves out.
    if (name.empty()) return AnsiString();
    return Host_ForceFileNameExtension(name, WideToAnsiString(extension));
}

// Adds the job names the Commit methods will use, without creating anything. Names already in the
// vector count as present, so repeated calls can share one list.
void CollectOutputJobFileNames(const TOrvelPCBDesign& design, std::vector<AnsiString>& names) {
    auto add = [&](const AnsiString& name) {
        if (name.empty()) return;
        // The comparison ignores case, since names differing only in case would mean the same file
        // on Windows. Several views of one design therefore add a single name.
        for (const AnsiString& n : names)
            if (SameText(n, name)) return;
        names.push_back(name);
    };
    if (design.PrintSettings) add(design.PrintSettings->GetOutputJobFileName());
    for (const auto& contents : design.LayerContents)
        for (const auto& object : contents->Objects)
            if (object->Kind == okDesignView) add(static_cast<const TOrvelDesignView&>(*object).GetOutputJobFileName());
}
