// Building circuits into host sheets: the sheet itself, wires and buses,
// labels and text frames, and the circuit error table.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "PWUtils.h"
#include "PW_Circuit.h"
#include "PW_DataModel.h"
#include "PW_SchObjectFactory.h"
#include "PW_Types.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_DocumentUtils.h"
#include "RT_Workspace.h"
#include "Rt_Schematic.h"
#include "SysUtils.h"

namespace {

// Replaces the first "%s" in the format with a; a format without one comes back unchanged. The
// inserted text is not searched again, so a percent sign inside a name read from the file stays as
// it is.
AnsiString Format1(const char* format, const AnsiString& a) {
    AnsiString out = format;
    const size_t at = out.find("%s");
    if (at != AnsiString::npos) out.replace(at, 2, a);
    return out;
}

// "%s" and "%d" filled in order.
AnsiString FormatText(const char* format, std::initializer_list<AnsiString> values) {
    // "%s" and "%d" are treated alike, since the values arrive as finished text. Once the values
    // run out, further placeholders are copied literally: "[%s] [%d]" with the single value "a"
    // gives "[a] [%d]". Inserted values are not scanned for placeholders.
    AnsiString out;
    auto it = values.begin();
    for (const char* p = format; *p; ++p) {
        if (*p == '%' && (p[1] == 's' || p[1] == 'd') && it != values.end()) {
            out += *it++;
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

// Asks the schematic server's font manager for the id of a font with these attributes. Without a
// server or a font manager the result is 1, so callers can pass it on without a test of their own.
int32_t FontId(int32_t size, int32_t rotation, bool underline, bool italic, bool bold, bool strikeout,
               const AnsiString& face) {
    ComPtr<ISch_ServerInterface> server = GetSchServer();
    if (!server) return 1;
    ComPtr<ISch_FontManager> fonts =
        ComFetch<ISch_FontManager>([&](ISch_FontManager*& r) { return server->GetState_SchFontManager(r); });
    int32_t id = 1;
    if (fonts) fonts->GetFontID(size, rotation, underline, italic, bold, strikeout, AnsiToWide(face), id);
    return id;
}

}  // namespace

// ---------------------------------------------------------------------------
// Error table

uint8_t CircuitErrorLevel(uint8_t code) { return code == 119 || code == 129 || code == 132 ? cLogEvent : cLogError; }

// Turns a code into log text with the help of ErrorDetailText and ErrorDetailNumber. Both are
// shared state, so the code that fails has to fill them before the error is reported, and another
// failure in between would replace them. Messages that quote a line number need a reader and come
// back empty without one. A code with no entry here also gives an empty text.
AnsiString CircuitErrorMessage(uint8_t code, const AnsiString& file, const TTextFileReader* reader) {
    const AnsiString text = ErrorDetailText;
    const AnsiString number = IntToStr(ErrorDetailNumber);
    const AnsiString line = reader ? IntToStr(reader->LineNumber) : AnsiString();
    switch (code) {
        case 32: return "Not enough memory to allocate the IntegerData array";
        case 34: return "Not enough memory to allocate the DoubleData array";
        case 36: return "Not enough memory to allocate the StringData array";
        case 47: return "Not enough memory to allocate a ObjListNodePtr object";
        case 50: return "Not enough memory to allocate a PinToNodeData object";
        case 52:
            return reader ? FormatText("File Name : [%s]; Line Number : [%d] - Device name is empty or invalid.", {file, line})
                          : AnsiString();
        case 53: return "Invalid CKT Reader / User Lib Reader object.";
        case 54: return "Not enough memory to allocate a TPWComponent object";
        case 55:
            return reader ? FormatText("Line Number : [%d] - Unable to find component [%s] in loaded libraries.", {line, text})
                          : AnsiString();
        case 56:
            return reader ? FormatText("File Name : [%s]; Line Number : [%d] - Invalid number of fields in line, should be [%d].",
                                       {file, line, number})
                          : AnsiString();
        case 57:
            return reader ? FormatText("File Name : [%s]; Line Number : [%d] - Invalid number of items read, should be [%d]",
                                       {file, line, number})
                          : AnsiString();
        case 58: return "Not enough memory to allocate a PinNumData array";
        case 59: return "Not enough memory to allocate the IndexData char array";
        case 60: return "Not enough memory to allocate the PinToNodeData integer array";
        case 61: return "Not enough memory to create a TPlexwrighterCircuit Object";
        case 62: return "Error occurred when reading USER.LIB";
        case 63: return Format1("Unable to find macro [%s] in USER.LIB", text);
        case 64: return "The IndexDataList is already loaded & can't be loaded again";
        case 65: return "IndexDataList not created or empty";
        case 66: return "Not enough memory to allocate a TWireListNode object";
        case 67: return "Not enough memory to allocate a WireListNodePtr array";
        case 68: case 69: case 71: case 75: case 77: return "Invalid record size";
        case 70: return "Not enough memory to allocate a XYNodePair record";
        case 72: return "Not enough memory to allocate a TXYPairNode object";
        case 73: return "Not enough memory to allocate a TextRecordType object";
        case 74: return "Not enough memory to allocate a TTextRecord object";
        case 76: return "Not enough memory to create a CHAR array (CHAR* )";
        case 78:
            return reader ? FormatText("File Name : [%s]; Line Number : [%d] - Text read [%s], required text size [%d]",
                                       {file, line, text, number})
                          : AnsiString();
        case 117: return Format1("Unable to open Schematic library: %s", text);
        case 118: return Format1("No component found in PW2000 libraries for [%s] component instance", text);
        case 119: return Format1("PW2000 Testpoint component [%s] not loaded", text);
        case 120: return "TPWComponent object passed to SIMModelFactory class was NIL";
        case 121: case 122: case 127: case 129: return text;
        case 125: return Format1("SPICE option is invalid. Expected [option_name=option_value]. Read [%s]", text);
        case 128: return Format1("Unable to open schematic library [%s]", text);
        case 132: return Format1("PW2000 Outport / Inport component [%s] not loaded", text);
        case 133: return Format1("Invalid SPICE flags, expected [enable, spice, option], read [%s]", text);
        // The required length comes from ErrorDetailNumber, while the length read is measured from
        // the detail text itself.
        case 134:
            return FormatText("Invalid multiline string size [%s]. [Required Length = %d] : [Read Length = %d]",
                              {text, number, IntToStr(static_cast<int32_t>(text.size()))});
        // The line number is taken from ErrorDetailNumber and not from the reader, so this message
        // can be made with a null reader. ReadCircuitHeader stores the version line and its number
        // in the two detail variables for this purpose.
        case 135:
            return FormatText("File Name : [%s]; Line Number : [%d] - invalid file version [%s]", {file, number, text});
        case 138: return "Exception thrown: " + text;
        default: return AnsiString();
    }
}

// Code 0 means success and is ignored, which lets LoadMacro pass its result here untested. The
// circuit's Name stands in for the file name in the messages.
void TPlexwrighterCircuit::ReportError(uint8_t code, const TTextFileReader* reader) {
    if (code == 0) return;
    PWLog(CircuitErrorLevel(code), CircuitErrorMessage(code, Name, reader));
}

// ---------------------------------------------------------------------------
// Sheet geometry

TLocation TPlexwrighterCircuit::ToSheet(int64_t x, int64_t y) const {
    // File y runs downwards and sheet y upwards, so y is subtracted from the sheet height. The
    // file's origin lands XOffset in from the left edge and YOffset below the top edge. Build must
    // have set SheetHeight and both offsets before this is called. The sums are made in 64 bits
    // and then clamped, so a damaged coordinate ends at the limit of the range and does not wrap
    // round to the other side.
    const int64_t hx = x * cPWUnit + XOffset;
    const int64_t hy = int64_t{SheetHeight} - y * cPWUnit - YOffset;
    return TLocation{static_cast<int32_t>(std::clamp<int64_t>(hx, INT32_MIN + 1, INT32_MAX)),
                     static_cast<int32_t>(std::clamp<int64_t>(hy, INT32_MIN + 1, INT32_MAX))};
}

// Grows the area covered by what was placed so far. The right and top maxima are kept twice, in
// Extent and in RightExtent and TopExtent, and FitSheet reads both sets, so they have to be
// updated together.
void TPlexwrighterCircuit::ExtendExtents(const TCoordRect& r) {
    RightExtent = std::max(RightExtent, r.Right);
    TopExtent = std::max(TopExtent, r.Top);
    Extent.Left = std::min(Extent.Left, r.Left);
    Extent.Bottom = std::min(Extent.Bottom, r.Bottom);
    Extent.Right = std::max(Extent.Right, r.Right);
    Extent.Top = std::max(Extent.Top, r.Top);
}

// Measures an object by its own bounding rectangle. A null object or a failed query leaves the
// extents as they were, so the zero rectangle set up here is not merged by mistake.
void TPlexwrighterCircuit::ExtendExtents(ISch_GraphicalObject* object) {
    TCoordRect r{0, 0, 0, 0};
    if (object && SUCCEEDED(object->GetState_BoundingRectangle(r))) ExtendExtents(r);
}

// ---------------------------------------------------------------------------
// Wires and texts

uint8_t TWireListNode::Build() {
    // BuildContent has to set Sheet before this runs; without a sheet the wire is passed over and
    // 0 is returned, as it is when no object could be created.
    auto* circuit = static_cast<TPlexwrighterCircuit*>(Owner);
    if (!Sheet) return 0;
    // A bus is made as its own object kind but handled through the wire interface, so the code
    // below serves both.
    ComPtr<ISch_Wire> wire = IsBus() ? ComPtr<ISch_Wire>(NewSchObjectAs<ISch_Bus>(eSchBus))
                                     : NewSchObjectAs<ISch_Wire>(eSchWire);
    if (!wire) return 0;
    wire->SetState_VerticesCount(static_cast<int32_t>(Vertices.size()));
    int32_t count = 0;
    // The count is read back because the loop must respect what the object accepted as well as
    // what the file gave. Sheet vertices are numbered from 1 and the list from 0, so vertex 1
    // takes Vertices[0].
    wire->GetState_VerticesCount(count);
    for (int32_t i = 1; i <= count && i <= static_cast<int32_t>(Vertices.size()); ++i)
        wire->SetState_Vertex(i, circuit->ToSheet(Vertices[static_cast<size_t>(i - 1)].X, Vertices[static_cast<size_t>(i - 1)].Y));
    wire->SetState_LineWidth(IsBus() ? 2 : 1);
    Sheet->AddSchObject(wire.get());
    // First and last vertex are needed for the status line, so a wire with fewer than two is added
    // to the sheet but neither reported, counted as progress nor measured for the extents.
    if (count >= 2) {
        TLocation first, last;
        wire->GetState_Vertex(1, first);
        wire->GetState_Vertex(count, last);
        PWSetStatus(2, FormatText(IsBus() ? " Bus: [X-%d : Y-%d] to [X-%d : Y-%d]" : " Wire: [X-%d : Y-%d] to [X-%d : Y-%d]",
                                  {IntToStr(first.X), IntToStr(first.Y), IntToStr(last.X), IntToStr(last.Y)}));
        if (IHandler_Status* status = ImportContext().Status.get()) status->StepProgress(1);
        circuit->ExtendExtents(wire.get());
    }
    return 0;
}

// Converts the font height from pixels to points, with 72 points to the inch. Heights may be
// negative, as in Windows font records, hence the absolute value: -16 at 96 pixels per inch gives
// -12 and so size 12. If the resolution is not known the size is 10.
int32_t TTextRecord::FontSize() const {
    const int32_t ppi = static_cast<TPlexwrighterCircuit*>(Owner)->PixelsPerInch;
    if (ppi <= 0) return 10;
    return std::abs(RoundHalfEven(static_cast<double>(Height) * 72 / ppi));
}

// Places a single-line text as a label and a multi-line text as a text frame. It needs Sheet, and
// also the circuit's PixelsPerInch, which FontSize uses. A missing sheet or an object that cannot
// be created is passed over with result 0, so one text does not stop the build.
uint8_t TTextRecord::Build() {
    auto* circuit = static_cast<TPlexwrighterCircuit*>(Owner);
    if (!Sheet) return 0;
    const int32_t size = FontSize();
    // A weight of 700 is the Windows value for bold, so 700 and above is bold and 400 is not.
    const int32_t font = FontId(size, 0, Underline != 0, Italic != 0, Weight >= 700, StrikeOut != 0, FaceName);
    TLocation at;
    if (!IsMultiLine()) {
        ComPtr<ISch_Label> label = NewSchObjectAs<ISch_Label>(eSchLabel);
        if (!label) return 0;
        label->SetState_Text(AnsiToWide(Text));
        label->SetState_FontId(font);
        at = circuit->ToSheet(Box[0], Box[1]);
        label->SetState_Location(at);
        Sheet->AddSchObject(label.get());
        circuit->ExtendExtents(label.get());
    } else {
        ComPtr<ISch_TextFrame> frame = NewSchObjectAs<ISch_TextFrame>(eSchTextFrame);
        if (!frame) return 0;
        frame->SetState_Text(AnsiToWide(Text));
        frame->SetState_FontId(font);
        // The frame starts one font size higher than the stored box. Subtracting moves it up
        // because file y runs downwards: Box[1] = 100 with size 12 becomes 88. The subtraction is
        // done in 64 bits so an extreme coordinate cannot overflow before ToSheet clamps it.
        at = circuit->ToSheet(Box[0], int64_t{Box[1]} - size);
        frame->SetState_Location(at);
        frame->SetState_Corner(circuit->ToSheet(Box[2], Box[3]));
        // The five display switches in the interface's order: only the second on.
        frame->SetState_IsSolid(false);
        frame->SetState_Transparent(true);
        frame->SetState_WordWrap(false);
        frame->SetState_ClipToRect(false);
        frame->SetState_ShowBorder(false);
        Sheet->AddSchObject(frame.get());
        circuit->ExtendExtents(frame.get());
    }
    PWSetStatus(2, FormatText(" Text: [X-%d : Y-%d]", {IntToStr(at.X), IntToStr(at.Y)}));
    if (IHandler_Status* status = ImportContext().Status.get()) status->StepProgress(1);
    return 0;
}

// ---------------------------------------------------------------------------
// The sheet

namespace {

// Keeps the status lines and shows one progress for a step of the build.
class TBuildStep {
public:
    // Saves the status texts, shows the step's own and starts a progress of the given length. The
    // destructor undoes this in reverse order, so an early return or an exception in the build
    // still ends the progress. The step count is capped because the interface takes a 32-bit
    // number.
    TBuildStep(const char* text, size_t steps) : status_(ImportContext().Status.get()) {
        if (!status_) return;
        status_->PushTexts();
        status_->SetText1(AnsiToWide(text));
        status_->SetText2(AnsiToWide(text));
        status_->StartProgress(static_cast<int32_t>(std::min<size_t>(steps, INT32_MAX)));
    }
    ~TBuildStep() {
        if (!status_) return;
        status_->FinishProgress();
        status_->PopTexts();
    }
    // A copy would finish the same progress and pop the same texts a second time.
    TBuildStep(const TBuildStep&) = delete;
    TBuildStep& operator=(const TBuildStep&) = delete;

private:
    // Held without a reference of its own, so the import context's status handler has to stay in
    // place while a step is open.
    IHandler_Status* status_;
};

// Gives the client's default extension for schematic sheets, without the dot, or "SchDoc" when the
// client has none to offer. The data model's SheetExtension follows the same steps; the two must
// agree, since UniqueSheetName tests for existing files with that one and Build names the sheet
// with this one.
AnsiString SheetExtension() {
    if (ComPtr<IClient> client = GetClient()) {
        WideString e;
        if (SUCCEEDED(client->GetDefaultExtension(u"SCH", e)) && !e.empty()) return WideToAnsiString(e);
    }
    return "SchDoc";
}

}  // namespace

// Adds a note about replaced macros near the sheet's lower left corner. The position is given
// directly in sheet coordinates, where y runs upwards, and does not go through ToSheet.
// BuildContent calls this once per sheet, after the device loop, if at least one device was a
// macro.
void TPlexwrighterCircuit::AddMacroNote() {
    ComPtr<ISch_TextFrame> note = NewSchObjectAs<ISch_TextFrame>(eSchTextFrame);
    if (!note) return;
    const AnsiString breakText = "\r\n";
    AnsiString text = "NOTES:" + breakText + breakText;
    for (const char* line : {"Plexwrighter Macros replaced by sheetsymbols + Netlabels + Wires.",
                             "The sheetsymbols can be seen at the right side of each sheet that contains macros.",
                             "You can check the conectivity by using ALT + Click on the wires that originally ",
                             "connected to the macro symbol. Macros implementation replaced with a child sheet &",
                             "ports that connect with the parent sheet sheetsymbol entries"})
        text += AnsiString(line) + breakText;
    note->SetState_Text(AnsiToWide(text));
    note->SetState_FontId(FontId(6, 0, false, true, false, false, "Courier New"));
    note->SetState_Location(TLocation{10 * cPWUnit + XOffset, 10 * cPWUnit + YOffset});
    note->SetState_Corner(TLocation{290 * cPWUnit, 100 * cPWUnit});
    note->SetState_IsSolid(true);
    note->SetState_Transparent(true);
    note->SetState_WordWrap(true);
    note->SetState_ClipToRect(true);
    note->SetState_ShowBorder(true);
    note->SetState_AreaColor(0xE8FFFF);
    Sheet->AddSchObject(note.get());
    // The note counts towards the extents like other objects, so FitSheet makes room for it as
    // well.
    ExtendExtents(note.get());
}

// Adapts the sheet to the extents gathered while placing, so it has to run after the last object
// was added. It widens the sheet, then grows it in height and moves the content up, and finally
// picks a standard style by size.
void TPlexwrighterCircuit::FitSheet() {
    int32_t w = 0, h = 0;
    Sheet->GetState_SheetSizeX(w);
    Sheet->GetState_SheetSizeY(h);
    int32_t width = w;
    if (Extent.Right > w) {
        // Leaves a fixed margin to the right of the widest object. The sum is made in 64 bits and
        // capped so that it cannot overflow.
        width = static_cast<int32_t>(std::min<int64_t>(int64_t{RightExtent} + 10000000, INT32_MAX));
        Sheet->SetState_UseCustomSheet(true);
        Sheet->SetState_CustomX(width);
        Sheet->SetState_CustomY(h);
    }
    if (Extent.Bottom < 0) {
        // Objects below the lower edge have a negative bottom. The height grows by that depth plus
        // YOffset, and everything moves up by the same amount. With h = 8000, a bottom of -500 and
        // YOffset = 200 the new height is 8700 and the shift 700, which puts the lowest edge at
        // 200.
        const int64_t grown = std::min<int64_t>(int64_t{h} - Extent.Bottom + YOffset, INT32_MAX);
        Sheet->SetState_UseCustomSheet(true);
        // width is either the original size or the widened one from the step above, so setting the
        // height here does not undo that step.
        Sheet->SetState_CustomX(width);
        Sheet->SetState_CustomY(static_cast<int32_t>(grown));
        const int32_t up = static_cast<int32_t>(grown - h);
        ComPtr<ISch_Iterator> it = ComFetch<ISch_Iterator>([&](ISch_Iterator*& r) { return Sheet->SchIterator_Create(r); });
        if (it) {
            // The objects are collected first and moved after the iterator is gone, so that moving
            // them cannot disturb the iteration.
            std::vector<ComPtr<ISch_GraphicalObject>> objects;
            for (ComPtr<ISch_BasicContainer> o = ComFetch<ISch_BasicContainer>([&](ISch_BasicContainer*& r) { return it->FirstSchObject(r); });
                 o; o = ComFetch<ISch_BasicContainer>([&](ISch_BasicContainer*& r) { return it->NextSchObject(r); }))
                if (ComPtr<ISch_GraphicalObject> g = o.as<ISch_GraphicalObject>()) objects.push_back(g);
            Sheet->SchIterator_Destroy(it.get());
            for (const auto& g : objects) g->MoveByXY(0, up);
        }
    }
    int32_t style = 0;
    if (ComPtr<ISch_ServerInterface> server = GetSchServer()) {
        ComPtr<ISch_Preferences> prefs =
            ComFetch<ISch_Preferences>([&](ISch_Preferences*& r) { return server->GetState_SchPreferences(r); });
        // Takes the first style, in index order, whose width and height both hold the content.
        // Style 0 remains when none is large enough or the preferences cannot be had.
        for (int32_t s = 0; prefs && s <= 17; ++s) {
            int32_t sx = 0, sy = 0;
            prefs->GetState_SheetStyle_XSize(s, sx);
            prefs->GetState_SheetStyle_YSize(s, sy);
            if (sx >= RightExtent && sy >= TopExtent) {
                style = s;
                break;
            }
        }
    }
    Sheet->SetState_SheetStyle(style);
    Sheet->GraphicallyInvalidate();
}

// Places wires, then devices, then texts, and fits the sheet last, when the extents are complete.
// An error code that is returned early leaves out the later groups and the fitting; Build still
// saves what was placed.
uint8_t TPlexwrighterCircuit::BuildContent() {
    if (!Wires.empty()) {
        TBuildStep step("Load Wires", Wires.size());
        for (const auto& wire : Wires) {
            wire->Sheet = Sheet;
            if (const uint8_t code = wire->Build()) return code;
        }
    }
    if (!Devices.empty()) {
        std::vector<ComPtr<ISch_Component>> placed;
        bool anyMacro = false;
        uint8_t result = 0;
        {
            TBuildStep step("Load Components", Devices.size());
            for (const auto& device : Devices) {
                if (device->Missing) continue;  // logged when it was read
                device->SetSheet(Sheet.get());
                // A macro's own symbol inside its circuit refers to the sheet that is being built,
                // so it takes that sheet's name and does not get a new one.
                if (device->SameMacro && MacroDevice) device->ChildSheetName = MacroDevice->ChildSheetName;
                const uint8_t code = device->PlaceOnSheet(placed);
                if (device->IsMacro) anyMacro = true;
                // A testpoint that was not loaded is logged as an event and the loop goes on.
                // Other codes end the loop but are held in result, so the components placed up to
                // that point are still added to the sheet below.
                if (code == 119) {
                    ReportError(code, nullptr);
                } else if (code != 0) {
                    result = code;
                    break;
                }
            }
            if (anyMacro) AddMacroNote();
        }
        // PlaceOnSheet may hand back components that already have a container. Only those without
        // one are added, so that none is inserted twice. The container query hands out a
        // reference, which is released at once because just its presence matters.
        for (const auto& component : placed) {
            ISch_BasicContainer* container = nullptr;
            component->GetState_Container(container);
            if (container) container->Release();
            else Sheet->AddSchObject(component.get());
        }
        if (result) return result;
    }
    if (!Texts.empty()) {
        TBuildStep step("Load Text", Texts.size());
        for (const auto& text : Texts) {
            text->Sheet = Sheet;
            if (const uint8_t code = text->Build()) return code;
        }
    }
    FitSheet();
    return 0;
}

// Creates, fills, saves and closes one sheet. A macro's circuit takes the child sheet name held by
// its device, so that the sheet symbol and the file match; otherwise a fresh unique name is made.
// The document is added to the project before it is filled.
uint8_t TPlexwrighterCircuit::Build() {
    TPlexwrighterDataModel* model = DataModel();
    if (!model) return 53;
    AnsiString sheetName = MacroDevice && !MacroDevice->ChildSheetName.empty() ? MacroDevice->ChildSheetName
                                                                               : model->UniqueSheetName(Name);
    SheetPath = IncludeTrailingPathDelimiter(ImportContext().OutputFolder.empty() ? ExtractFilePath(TargetProjectFileName())
                                                                                  : ImportContext().OutputFolder) +
                sheetName + "." + SheetExtension();
    ComPtr<IServerDocument> document;
    OpenOrCreateDocument(SheetPath, "SCH", "BINARY", document, true);
    if (ComPtr<IProject> project = ImportContext().Project) project->AddSourceDocument(AnsiToWide(SheetPath));
    if (ComPtr<ISch_ServerInterface> server = GetSchServer())
        Sheet = ComFetch<ISch_Document>([&](ISch_Document*& r) { return server->GetSchDocumentByPath(AnsiToWide(SheetPath), r); });
    // Without the sheet nothing can be placed, so the path goes into the error detail and the
    // function ends before the save and close steps, which need a sheet.
    if (!Sheet) {
        ErrorDetailText = SheetPath;
        return 117;
    }
    uint8_t result = 0;
    try {
        ZoomDocumentViews(Sheet.get(), 4);
        // Resolution, offsets and sheet height have to be known before BuildContent, because
        // FontSize and ToSheet read them for the objects they convert. The offset is the sheet's
        // margin plus ten file units in both directions.
        PixelsPerInch = GetScreenPixelsPerInch(Sheet.get());
        int32_t margin = 0;
        Sheet->GetState_SheetMarginWidth(margin);
        XOffset = YOffset = margin + 10 * cPWUnit;
        Sheet->GetState_SheetSizeY(SheetHeight);
        result = BuildContent();
    } catch (const std::exception& e) {
        ErrorDetailText = e.what();
        result = 138;
    }
    SaveSchDocument(Sheet.get(), true);
    if (ComPtr<IClient> client = GetClient()) {
        ComPtr<IServerDocument> open =
            ComFetch<IServerDocument>([&](IServerDocument*& r) { return client->GetDocumentByPath(AnsiToWide(SheetPath), r); });
        if (open) client->CloseDocument(open.get());
    }
    // Drops the reference once the document is closed, so the circuit does not hold on to a closed
    // sheet.
    Sheet = nullptr;
    return result;
}
