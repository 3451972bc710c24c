/*
 * Turns a text extract, whose fields are separated by '!', into a design model, either in an
 * analysis pass that mainly gathers layer names or in a load pass that fills the views. RunPass
 * opens the source, reads one line ahead and picks the fixed order of eight views or the reading
 * of views by their headers. The view readers hand a per-record handler to ForEachRecord, which
 * maps the header's column names to positions and leaves the following header in CurrentLine for
 * the next view. CurrentLine, Header, Keywords and Fields are therefore shared state, and views
 * must be consumed in file order. Vias that come as bare positions wait in PendingVias until the
 * stack-up and pad stacks are known.
 */
#include "AllegroReader.h"

#include <algorithm>

#include "AsciiReader.h"
#include "RT_ClientAPI.h"
#include "RT_Geometry.h"
#include "RT_Runtime.h"

namespace {

// The cast wraps the negative number into the unsigned type, so the value passed on is 65525.
constexpr uint16_t cHourglassCursor = static_cast<uint16_t>(-11);

// Each entry serves both as the column looked up in the header and as the name of the rule stored
// on the net.
const char* const cNetRuleKeywords[] = {
    "NET_CAPACITANCE", "NET_ETCH_LENGTH", "NET_ETCH_WIDTH_AVERAGE", "NET_IMPEDANCE_AVERAGE", "NET_IMPEDANCE_MAXIMUM",
    "NET_IMPEDANCE_MINIMUM", "NET_INDUCTANCE", "NET_MANHATTAN_LENGTH", "NET_MANHATTEN_LENGTH", "NET_PATH_LENGTH",
    "NET_PROPAGATION_DELAY", "NET_RESISTANCE", "NET_VIA_COUNT", "NET_BUS_NAME", "NET_PHYSICAL_TYPE",
    "NET_DIFFERENTIAL_PAIR", "NET_DRIVER_TERM_VAL", "NET_ECL", "NET_ECL_TEMP", "NET_FIXED", "NET_LOAD_TERM_VAL",
    "NET_RELATIVE_PROPAGATION_DELAY", "NET_MAX_BOND_LENGTH", "NET_MAX_BVIA_STAGGER", "NET_MAX_FINAL_SETTLE",
    "NET_MAX_OVERSHOOT", "NET_MAX_PARALLEL", "NET_MAX_VIA_COUNT", "NET_MIN_BOND_LENGTH", "NET_MIN_BVIA_GAP",
    "NET_MIN_BVIA_STAGGER", "NET_MIN_LINE_WIDTH", "NET_MIN_NOISE_MARGIN", "NET_NET_PHYSICAL_TYPE",
    "NET_NET_SPACING_TYPE", "NET_NO_GLOSS", "NET_NO_PIN_ESCAPE", "NET_NO_RAT", "NET_NO_RIPUP", "NET_NO_ROUTE",
    "NET_NO_TEST", "NET_PROBE_NUMBER", "NET_RATSNEST_SCHEDULE", "NET_ROUTE_PRIORITY", "NET_ROUTE_TO_SHAPE",
    "NET_SAME_NET", "NET_SPACING_TYPE", "NET_STUB_LENGTH", "NET_TS_ALLOWED", "NET_VIA_LIST", "NET_VOLTAGE",
    "NET_WEIGHT"};

// These are looked for inside a figure name, not compared with the whole of it, so a short entry
// added here could also match unrelated names.
const char* const cShapeNames[] = {"NULL",    "CROSS",    "SQUARE",   "HEXAGON_X", "HEXAGON_Y", "OCTAGON",
                                   "DIAMOND", "TRIANGLE", "OBLONG_X", "OBLONG_Y",  "CIRCLE",    "RECTANGLE"};

// Indexed by the position of the view in the fixed order. cViewNames uses the same index, and
// ReadViewsByHeader uses the view kind as the index, so a change of order has to be made in all of
// them.
const struct {
    const char* analysis;
    const char* load;
} cViewTexts[8] = {{"Analyzing Board Section...", "Loading Board Section..."},
                   {"Analyzing Layer Section...", "Loading Layer Section..."},
                   {"Analyzing Netlist Section...", "Loading Netlist Section..."},
                   {"Analyzing Net Rules Section...", "Loading Net Rules Section..."},
                   {"Analyzing Pad Stack Section...", "Loading Pad Stack Section..."},
                   {"Analyzing Geometry Section...", "Loading Geometry Section..."},
                   {"Analyzing Symbol Definitions Section...", "Loading Symbol Definitions Section..."},
                   {"Analyzing Symbol Instances Section...", "Loading Symbol Instances Section..."}};

const char* const cViewNames[8] = {"board", "layer", "connectivity", "net rules", "pad stack", "geometry",
                                   "symbol definitions", "symbol instances"};

// Compares in upper case and by substring: "Fig_Rectangle" becomes "FIG_RECTANGLE", which holds
// "RECTANGLE". An empty name matches nothing.
bool IsShapeName(const AnsiString& name) {
    const AnsiString upper = UpperCase(name);
    for (const char* shape : cShapeNames)
        if (upper.find(shape) != AnsiString::npos) return true;
    return false;
}

}  // namespace

// Cuts a line at its '!' marks, leaving out the letter that starts it. "A!CLASS!!NET_NAME!" gives
// "CLASS", " " and "NET_NAME". Text after the last '!' is dropped, so a field counts only when a
// '!' closes it.
void SplitAllegroFields(const AnsiString& line, std::vector<AnsiString>& fields) {
    fields.clear();
    // Position 2 is just past the leading letter and its '!'. A line shorter than that gives no
    // fields at all.
    size_t start = 2;
    while (start <= line.size()) {
        const size_t bang = line.find('!', start);
        if (bang == AnsiString::npos) break;
        // An empty field still takes a place, as a single space, so the fields after it keep the
        // index of their header names.
        fields.push_back(bang == start ? AnsiString(" ") : line.substr(start, bang - start));
        start = bang + 1;
    }
}

// Both the status handler and the log section may be null; each use of them is guarded. The line
// total serves the progress display and does not limit the reading.
TAllegroReader::TAllegroReader(IHandler_Status* status, int32_t totalLines, ILogSection* logSection)
    : TotalLines(totalLines), LogSection(logSection), StatusHandler(status) {}

TAllegroReader::~TAllegroReader() = default;

// The view readers step through the same records as in a load, but gather layer names instead of
// filling nets, figures and symbols. Conductor layers are the exception: they are added to the
// design in this pass too.
bool TAllegroReader::Analyze(TAllegroDesign& design, const AnsiString& fileName) {
    return RunPass(design, fileName, false);
}

bool TAllegroReader::Load(TAllegroDesign& design, const AnsiString& fileName) { return RunPass(design, fileName, true); }

// Severity 2 is an error, 1 a warning and anything else a plain event. Without a log section the
// text is dropped, which is why several callers show a message box in that case.
void TAllegroReader::LogMessage(const AnsiString& text, int severity) {
    if (!LogSection) return;
    const uint8_t kind = severity == 2 ? cLogError : severity == 1 ? cLogWarning : cLogEvent;
    OleCheck(LogSection->AddText(kind, AnsiToWide(text)));
}

void TAllegroReader::SetStatus1(const AnsiString& text) {
    if (StatusHandler) OleCheck(StatusHandler->SetText1(AnsiToWide(text)));
}

// Runs one whole pass and returns whether it succeeded. The design is borrowed for the pass and
// keeps whatever was added before a failure.
bool TAllegroReader::RunPass(TAllegroDesign& design, const AnsiString& fileName, bool load) {
    Host_BeginCursor(cHourglassCursor);
    // What a pass gathers is set back first, so that an analysis followed by a load on the same
    // reader does not carry over names, pending vias or layer numbering.
    FileName = fileName;
    Design = &design;
    Loading = load;
    LinesRead = 0;
    Names.clear();
    NoNameLayers = 0;
    CurrentLine.clear();
    ResetAllegroReadContext();
    UnitsFromJobLine = false;
    ByHeader = false;
    SkippedRecords = 0;
    PendingVias.clear();
    InferredShapeTags.clear();
    Source = std::make_unique<TAsciiReader>(false);
    bool opened = false;
    // An exception while opening counts the same as a false result, so both end in the one message
    // below.
    try {
        opened = Source->Open(fileName);
    } catch (const Exception&) {
        opened = false;
    }
    bool ok = false;
    if (!opened) {
        // Reading nothing is not a success: the import would save an empty
        // board and call it done.
        LogMessage("Unable to open the extract file " + fileName + ".", 2);
        // With no log section the message above went nowhere, so the user is told directly.
        if (!LogSection) ShowErrorMessage("Unable to open the extract file " + fileName + ".");
    } else {
        SetStatus1(load ? cViewTexts[0].load : cViewTexts[0].analysis);
        // The range is the expected number of lines, and NextLine moves the progress by one for
        // each line it reads.
        if (StatusHandler) OleCheck(StatusHandler->StartProgress(TotalLines));
        try {
            // The first header must be in CurrentLine before the choice below, and ReadBoardView
            // also expects to find it there.
            NextLine();
            // Extracts whose views come in another set and order are read
            // view by view, each recognised by the keywords of its header.
            ok = StartsAnotherViewSet() ? ReadViewsByHeader(load) : ReadEightViews(load);
            // Done after all views, since a via view may stand before the layer or pad stack view
            // that decides which pads its vias get.
            if (ok && load) AddPendingVias();
            // The gathered names are handed over in the analysis pass only; a load passes null.
            if (ok) design.CompleteLayers(load ? nullptr : &Names);
        } catch (const EAllegroError& e) {
            // A record the model cannot take ends the load; what was read
            // stays, and the log says where it stopped.
            ok = false;
            const AnsiString text = e.Message() + Format(" Stopping translation at line %d.", LinesRead);
            LogMessage(text, 2);
            if (!LogSection) ShowErrorMessage(text);
        }
        if (StatusHandler) OleCheck(StatusHandler->FinishProgress());
    }
    Source->Close();
    Source.reset();
    Host_EndCursor();
    return ok;
}

// Reads the views in their fixed order and stops at the first one that returns false. A view
// absent at the end of the file is no failure, because ForEachRecord returns true when there is no
// header.
bool TAllegroReader::ReadEightViews(bool load) {
    using View = bool (TAllegroReader::*)(bool);
    // The empty slot stands for the layer view: ReadLayerView takes no argument, so it does not
    // fit the pointer type and is called by name in the loop.
    const View views[] = {&TAllegroReader::ReadBoardView,        nullptr,
                          &TAllegroReader::ReadConnectivityView, &TAllegroReader::ReadNetRulesView,
                          &TAllegroReader::ReadPadStackView,     &TAllegroReader::ReadGeometryView,
                          &TAllegroReader::ReadSymbolDefinitionsView, &TAllegroReader::ReadSymbolInstancesView};
    bool ok = true;
    for (int v = 0; v < 8 && ok; ++v) {
        ViewName = cViewNames[v];
        // The text for the board view was already set by RunPass.
        if (v > 0) SetStatus1(load ? cViewTexts[v].load : cViewTexts[v].analysis);
        // The board and layer views report their own absence, so this warning starts with the
        // third view.
        if (v > 1 && CurrentLine.empty())
            LogMessage(Format("The extract ends before the %s view; it is read as empty.", cViewNames[v]), 1);
        ok = views[v] ? (this->*views[v])(load) : ReadLayerView();
    }
    return ok;
}

// Moves the one-line look-ahead. An empty CurrentLine is how the readers recognise the end of the
// extract, and LinesRead then stays at the last line really read, so messages still name a line
// that exists.
void TAllegroReader::NextLine() {
    if (Source->ReadLine(CurrentLine)) {
        ++LinesRead;
        if (StatusHandler) {
            OleCheck(StatusHandler->StepProgress(1));
            if (LinesRead % 100 == 0)
                OleCheck(StatusHandler->SetText2(AnsiToWide(Format("Reading line %d out of %d", LinesRead, TotalLines))));
        }
    } else {
        CurrentLine.clear();
    }
}

// Maps each column name, in upper case, to its position: "A!CLASS!SUBCLASS!" gives CLASS 0 and
// SUBCLASS 1. A name that occurs twice keeps its first position. The fields are cleared so that no
// record of the view before is read under the new header.
void TAllegroReader::TakeHeader() {
    SplitAllegroFields(CurrentLine, Header);
    Keywords.clear();
    for (size_t i = 0; i < Header.size(); ++i) Keywords.try_emplace(UpperCase(Header[i]), i);
    Fields.clear();
}

// Field i belongs to column i of the header taken last, so a header must have been taken before
// this.
void TAllegroReader::TakeRecord() { SplitAllegroFields(CurrentLine, Fields); }

// Asks the header, not the record: true does not mean the current record is long enough to hold
// the field. The keyword has to be given in upper case, as the keys are stored that way.
bool TAllegroReader::Has(const char* keyword) const { return Keywords.count(keyword) != 0; }

// The strict way to a field. A column the header lacks gives an empty string, but a record that
// ends before a column the header does name throws.
AnsiString TAllegroReader::Raw(const char* keyword) const {
    auto it = Keywords.find(keyword);
    // Extracts are written by more than one set of commands: a column the
    // header does not have reads as empty (each setter's default).
    if (it == Keywords.end()) return AnsiString();
    // With PIN_NUMBER at position 5, a record of five fields ends at position 4 and lands here.
    // When the throw comes from a record handler, ReadRecords logs it and skips that record.
    if (it->second >= Fields.size()) throw EAllegroError(AnsiString("The record has no ") + keyword + " field.");
    return Fields[it->second];
}

// The lenient twin of Raw: a record that is too short reads as empty too, and nothing is thrown.
AnsiString TAllegroReader::RawIfAny(const char* keyword) const {
    auto it = Keywords.find(keyword);
    return it == Keywords.end() || it->second >= Fields.size() ? AnsiString() : Fields[it->second];
}

// Expects the view's header in CurrentLine and calls the handler for its records. After a true
// result CurrentLine holds the line that ended the view, normally the next header, or is empty at
// the end.
template <class F>
bool TAllegroReader::ForEachRecord(F handle) {
    // The header is the line that ended the view before; none: the view
    // and every later one are absent.
    if (CurrentLine.empty()) return true;
    // Done before the next line is read, because the header exists only in CurrentLine.
    TakeHeader();
    NextLine();  // the job line
    // The flag is set only for a load by headers, and it is dropped at the first job line tried or
    // at a board view.
    if (UnitsFromJobLine) TakeJobLineUnits();
    return ReadRecords(handle);
}

// Only warns: a record with a wrong count still goes to the handler, where Raw throws if a needed
// field lies past its end.
void TAllegroReader::CheckFieldCount() {
    if (Fields.size() == Header.size()) return;
    // A view read under another's header (its own lost) gives every record
    // a wrong count: the first few are named, then their number.
    constexpr int32_t cNamed = 10;
    // Counted before the comparison, so mismatches 1 to 10 are named and later ones only counted.
    // With 25 of them the log gets ten lines and then "15 more".
    if (++MismatchedRecords <= cNamed)
        LogMessage(Format("Line %d of the %s view holds %d field(s) where its header names %d.", LinesRead,
                          AnsiString(ViewName), static_cast<int32_t>(Fields.size()),
                          static_cast<int32_t>(Header.size())),
                   1);
}

// Entered with CurrentLine on the line before the first record. A false from the handler ends the
// view at once and leaves CurrentLine on the refused record.
template <class F>
bool TAllegroReader::ReadRecords(F handle) {
    NextLine();
    MismatchedRecords = 0;
    // A destructor makes the closing tally, so it is given on each way out of the function, also
    // when the handler returns false. Its limit of 10 must stay equal to cNamed in
    // CheckFieldCount.
    struct TCountAtEnd {
        TAllegroReader& Reader;
        ~TCountAtEnd() {
            if (Reader.MismatchedRecords > 10)
                Reader.LogMessage(Format("%d more line(s) of the %s view hold another count of fields than its header.",
                                         Reader.MismatchedRecords - 10, AnsiString(Reader.ViewName)),
                                  1);
        }
    } countAtEnd{*this};
    while (IsRecord(CurrentLine)) {
        TakeRecord();
        CheckFieldCount();
        // A record the model cannot take is left out with its line; the
        // view goes on.
        bool handled = true;
        // Caught inside the loop, so one bad record costs one record. The flag stays true after a
        // throw; only a handler that returns false stops the view.
        try {
            handled = handle();
        } catch (const EAllegroError& e) {
            ++SkippedRecords;
            LogMessage(Format("The record at line %d is skipped: %s", LinesRead, e.Message()), 1);
        }
        if (!handled) return false;
        NextLine();
        // A line that starts with 'A' is the next view's header and must stay unread in
        // CurrentLine for that view's reader.
        if (CurrentLine.empty() || CurrentLine[0] == 'A') break;
        Fields.clear();
    }
    return true;
}

// Keeps the first spelling met and the order of arrival: "TOP" followed by "Top" leaves one entry.
void TAllegroReader::AddName(const AnsiString& name) {
    for (const AnsiString& n : Names)
        if (SameText(n, name)) return;
    Names.push_back(name);
}

// Only writes the error. The caller still has to return false to stop its view.
void TAllegroReader::Fail(const AnsiString& text) { LogMessage(text, 2); }

// ---------------------------------------------------------------------------
// Views

bool TAllegroReader::ReadBoardView(bool load) {
    // The first line was read to tell how the extract is laid out.
    bool ok = !CurrentLine.empty();
    // This view is read by hand because it has a single record. On success CurrentLine is left on
    // that record, not on the next header, so the callers step on themselves.
    if (ok) {
        TakeHeader();
        NextLine();  // the job line
        NextLine();
        ok = IsRecord(CurrentLine);
    }
    if (!ok) {
        LogMessage("Board view section is empty, assuming units to be mils.", 1);
        // In the fixed order this ends the whole pass; when views are read by header, the view is
        // merely not counted.
        return false;
    }
    TakeRecord();
    // ReadRecords normally resets this count, but it is not used for this view.
    MismatchedRecords = 0;
    CheckFieldCount();
    // For the analysis it is enough that the record exists.
    if (!load) return true;
    TAllegroBoardView& board = Design->BoardView;
    // The checks on the header leave the model's own value in place where the extract has no such
    // column.
    if (Has("BOARD_NAME")) board.Name = ValueIfAny("BOARD_NAME");
    if (Has("BOARD_UNITS")) board.SetUnits(ValueIfAny("BOARD_UNITS"));
    if (Has("BOARD_THICKNESS")) board.SetThickness(ValueIfAny("BOARD_THICKNESS"));
    // The four extents go into one call, so one whose column is absent has to be given as "0".
    auto extent = [&](const char* keyword) { return Has(keyword) ? ValueIfAny(keyword) : AnsiString("0"); };
    board.SetExtents(extent("BOARD_EXTENTS_X1"), extent("BOARD_EXTENTS_Y1"), extent("BOARD_EXTENTS_X2"),
                     extent("BOARD_EXTENTS_Y2"));
    return true;
}

// Used in the fixed order, where CurrentLine still holds the board record; one step brings it to
// the layer header. The end of the file here stops the translation, unlike the end before a later
// view.
bool TAllegroReader::ReadLayerView() {
    NextLine();
    if (CurrentLine.empty()) {
        LogMessage(Format("Layer view section is empty, stopping translation at line %d.", LinesRead), 2);
        return false;
    }
    return ReadLayerViewAt();
}

bool TAllegroReader::ReadLayerViewAt() {
    // A layer view whose header is lost (its records follow another view's
    // record) gives no layers: said, and its records stepped over.
    if (!CurrentLine.empty() && CurrentLine[0] != 'A') {
        LogMessage(Format("The layer view has no header at line %d (a record stands there): its records are not "
                          "read, and no conductor layer comes from it.",
                          LinesRead),
                   1);
        while (!CurrentLine.empty() && CurrentLine[0] != 'A') NextLine();
        // Returning true lets the next view start from the header the loop has just reached.
        return true;
    }
    TakeHeader();
    const int32_t headerLine = LinesRead;
    // Neither absence stops the view. Without LAYER_CONDUCTOR no record can say "YES", so no layer
    // is made; without LAYER_SUBCLASS the layers get the NoNameLayer names below.
    for (const char* column : {"LAYER_SUBCLASS", "LAYER_CONDUCTOR"})
        if (!Has(column))
            LogMessage(Format("The layer view (line %d) has no %s column: %s", headerLine, AnsiString(column),
                              AnsiString(SameText(column, "LAYER_CONDUCTOR")
                                             ? "none of its layers is read as a conductor layer."
                                             : "its layers are read without their names.")),
                       1);
    // The header, this job line and the line after it fill the first three lines; ReadRecords then
    // steps on to the fourth, the first record.
    NextLine();  // the job line
    NextLine();  // a line the view always holds before its records
    if (CurrentLine.empty()) return true;
    // Points at the conductor added last, which the design owns by then. Records that are not
    // conductors describe the dielectric below it, and those before the first conductor are
    // dropped.
    TAllegroLayer* last = nullptr;
    return ReadRecords([&] {
        if (SameText(ValueIfAny("LAYER_CONDUCTOR"), "YES")) {
            auto layer = std::make_unique<TAllegroLayer>();
            layer->SetConductor(ValueIfAny("LAYER_CONDUCTOR"));
            AnsiString name = ValueIfAny("LAYER_SUBCLASS");
            // The first unnamed layer is NoNameLayer1. The counter restarts with each pass, so
            // analysis and load give the same layer the same name.
            if (name.empty()) name = Format("NoNameLayer%d", ++NoNameLayers);
            layer->SetName(name);
            if (Has("LAYER_ARTWORK")) layer->SetArtwork(ValueIfAny("LAYER_ARTWORK"));
            if (Has("LAYER_USE")) layer->SetUse(ValueIfAny("LAYER_USE"));
            if (Has("LAYER_ELECTRICAL_CONDUCTIVITY"))
                layer->ElectricalConductivity = ValueIfAny("LAYER_ELECTRICAL_CONDUCTIVITY");
            if (Has("LAYER_THICKNESS")) layer->SetThickness(ValueIfAny("LAYER_THICKNESS"));
            // Both conditions must hold for a plane, otherwise the layer is a signal layer. This
            // has to come after the setters above, since it works on the values they leave.
            layer->LayerType = layer->EmbeddedPlane && layer->Artwork == 1 ? cLayerPlane : cLayerSignal;
            // Taken before the move on the next line empties the unique pointer.
            last = layer.get();
            Design->LayerStackupView.AddLayer(std::move(layer));
        } else if (last) {
            if (Has("LAYER_DIELECTRIC_CONSTANT")) last->DielectricConstant = ValueIfAny("LAYER_DIELECTRIC_CONSTANT");
            if (Has("LAYER_MATERIAL")) last->Material = ValueIfAny("LAYER_MATERIAL");
            // The same column means something else here: the thickness of the dielectric, kept on
            // the conductor above it and apart from that conductor's own thickness.
            if (Has("LAYER_THICKNESS")) last->SetDielectricThickness(ValueIfAny("LAYER_THICKNESS"));
            if (Has("LAYER_THERMAL_CONDUCTIVITY"))
                last->ThermalConductivity = ValueIfAny("LAYER_THERMAL_CONDUCTIVITY");
        }
        return true;
    });
}

// Each record names a net and one pin on it. The net is made when its name is first met, and later
// records add their pins to it.
bool TAllegroReader::ReadConnectivityView(bool load) {
    return ForEachRecord([&] {
        // The analysis has nothing to take from this view, but still has to read through its
        // records to reach the next header.
        if (!load || !Has("NET_NAME")) return true;
        const AnsiString name = ValueIfAny("NET_NAME");
        // A pin of no net is listed with an empty name: it joins nothing.
        if (name.empty()) return true;
        TAllegroNet* net = Design->ConnectivityView.FindNet(name);
        if (!net) {
            auto made = std::make_unique<TAllegroNet>();
            made->Name = name;
            net = &Design->ConnectivityView.AddNet(std::move(made));
        }
        // The node needs all three columns; without one of them the net is still made, but gets no
        // pins.
        if (Has("REFDES") && Has("PIN_NUMBER") && Has("PIN_NAME"))
            net->AddNode({ValueIfAny("REFDES"), RawIfAny("PIN_NUMBER"), ValueIfAny("PIN_NAME")});
        return true;
    });
}

// Adds rules to nets that the connectivity view has already made, so that view must be read first.
// No net is made here: a rule for an unknown name is logged and passed over.
bool TAllegroReader::ReadNetRulesView(bool load) {
    return ForEachRecord([&] {
        if (!load || !Has("NET_NAME")) return true;
        const AnsiString name = ValueIfAny("NET_NAME");
        TAllegroNet* net = Design->ConnectivityView.FindNet(name);
        if (!net) {
            LogMessage(Format("Unknown net found in net rules view, skipping rule for net %s.", name), 2);
            return true;
        }
        // One record can give several rules, one for each known column of the header.
        for (const char* keyword : cNetRuleKeywords)
            if (Has(keyword)) net->AddRule({keyword, ValueIfAny(keyword)});
        return true;
    });
}

bool TAllegroReader::ReadPadStackView(bool load) {
    // Answers whether to go on. It stands behind a failed Has in each test, so the message appears
    // only when the column is absent.
    auto missing = [&](const char* text) {
        // A view known by its header reads a column it lacks as empty.
        if (ByHeader) return true;
        ShowErrorMessage(text);
        if (load) LogMessage(text, 2);
        return false;
    };
    return ForEachRecord([&] {
        if (!load) {
            if (!Has("LAYER") && !missing("Missing Layer keyword in Pad Stack view, stopping translation."))
                return false;
            // The pad stack layers count as layer names for the analysis, next to the subclasses
            // gathered from other views.
            AddName(ValueIfAny("LAYER"));
            return true;
        }
        if (!Has("PAD_NAME") && !missing("Missing pad stack name keyword in Pad Stack view, stopping translation."))
            return false;
        // A pad stack is spread over several records, one for a layer or the drill, so each record
        // looks up its stack by name and adds to it.
        TAllegroPadStack& stack = Design->PadStackView.FindOrAddPadStack(ValueIfAny("PAD_NAME"));
        if (!Has("LAYER") && !missing("Missing Layer keyword in Pad Stack view, stopping translation.")) return false;
        // A "~DRILL" record holds the drill size in the column that otherwise holds the pad shape.
        // Other names that start with '~', empty layer names and records without a shape are
        // passed over. The test for an empty name must stay ahead of the look at its first
        // character.
        if (SameText(ValueIfAny("LAYER"), "~DRILL")) {
            if (!Has("PADSHAPE1") && !missing("Missing PADSHAPE1 keyword in Pad Stack view, stopping translation."))
                return false;
            stack.DrillSize = AllegroValueToCoord(ValueIfAny("PADSHAPE1"));
        } else if (!ValueIfAny("LAYER").empty() && ValueIfAny("LAYER")[0] != '~' && !ValueIfAny("PADSHAPE1").empty()) {
            // The pad of a layer, for pins listed without their pad figures.
            stack.Layers.push_back({ValueIfAny("LAYER"), ValueIfAny("PADSHAPE1"),
                                    AllegroValueToCoord(ValueIfAny("PADWIDTH")),
                                    AllegroValueToCoord(ValueIfAny("PADHGHT"))});
        }
        return true;
    });
}

// Makes one object of each record and files it as a via layer or a figure. Copper outlines can be
// split only when all records are in, so that step follows the loop.
bool TAllegroReader::ReadGeometryView(bool load) {
    const bool ok = ForEachRecord([&] {
        if (!load) {
            if (!Has("SUBCLASS") && !ByHeader) {
                Fail("Missing SUBCLASS keyword in Geometry view, stopping translation.");
                return false;
            }
            AddName(ValueIfAny("SUBCLASS"));
            return true;
        }
        bool failed = false;
        std::unique_ptr<TAllegroObj> object = ReadObjectByClass(failed);
        if (failed) return false;
        // Pins and vias both arrive as pad layers, so the type alone does not decide: only "VIA
        // CLASS" goes to the vias, and a pin is filed with the figures.
        if (auto* layer = dynamic_cast<TAllegroPinViaLayer*>(object.get()); layer && SameText(object->AllegroClass, "VIA CLASS")) {
            // Gives up ownership before the same object is wrapped again as a pad layer; otherwise
            // two unique pointers would delete it. The class had to be compared before this, while
            // the first pointer still held the object.
            object.release();
            Design->GeometryView.AddVia(std::unique_ptr<TAllegroPinViaLayer>(layer));
        } else if (object) {
            Design->GeometryView.AddFigure(std::move(object));
        }
        return true;
    });
    if (ok && load) {
        // Voids are moved out of the shape lists first, so the removal of duplicates works on
        // lists that hold only the copper outlines.
        SplitInferredShapes();
        Design->GeometryView.RemoveDuplicateShapes();
    }
    return ok;
}

// Definitions are kept by designator, not by symbol name, so two components of the same symbol
// have one each. Each record adds one pin, via, text or figure to its component's definition.
bool TAllegroReader::ReadSymbolDefinitionsView(bool load) {
    return ForEachRecord([&] {
        if (!load) {
            if (!Has("SUBCLASS") && !ByHeader) {
                Fail("Missing SUBCLASS keyword in Symbol Definitions view, stopping translation.");
                return false;
            }
            AddName(ValueIfAny("SUBCLASS"));
            return true;
        }
        if (!Has("SYM_NAME") && !ByHeader) {
            Fail("Missing SYM_NAME keyword in Symbol Definitions view, stopping translation.");
            return false;
        }
        const AnsiString symbolName = ValueIfAny("SYM_NAME");
        const AnsiString refDes = ValueIfAny("REFDES");
        bool failed = false;
        // No designator, or one ending in '*', means the record belongs to no placed component,
        // and its object is added on its own. The order of the two tests matters, as back() needs
        // a text that is not empty.
        if (refDes.empty() || refDes.back() == '*') {
            std::unique_ptr<TAllegroObj> object = ReadObjectByClass(failed);
            if (failed) return false;
            if (object) Design->SymbolsView.AddFreeObject(std::move(object));
            return true;
        }
        TAllegroSymbolDef& definition = Design->SymbolsView.FindOrAddDefinition(refDes);
        definition.SymbolName = symbolName;
        definition.RefDes = refDes;
        // The symbol name stands in where the extract has no device type column.
        definition.DeviceType = Has("COMP_DEVICE_TYPE") ? ValueIfAny("COMP_DEVICE_TYPE") : symbolName;
        const AnsiString objectClass = Value("CLASS");
        if (SameText(objectClass, "PIN")) {
            // Read before the figure and the pin are made, so a record too short for one of these
            // columns throws before a pin is added.
            const AnsiString pinNumber = Raw("PIN_NUMBER"), pinName = Raw("PIN_NAME"), pinX = Raw("PIN_X"),
                             pinY = Raw("PIN_Y"), padStack = Raw("PAD_STACK_NAME"), padShape = Raw("PAD_SHAPE_NAME"),
                             pinType = Raw("PIN_TYPE");
            std::unique_ptr<TAllegroObj> figure = ReadFigure(false, failed);
            if (failed) return false;
            if (!figure) return true;
            // Replaces the type the figure reader gave, since here the line, arc or shape is the
            // outline of a pad.
            figure->ObjectType = cAllegroPinObject;
            // The pin takes over the figure. The last two arguments are Y and then X, the reverse
            // of the usual order.
            TAllegroPin& pin =
                definition.AddPin(pinNumber, pinName, std::move(figure), pinType, padShape, padStack, pinY, pinX);
            if (Has("PIN_ROTATION")) pin.Rotation = AllegroFloat(ValueIfAny("PIN_ROTATION"));
        } else if (SameText(objectClass, "VIA CLASS")) {
            definition.AddVia(ReadPinViaLayer());
        } else if (SameText(Value("GRAPHIC_DATA_NAME"), "TEXT")) {
            // Text in a definition becomes an attribute of the component; the columns are the same
            // as for free text.
            auto attribute = std::make_unique<TAllegroAttribute>();
            ReadTextColumns(*attribute);
            attribute->AttributeClass = Value("CLASS");
            attribute->AllegroClass = attribute->AttributeClass;
            definition.AddAttribute(std::move(attribute));
        } else {
            // The true argument makes an unknown figure come back as null, so it is dropped
            // quietly instead of being thrown as in the geometry view.
            std::unique_ptr<TAllegroObj> figure = ReadFigure(true, failed);
            if (failed) return false;
            if (figure) definition.AddFigure(std::move(figure));
        }
        return true;
    });
}

// Places one component for each record of type PACKAGE; records of other types are passed over.
// There is nothing here for the analysis.
bool TAllegroReader::ReadSymbolInstancesView(bool load) {
    return ForEachRecord([&] {
        if (!load) return true;
        if (!Has("SYM_TYPE")) {
            Fail("Missing SYM_TYPE keyword in Symbol Instances view, stopping translation.");
            return false;
        }
        if (!SameText(RawIfAny("SYM_TYPE"), "PACKAGE")) return true;
        if (!Has("REFDES") && !ByHeader) {
            Fail("Missing REFDES keyword in Symbol Instances view, stopping translation.");
            return false;
        }
        const AnsiString symbolName = ValueIfAny("SYM_NAME");
        // In the fixed order an absent symbol name stops the view. In a view known by its header
        // it throws below instead, which costs that one record.
        if (symbolName.empty() && !ByHeader) {
            Fail("Missing symbol name value in Symbol Instances view, stopping translation.");
            return false;
        }
        // Of a view known by its header, one component that cannot be
        // placed is left out, not the rest.
        if (symbolName.empty()) throw EAllegroError("The component " + ValueIfAny("REFDES") + " has no symbol name.");
        // This one throws in both ways of reading, so a component without a designator never stops
        // the view.
        if (ValueIfAny("REFDES").empty()) throw EAllegroError("The component of symbol " + symbolName + " has no designator.");
        auto instance = std::make_unique<TAllegroSymbolInst>();
        instance->RefDes = RawIfAny("REFDES");
        instance->SymbolName = symbolName;
        instance->X = TAllegroObj::PositionX(ValueIfAny("SYM_X"));
        instance->Y = TAllegroObj::PositionY(ValueIfAny("SYM_Y"));
        // Where the extract has the centre columns they replace the position set just above, each
        // axis by itself.
        if (Has("SYM_CENTER_X")) instance->X = TAllegroObj::PositionX(ValueIfAny("SYM_CENTER_X"));
        if (Has("SYM_CENTER_Y")) instance->Y = TAllegroObj::PositionY(ValueIfAny("SYM_CENTER_Y"));
        instance->Mirror = AllegroBool(ValueIfAny("SYM_MIRROR"));
        instance->Rotation = AllegroFloat(ValueIfAny("SYM_ROTATE"));
        instance->LibraryPath = ValueIfAny("SYM_LIBRARY_PATH");
        Design->SymbolsView.AddInstance(std::move(instance));
        return true;
    });
}

// ---------------------------------------------------------------------------
// Objects

std::unique_ptr<TAllegroObj> TAllegroReader::ReadObjectByClass(bool& failed) {
    // Tells apart the two meanings of a null result: with the flag set the view must stop, without
    // it there is simply no object to add.
    failed = false;
    if (!Has("CLASS") && !ByHeader) {
        Fail("Missing CLASS keyword in view, stopping translation.");
        failed = true;
        return nullptr;
    }
    const AnsiString objectClass = ValueIfAny("CLASS");
    // Pins and vias are reduced to a pad on one layer; anything else is read as a drawn figure.
    if (SameText(objectClass, "VIA CLASS") || SameText(objectClass, "PIN")) return ReadPinViaLayer();
    std::unique_ptr<TAllegroObj> figure = ReadFigure(false, failed);
    // Must be set before the type is inferred below, because InferObjectType decides by this
    // class.
    if (figure) figure->AllegroClass = objectClass;
    // Without GRAPHIC_DATA_10 the record does not say what a line or arc belongs to, so its class
    // and width decide. The width is in column 5 of a line but in column 8 of an arc, where 5
    // holds the centre.
    if (figure && !Has("GRAPHIC_DATA_10") && (figure->GetKind() == cKindLine || figure->GetKind() == cKindArc)) {
        const char* width = figure->GetKind() == cKindLine ? "GRAPHIC_DATA_5" : "GRAPHIC_DATA_8";
        InferObjectType(*figure, AllegroValueToCoord(Value(width)) == 0);
    }
    return figure;
}

// Makes the object that the figure name calls for; the numbered data columns mean something
// different for each figure. The definition flag marks a symbol definition, where an absent or
// unknown figure name is no error and gives null.
std::unique_ptr<TAllegroObj> TAllegroReader::ReadFigure(bool definition, bool& failed) {
    failed = false;
    if (!definition && !Has("GRAPHIC_DATA_NAME") && !ByHeader) {
        Fail("Missing GRAPHIC_DATA_NAME keyword in Route Geometry view, stopping translation.");
        failed = true;
        return nullptr;
    }
    const AnsiString name = Value("GRAPHIC_DATA_NAME");
    std::unique_ptr<TAllegroObj> object;
    if (SameText(name, "LINE")) {
        auto line = std::make_unique<TAllegroLine>();
        ReadLineColumns(*line);
        line->SetWidth(Value("GRAPHIC_DATA_5"));
        object = std::move(line);
    } else if (SameText(name, "ARC")) {
        // An arc is a kind of line here: its first four data columns are the same start and end,
        // and its own values follow from the fifth.
        auto arc = std::make_unique<TAllegroArc>();
        ReadLineColumns(*arc);
        arc->CenterX = TAllegroObj::PositionX(Value("GRAPHIC_DATA_5"));
        arc->CenterY = TAllegroObj::PositionY(Value("GRAPHIC_DATA_6"));
        arc->Radius = AllegroValueToCoord(Value("GRAPHIC_DATA_7"));
        arc->SetWidth(Value("GRAPHIC_DATA_8"));
        arc->SetDirection(Value("GRAPHIC_DATA_9"));
        object = std::move(arc);
    } else if (SameText(name, "TEXT")) {
        auto text = std::make_unique<TAllegroText>();
        ReadTextColumns(*text);
        object = std::move(text);
    } else if (IsShapeName(name)) {
        // This branch is reached by names that merely contain a shape word, so the full name is
        // kept in ShapeName. The first four data columns go into SetPoints together.
        auto shape = std::make_unique<TAllegroObjShape>();
        shape->SetRecordTag(Raw("RECORD_TAG"));
        shape->Subclass = Value("SUBCLASS");
        shape->NetName = Value("NET_NAME");
        shape->ShapeName = name;
        shape->SetPoints(Value("GRAPHIC_DATA_1"), Value("GRAPHIC_DATA_2"), Value("GRAPHIC_DATA_3"),
                         Value("GRAPHIC_DATA_4"));
        const AnsiString filled = Value("GRAPHIC_DATA_5");
        // Either a plain "1" or a text that AllegroBool takes as true marks the shape as filled.
        shape->Filled = filled == "1" || AllegroBool(filled);
        shape->ObjectType = cAllegroOther;
        object = std::move(shape);
    } else if (definition) {
        return nullptr;
    } else {
        // The throw costs this record only: ReadRecords logs it and goes on with the next one.
        throw EAllegroError("Unknown figure " + QuotedStr(name) + " in the geometry view.");
    }
    // For figures outside definitions the caller sets the class, if it needs one.
    if (definition) object->AllegroClass = Raw("CLASS");
    return object;
}

// Fills what lines and arcs have in common. The width is left to the caller because its column
// differs between the two.
void TAllegroReader::ReadLineColumns(TAllegroLine& line) {
    line.SetRecordTag(Value("RECORD_TAG"));
    line.Subclass = Value("SUBCLASS");
    line.NetName = Value("NET_NAME");
    line.StartX = TAllegroObj::PositionX(Value("GRAPHIC_DATA_1"));
    line.StartY = TAllegroObj::PositionY(Value("GRAPHIC_DATA_2"));
    line.EndX = TAllegroObj::PositionX(Value("GRAPHIC_DATA_3"));
    line.EndY = TAllegroObj::PositionY(Value("GRAPHIC_DATA_4"));
    // Without the column the type stays Other (the reader may infer it).
    if (Has("GRAPHIC_DATA_10")) line.SetObjectType(Value("GRAPHIC_DATA_10"));
    line.SetFlash(Value("PAD_FLASH"));
}

// Serves both free text and the attributes of symbol definitions, which are read through the same
// base type.
void TAllegroReader::ReadTextColumns(TAllegroText& text) {
    text.SetRecordTag(Raw("RECORD_TAG"));
    text.Subclass = Value("SUBCLASS");
    text.NetName = Value("NET_NAME");
    text.X = TAllegroObj::PositionX(Value("GRAPHIC_DATA_1"));
    text.Y = TAllegroObj::PositionY(Value("GRAPHIC_DATA_2"));
    text.Rotation = AllegroFloat(Value("GRAPHIC_DATA_3"));
    text.Mirror = AllegroBool(Value("GRAPHIC_DATA_4"));
    text.SetJustification(Value("GRAPHIC_DATA_5"));
    text.SetTextBlock(Value("GRAPHIC_DATA_6"));
    text.Text = Value("GRAPHIC_DATA_7");
    text.ObjectType = cAllegroOther;
}

// Builds the pad of a pin or via on one layer. The drawn figure is used just for its size and is
// not kept.
std::unique_ptr<TAllegroPinViaLayer> TAllegroReader::ReadPinViaLayer() {
    auto layer = std::make_unique<TAllegroPinViaLayer>();
    layer->AllegroClass = Value("CLASS");
    layer->PadStackName = Value("PAD_STACK_NAME");
    layer->Subclass = Value("SUBCLASS");
    layer->NetName = Value("NET_NAME");
    layer->PadShapeName = Value("PAD_SHAPE_NAME");
    // Gives the first of three columns that is not empty, so the drill hole position comes before
    // the pin position, and that before the via position.
    auto coordinate = [&](const char* first, const char* second, const char* third) {
        AnsiString v = Value(first);
        if (v.empty()) v = ValueIfAny(second);
        if (v.empty()) v = ValueIfAny(third);
        return v;
    };
    layer->X = TAllegroObj::PositionX(coordinate("DRILL_HOLE_X", "PIN_X", "VIA_X"));
    layer->Y = TAllegroObj::PositionY(coordinate("DRILL_HOLE_Y", "PIN_Y", "VIA_Y"));
    if (Has("PIN_NUMBER")) layer->PinNumber = ValueIfAny("PIN_NUMBER");
    if (Has("PIN_NAME")) layer->PinName = ValueIfAny("PIN_NAME");
    if (Has("PIN_TYPE")) layer->PinType = ValueIfAny("PIN_TYPE");
    // A style is set for thermal pads alone. "DIRECT" in the flash column gives a direct
    // connection, and any other flash, an empty one included, gives a thermal one.
    if (SameText(Value("PAD_TYPE"), "Thermal"))
        layer->SetThermalStyle(SameText(Value("PAD_FLASH"), "DIRECT") ? "DIRECT" : "THERMAL");
    const AnsiString figure = Value("GRAPHIC_DATA_NAME");
    // The size comes from a different place for each figure: the length of a line, data column 7
    // of an arc, column 3 of a circle. Other figures leave the pad with the size it was created
    // with.
    if (SameText(figure, "LINE")) {
        // A line from (0, 0) to (30, 40) gives a size of 50.
        const long long d = RoundedPointDistance(
            AllegroValueToCoord(Value("GRAPHIC_DATA_1")), AllegroValueToCoord(Value("GRAPHIC_DATA_2")),
            AllegroValueToCoord(Value("GRAPHIC_DATA_3")), AllegroValueToCoord(Value("GRAPHIC_DATA_4")));
        // The distance is held in a wider type than the size, so an oversized one is cut to the
        // largest 32-bit value instead of wrapping.
        layer->SizeX = d > INT32_MAX ? INT32_MAX : static_cast<int32_t>(d);
    } else if (SameText(figure, "ARC")) {
        layer->SetSize(Value("GRAPHIC_DATA_7"));
    } else if (SameText(figure, "CIRCLE")) {
        layer->SetSize(Value("GRAPHIC_DATA_3"));
    }
    // One measure stands for both directions, so the pad is as high as it is wide. This has to
    // follow the branches that set SizeX.
    layer->SizeY = layer->SizeX;
    layer->ObjectType = cAllegroPinObject;
    return layer;
}

// ---------------------------------------------------------------------------
// Views recognised by their headers

bool TAllegroReader::StartsAnotherViewSet() {
    // The eight views always open with the board view; a file whose first
    // header is that of any other view follows another set, and its views
    // are each known by their headers (or skipped, named).
    if (CurrentLine.empty() || CurrentLine[0] != 'A') return false;
    // Taken here just to tell the kind of view. CurrentLine is left alone, so the chosen reader
    // takes the same header again.
    TakeHeader();
    return KindOfHeader() != vkBoard;
}

// Names the view by which columns its header has and lacks. The first match wins, so the order of
// the tests is part of the rule. A header with SYM_NAME, REFDES, PIN_NUMBER, NET_NAME and PIN_X
// fails the connectivity test because of SYM_NAME and is then taken as pins.
TAllegroReader::TViewKind TAllegroReader::KindOfHeader() const {
    const bool graphic = Has("GRAPHIC_DATA_NAME"), symbol = Has("SYM_NAME"), refDes = Has("REFDES");
    // A single column that begins with "BOARD_" is enough, whatever the others are.
    for (const AnsiString& keyword : Header)
        if (UpperCase(keyword).rfind("BOARD_", 0) == 0) return vkBoard;
    if (Has("LAYER_SORT") || Has("LAYER_SUBCLASS")) return vkLayer;
    if (Has("PAD_NAME")) return vkPadStack;
    if (Has("SYM_TYPE")) return vkSymbolInstances;
    if (Has("VIA_X")) return vkVias;
    if (Has("NET_NAME") && refDes && Has("PIN_NUMBER") && !graphic && !symbol) return vkConnectivity;
    if (Has("NET_NAME") && !refDes && !graphic && !Has("CLASS")) return vkNetRules;
    if (symbol && Has("PIN_X") && !graphic) return vkPins;
    // Must stay ahead of the geometry test, which such a header would also pass if it had CLASS
    // and no REFDES.
    if (graphic && Has("PAD_SHAPE_NAME") && Has("PIN_NUMBER") && !symbol) return vkPadFigures;
    if (graphic && symbol) return vkSymbolDefinitions;
    if (graphic && Has("CLASS") && !refDes) return vkGeometry;
    if (Has("CLASS") && Has("SUBCLASS") && !graphic) return vkClasses;
    return vkUnknown;
}

// Reads the views in whatever order they come, choosing the reader by each header. A view that
// fails does not end the pass; the result is true when at least one view was read.
bool TAllegroReader::ReadViewsByHeader(bool load) {
    // Units are wanted from a job line only in a load, as the analysis does not write to the board
    // view.
    UnitsFromJobLine = load;
    ByHeader = true;
    int32_t viewsRead = 0;
    while (!CurrentLine.empty()) {
        // Steps over what is not a header, which is also how the rest of a view is passed after
        // its reader gave up halfway.
        if (CurrentLine[0] != 'A') {
            NextLine();
            continue;
        }
        TakeHeader();
        const TViewKind kind = KindOfHeader();
        if (kind == vkBoard) {
            ViewName = cViewNames[0];
            // The board view brings its own units and extents, so no later job line may replace
            // them.
            UnitsFromJobLine = false;
            SetStatus1(load ? cViewTexts[0].load : cViewTexts[0].analysis);
            if (ReadBoardView(load)) ++viewsRead;
            // A board view without its record ends at the next header.
            if (CurrentLine.empty() || CurrentLine[0] != 'A') NextLine();
            continue;
        }
        // Kinds below 8 double as indexes into the tables of the fixed order, so those enumerators
        // must keep that order.
        if (kind < 8) SetStatus1(load ? cViewTexts[kind].load : cViewTexts[kind].analysis);
        static const char* const cOtherViewNames[] = {"pins", "vias", "pad figure", "classes", "unknown"};
        // The kinds from 8 on have their own names, and anything past the fourth of them is held
        // at the last entry, "unknown".
        ViewName = kind < 8 ? cViewNames[kind] : cOtherViewNames[std::min<int>(kind - 8, 4)];
        bool ok = true;
        switch (kind) {
            // The header is already in CurrentLine, so the variant that does not step to the next
            // line is used.
            case vkLayer: ok = ReadLayerViewAt(); break;
            case vkConnectivity: ok = ReadConnectivityView(load); break;
            case vkNetRules: ok = ReadNetRulesView(load); break;
            case vkPadStack: ok = ReadPadStackView(load); break;
            case vkGeometry: ok = ReadGeometryView(load); break;
            case vkSymbolDefinitions: ok = ReadSymbolDefinitionsView(load); break;
            case vkSymbolInstances: ok = ReadSymbolInstancesView(load); break;
            case vkPins: ok = ReadPinsView(load); break;
            case vkVias: ok = ReadViasView(load); break;
            case vkClasses: ok = ReadClassesView(); break;
            // Pad figures and unknown views come here. The continue goes on with the outer loop,
            // so a skipped view does not count as read.
            default: SkipView(kind); continue;
        }
        // A view that cannot be read is left out (its reason is logged
        // above); the views after it are still read.
        if (ok) ++viewsRead;
        else LogMessage(Format("The view that ends at line %d is left out; the other views are read.", LinesRead), 1);
    }
    // A file with nothing recognised must not pass as a success, since the result would be an
    // empty board.
    if (viewsRead == 0) {
        const AnsiString text = "No view of the extract " + FileName + " is one this importer reads.";
        LogMessage(text, 2);
        if (!LogSection) ShowErrorMessage(text);
    }
    return viewsRead > 0;
}

void TAllegroReader::TakeJobLineUnits() {
    // Without a board view the job line gives the units and extents:
    // J!file!date!x1!y1!x2!y2!accuracy!units!...
    UnitsFromJobLine = false;
    // The splitter drops the leading "J!", so the file is field 0, the date 1, the corners 2 to 5,
    // the accuracy 6 and the units 7.
    std::vector<AnsiString> job;
    SplitAllegroFields(CurrentLine, job);
    // Field 7 is the last one used, so eight are needed. The flag is already cleared by now, so an
    // unusable line is not followed by a try at a later one.
    if (job.size() < 8 || CurrentLine.rfind("J!", 0) != 0) return;
    TAllegroBoardView& board = Design->BoardView;
    board.SetUnits(job[7]);
    board.SetExtents(Trim(job[2]), Trim(job[3]), Trim(job[4]), Trim(job[5]));
}

bool TAllegroReader::SkipView(TViewKind kind) {
    // Copied because reading the records replaces CurrentLine, and the messages below quote the
    // header.
    const AnsiString header = CurrentLine;
    int32_t records = 0;
    // The handler only counts; the comma expression makes it return true so that the reading goes
    // on.
    const bool ok = ForEachRecord([&] { return ++records, true; });
    // Told in the load alone, so an analysis and a load of the same file do not report it twice.
    if (records > 0 && Loading) {
        if (kind == vkPadFigures)
            LogMessage(Format("The pad figure view (header %s) is not imported; its %d records are skipped (the pads "
                              "are made from the pad stacks).",
                              header, records),
                       1);
        else
            LogMessage(Format("The unknown view (header %s) is not imported; its %d records are skipped.", header,
                              records),
                       1);
    }
    return ok;
}

// Takes pins from a view that lists positions but no pad figures. Each pin joins the definition of
// its component, which is made here if no earlier view has made it.
bool TAllegroReader::ReadPinsView(bool load) {
    return ForEachRecord([&] {
        if (!load) return true;
        const AnsiString refDes = ValueIfAny("REFDES");
        // The same test for a designator that names no placed component as in the symbol
        // definitions view.
        if (refDes.empty() || refDes.back() == '*') {
            // A pin of no placed symbol (a mounting hole) is a free pad.
            auto pin = std::make_unique<TAllegroPin>();
            pin->PinNumber = RawIfAny("PIN_NUMBER");
            pin->PinName = RawIfAny("PIN_NAME");
            pin->PinType = RawIfAny("PIN_TYPE");
            pin->PadStackName = ValueIfAny("PAD_STACK_NAME");
            pin->PadShapeName = RawIfAny("PAD_SHAPE_NAME");
            pin->NetName = ValueIfAny("NET_NAME");
            pin->X = TAllegroObj::PositionX(Value("PIN_X"));
            pin->Y = TAllegroObj::PositionY(Value("PIN_Y"));
            pin->Rotation = AllegroFloat(ValueIfAny("PIN_ROTATION"));
            Design->SymbolsView.AddFreePin(std::move(pin));
            return true;
        }
        TAllegroSymbolDef& definition = Design->SymbolsView.FindOrAddDefinition(refDes);
        const AnsiString symbolName = ValueIfAny("SYM_NAME");
        definition.SymbolName = symbolName;
        // Filled only when empty, so a device type set by an earlier symbol definitions view is
        // kept.
        if (definition.DeviceType.empty()) definition.DeviceType = symbolName;
        // No figure is given, since this view has none, and the pin keeps the name of its pad
        // stack. As in the other call, Y is passed before X.
        TAllegroPin& pin = definition.AddPin(RawIfAny("PIN_NUMBER"), RawIfAny("PIN_NAME"), nullptr,
                                             RawIfAny("PIN_TYPE"), RawIfAny("PAD_SHAPE_NAME"),
                                             ValueIfAny("PAD_STACK_NAME"), Raw("PIN_Y"), Raw("PIN_X"));
        pin.Rotation = AllegroFloat(ValueIfAny("PIN_ROTATION"));
        return true;
    });
}

bool TAllegroReader::ReadClassesView() {
    // The etch subclasses name the conductor layers when the extract has no
    // layer view of its own. The view lists them in no order: TOP is put
    // first and BOTTOM last, the others between in the order met.
    const bool hadLayers = Design->HasLayers();
    // Collected first and added after the loop, because the order can be settled only when all the
    // subclasses are known.
    std::vector<AnsiString> conductors;
    const bool ok = ForEachRecord([&] {
        const AnsiString subclass = ValueIfAny("SUBCLASS");
        // The subclass of each record counts as a layer name for the analysis, not just the ETCH
        // ones that become conductors below.
        if (!Loading) AddName(subclass);
        if (hadLayers || !SameText(ValueIfAny("CLASS"), "ETCH") || subclass.empty()) return true;
        for (const AnsiString& known : conductors)
            if (SameText(known, subclass)) return true;
        conductors.push_back(subclass);
        return true;
    });
    // TOP ranks 0, BOTTOM 2 and the rest 1. BOTTOM, INNER1, TOP, INNER2 become TOP, INNER1,
    // INNER2, BOTTOM; the stable sort is what keeps INNER1 ahead of INNER2.
    auto rank = [](const AnsiString& name) { return SameText(name, "TOP") ? 0 : SameText(name, "BOTTOM") ? 2 : 1; };
    std::stable_sort(conductors.begin(), conductors.end(),
                     [&](const AnsiString& a, const AnsiString& b) { return rank(a) < rank(b); });
    for (const AnsiString& name : conductors) {
        // Guards against a second layer of the same name.
        if (Design->LayerStackupView.FindLayer(name)) continue;
        auto layer = std::make_unique<TAllegroLayer>();
        layer->SetName(name);
        layer->Artwork = 0;
        layer->LayerType = cLayerSignal;
        Design->LayerStackupView.AddLayer(std::move(layer));
    }
    return ok;
}

// Only notes position, pad stack and net. The layers a via reaches are worked out in
// AddPendingVias, once all views have been read.
bool TAllegroReader::ReadViasView(bool load) {
    return ForEachRecord([&] {
        if (!load) return true;
        TPendingVia via;
        via.X = TAllegroObj::PositionX(Value("VIA_X"));
        via.Y = TAllegroObj::PositionY(Value("VIA_Y"));
        via.PadStackName = ValueIfAny("PAD_STACK_NAME");
        via.NetName = ValueIfAny("NET_NAME");
        PendingVias.push_back(via);
        return true;
    });
}

// Turns each noted via into one pad object per layer it reaches, the form in which the geometry
// view also receives vias read from records.
void TAllegroReader::AddPendingVias() {
    const TAllegroLayerStackupView& stackup = Design->LayerStackupView;
    for (const TPendingVia& via : PendingVias) {
        // One pad per conductor layer of the stack-up that the via's pad
        // stack has a pad on; a stack of no known pad spans the outer
        // conductors with no pad size of its own.
        std::vector<std::pair<AnsiString, int32_t>> pads;
        // Layers of the pad stack that the stack-up does not know, or that are no conductors, are
        // left out. The pad gets the larger of its two sides, so one of 24 by 30 becomes 30.
        if (const TAllegroPadStack* stack = Design->PadStackView.FindPadStack(via.PadStackName))
            for (const TAllegroPadStackLayer& entry : stack->Layers)
                if (const TAllegroLayer* layer = stackup.FindLayer(entry.Layer); layer && layer->Conductor)
                    pads.emplace_back(layer->Name, std::max(entry.Width, entry.Height));
        // With four layers this gives the first and the fourth; with a single layer the second
        // entry is left out, so the via does not get the same pad twice.
        if (pads.empty() && stackup.GetLayerCount() > 0) {
            pads.emplace_back(stackup.GetLayerName(0), 0);
            if (stackup.GetLayerCount() > 1) pads.emplace_back(stackup.GetLayerName(stackup.GetLayerCount() - 1), 0);
        }
        // Without any layers the via is still kept, on a layer named TOP.
        if (pads.empty()) pads.emplace_back("TOP", 0);
        for (const auto& [subclass, size] : pads) {
            auto layer = std::make_unique<TAllegroPinViaLayer>();
            layer->AllegroClass = "VIA CLASS";
            layer->Subclass = subclass;
            layer->NetName = via.NetName;
            layer->PadStackName = via.PadStackName;
            layer->X = via.X;
            layer->Y = via.Y;
            layer->SizeX = layer->SizeY = size;
            layer->ObjectType = cAllegroPinObject;
            Design->GeometryView.AddVia(std::move(layer));
        }
    }
    PendingVias.clear();
}

// Stands in for the type column when the extract has none. Expects AllegroClass to be set; the
// width matters for ETCH alone.
void TAllegroReader::InferObjectType(TAllegroObj& object, bool zeroWidth) {
    const AnsiString& objectClass = object.AllegroClass;
    if (SameText(objectClass, "ETCH")) {
        // Drawn copper has a width; the outline of a copper shape has none.
        object.ObjectType = zeroWidth ? cAllegroShape : cAllegroConnect;
    } else if (SameText(objectClass, "BOUNDARY") || SameText(objectClass, "PACKAGE KEEPOUT") ||
               SameText(objectClass, "ROUTE KEEPOUT") || SameText(objectClass, "VIA KEEPOUT")) {
        object.ObjectType = cAllegroShape;
    } else if (SameText(objectClass, "PACKAGE KEEPIN") || SameText(objectClass, "ROUTE KEEPIN")) {
        object.ObjectType = cAllegroPolygon;
    } else {
        object.ObjectType = cAllegroOther;  // drawn as it is
    }
    // Notes the record tag of each inferred copper outline piece, so the same tag is stored many
    // times; SplitInferredShapes removes the repeats.
    if (object.ObjectType == cAllegroShape && SameText(objectClass, "ETCH"))
        InferredShapeTags.push_back(object.RecordTag);
}

void TAllegroReader::SplitInferredShapes() {
    // Of an inferred copper shape the first closed outline is the copper;
    // every outline after it is a void, numbered as a void's tag would be.
    std::sort(InferredShapeTags.begin(), InferredShapeTags.end());
    // Drops neighbours that are equal, so it works only after the sort. The sorted order is also
    // what the binary search below relies on.
    InferredShapeTags.erase(std::unique(InferredShapeTags.begin(), InferredShapeTags.end()), InferredShapeTags.end());
    TAllegroGeometryView& geometry = Design->GeometryView;
    for (int32_t i = 0; i < geometry.GetFigureCount(); ++i) {
        TAllegroContainer& container = geometry.GetFigures(i);
        // Figures whose type came from the extract itself are left as they are.
        if (!std::binary_search(InferredShapeTags.begin(), InferredShapeTags.end(), container.RecordTag)) continue;
        // The lists of a container are indexed by object type, so making a piece a void means both
        // moving it and changing its type.
        auto& shapes = container.Lists[cAllegroShape];
        auto& voids = container.Lists[cAllegroVoid];
        std::vector<std::unique_ptr<TAllegroObj>> kept;
        int32_t outline = 0;
        const TAllegroLine* previous = nullptr;
        for (auto& object : shapes) {
            // The cast also accepts arcs, as they are a kind of line, so rounded corners stay part
            // of their outline.
            auto* line = dynamic_cast<TAllegroLine*>(object.get());
            if (!line || !SameText(object->AllegroClass, "ETCH")) {
                kept.push_back(std::move(object));
                continue;
            }
            // A piece that does not start where the last one ended opens a new outline. Four lines
            // from (0, 0) around a square and back are outline 0; a next line starting at (3, 3)
            // begins outline 1. This relies on the pieces being in drawing order.
            if (previous && (line->StartX != previous->EndX || line->StartY != previous->EndY)) ++outline;
            previous = line;
            if (outline == 0) {
                kept.push_back(std::move(object));
            } else {
                // The first void gets number 1, the next 2, and all pieces of one outline share
                // the number.
                line->ObjectType = cAllegroVoid;
                line->RecordTag2 = outline;
                voids.push_back(std::move(object));
            }
        }
        // The old list holds emptied pointers by now, as each object was moved out, so it has to
        // be replaced as a whole.
        shapes = std::move(kept);
    }
    InferredShapeTags.clear();
}
