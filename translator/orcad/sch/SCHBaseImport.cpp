/*
 * Turns the graphics and properties of an OrCAD Capture record into schematic objects of the host.
 * ImportGraphics picks a converter by record ID; the converter makes an object through MakeObject,
 * places it with ConvertX, ConvertY and ScaleLength, and ImportGraphics adds it to the container.
 * ImportProperties works in three steps that must keep their order: make detached parameters,
 * place them, then hand each to the destination or destroy it. Shared state is the pair XOffset
 * and YOffset, which shifts every converted coordinate, and the image folder with its used names,
 * which lives as long as the importer.
 */
#include "SCHBaseImport.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <system_error>

#include "Classes.h"
#include "RT_ClientServerInterface.h"
#include "RT_Runtime.h"
#include "Rt_Schematic.h"
#include "SchUtil.h"
#include "SysUtils.h"

namespace {

WideString W(const AnsiString& s) { return AnsiToWide(s); }
AnsiString A(const WideString& s) { return WideToAnsiString(s); }

// 180 divided by pi; std::atan2 answers in radians, while the arc angles are set in degrees.
constexpr double kRadiansToDegrees = 57.29577951308232;

// Saturates instead of wrapping: 3000000000 becomes 2147483647. A wrapped coordinate would change
// sign and land on the other side of the sheet.
int32_t Clamp32(int64_t v) {
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

// A null object gives eSchNoObject, so callers can compare kinds without a null check of their
// own.
int32_t ObjectKind(ISch_BasicContainer* object) {
    int32_t kind = eSchNoObject;
    if (object) OleCheck(object->GetState_ObjectId(kind));
    return kind;
}

// Capture line styles 3 and 4 are the host's 1 and 2.
int32_t HostLineStyle(int32_t style) { return style > 2 ? style - 2 : style; }

// A page graphic's colour from the palette; a library graphic keeps none in
// the file and is drawn in the colour of part bodies.
template <class T>
void SetColors(T* object, const TDboGraphicInstance& record, bool withFill) {
    // The colour the host gave the new object is an input of DboColorToHost, so it has to be read
    // before SetState_Color overwrites it.
    int32_t own = 0;
    OleCheck(object->GetState_Color(own));
    const int32_t color =
        record.GetInstanceData() ? DboColorToHost(own, record.GetColor()) : cDboLibraryGraphicColor;
    OleCheck(object->SetState_Color(color));
    if (withFill) OleCheck(object->SetState_AreaColor(color));
}

}  // namespace

// Accepts a whole decimal number with blanks around it and leaves value untouched on failure. " 42
// " gives 42; "42mm" fails because the scan stops at "m".
bool TryParseInt(const AnsiString& text, int64_t& value) {
    const AnsiString t = Trim(text);
    // Needed because strtoll on an empty text returns 0 with end at the terminator, which the test
    // below would take for a parsed zero.
    if (t.empty()) return false;
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old error would
    // otherwise reject a good number.
    errno = 0;
    const long long v = std::strtoll(t.c_str(), &end, 10);
    if (errno != 0 || !end || *end != '\0') return false;
    value = v;
    return true;
}

// ---------------------------------------------------------------------------
// Options

bool TDboImportOptions::StripTitleBlocks() const {
    // Like the other getters here, this asks the interface on each call, so a change made during
    // the import takes effect at once. Without an interface the switches are off, numbers are 0
    // and lists are empty.
    bool v = false;
    if (Intf) OleCheck(Intf->GetStripTitleBlocks(v));
    return v;
}

bool TDboImportOptions::AutopositionParameters() const {
    bool v = false;
    if (Intf) OleCheck(Intf->GetAutopositionParameters(v));
    return v;
}

bool TDboImportOptions::UnmarkManualParameters() const {
    bool v = false;
    if (Intf) OleCheck(Intf->GetUnmarkManualParameters(v));
    return v;
}

int32_t TDboImportOptions::PinToPinSpacing() const {
    // Zero is a meaningful answer: ScaleLength then uses the fixed conversion instead of a spacing
    // chosen in the options.
    int32_t v = 0;
    if (Intf) OleCheck(Intf->GetPinToPinSpacing(v));
    return v;
}

bool TDboImportOptions::ConvertOrcadShapes() const {
    bool v = false;
    if (Intf) OleCheck(Intf->GetConvertOrcadShapes(v));
    return v;
}

void TDboImportOptions::SetConvertOrcadShapes(bool value) const {
    // The method is const because it changes the object behind Intf and not this wrapper; other
    // holders of the same interface see the new value. Without an interface the value is dropped.
    if (Intf) OleCheck(Intf->SetConvertOrcadShapes(value));
}

// Keeps the order of the interface, whose indices run from 0 to count - 1. A failing call throws,
// so no partial list is returned.
std::vector<AnsiString> TDboImportOptions::PSpiceModelDirectories() const {
    std::vector<AnsiString> folders;
    if (!Intf) return folders;
    int32_t count = 0;
    OleCheck(Intf->GetPSpiceModelDirectoryCount(count));
    for (int32_t i = 0; i < count; ++i) {
        WideString folder;
        OleCheck(Intf->GetPSpiceModelDirectory(i, folder));
        folders.push_back(A(folder));
    }
    return folders;
}

// Logging is optional: a null log is accepted here and in AddLogSubSection, whose null result can
// in turn be passed on as a log.
void AddLogText(ILogSection* log, uint8_t kind, const AnsiString& text) {
    if (log) OleCheck(log->AddText(kind, W(text)));
}

ComPtr<ILogSection> AddLogSubSection(ILogSection* log, const AnsiString& name) {
    if (!log) return nullptr;
    return ComFetch<ILogSection>([&](ILogSection*& s) { return log->AddSection(W(name), s); });
}

// ---------------------------------------------------------------------------
// TSCHImporter

TSCHImporter::TSCHImporter(TDboDesign* design, ILogSection* log, IOrcadImporterOption* options)
    : FDesign(design), FLog(log), FOptions(options) {}

TSCHImporter::~TSCHImporter() = default;

// ---------------------------------------------------------------------------
// TSCHCommonImporter

TSCHCommonImporter::TSCHCommonImporter(TDboDesign* design, ISch_Document* targetDocument,
                                       ISch_Document* containerDocument, ILogSection* log,
                                       IOrcadImporterOption* options)
    : TSCHImporter(design, log, options),
      FTargetDocument(targetDocument),
      FContainerDocument(containerDocument),
      FUsedImageNames(std::make_unique<TStringList>()) {
    // The list must be sorted because MakeUniqueImageName searches it with Find, which relies on
    // the order, and the duplicates setting acts only on sorted lists. Ignoring case keeps "Image"
    // and "image" from meaning one file on a file system that does the same.
    FUsedImageNames->SetCaseSensitive(false);
    FUsedImageNames->SetSorted(true);
    FUsedImageNames->SetDuplicates(dupError);
}

TSCHCommonImporter::~TSCHCommonImporter() {
    // The folder exists only if a bitmap was imported. The overload with an error code is used so
    // that a failed deletion cannot throw out of the destructor; the folder then stays in the
    // temporary directory.
    if (!FImageFolder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(FImageFolder, ignored);
    }
}

// False also when there is no target document, since ObjectKind answers eSchNoObject for null.
bool TSCHCommonImporter::TargetIsLibrary() const { return ObjectKind(FTargetDocument.get()) == eSchLibrary; }

// Font IDs in the records count from 1 while GetFont takes an index from 0, so ID 1 asks for font
// 0. On a null result callers leave the host's font in place.
TDboFont* TSCHCommonImporter::HeaderFont(int32_t fontId) const {
    if (!FDesign || !FDesign->GetBaseLib()) return nullptr;
    return FDesign->GetBaseLib()->GetFont(fontId - 1);
}

// Null when the schematic server is not available. The converters pass that null on and
// ImportGraphics skips the record, so a missing server gives no graphics instead of an exception.
ComPtr<ISch_BasicContainer> TSCHCommonImporter::MakeObject(int32_t kind) const {
    ComPtr<ISch_ServerInterface> server = GetSchServer();
    if (!server) return nullptr;
    return ComFetch<ISch_BasicContainer>(
        [&](ISch_BasicContainer*& o) { return server->SchObjectFactory(kind, eCreate_Default, o); });
}

// Ten Capture units make one pin spacing, so with a spacing of 100 a length of 25 becomes 100 *
// 2.5 = 250. Dividing by 10.0 keeps the fraction until the final rounding; nearbyint by default
// rounds halves to the even number, so spacing 5 and length 5 give 2.5 and then 2.
int32_t TSCHCommonImporter::ScaleLength(int64_t length) {
    const int32_t spacing = FOptions.PinToPinSpacing();
    if (spacing > 0) return Clamp32(static_cast<int64_t>(std::nearbyint(spacing * (length / 10.0))));
    return DboToHostCoord(length);
}

// The offset is added after the change to host axes but before scaling, so XOffset and YOffset
// hold unscaled units in host direction. The sum is made in 64 bits so that it cannot overflow
// before ScaleLength clamps it.
int32_t TSCHCommonImporter::ConvertX(int32_t x) { return ScaleLength(int64_t{DboToHostX(x)} + XOffset); }
int32_t TSCHCommonImporter::ConvertY(int32_t y) { return ScaleLength(int64_t{DboToHostY(y)} + YOffset); }

template <class T>
void TSCHCommonImporter::DboLineWidthToHost(T* object, int32_t width) {
    // The raw width is written first and read back, so the choice below works on the value the
    // host kept. A reading of 1 becomes 2, 2 becomes 3, and everything else, 0 included, becomes
    // 1.
    OleCheck(object->SetState_LineWidth(width));
    int32_t read = 0;
    OleCheck(object->GetState_LineWidth(read));
    OleCheck(object->SetState_LineWidth(read == 1 ? 2 : read == 2 ? 3 : 1));
}

ComPtr<ISch_BasicContainer> TSCHCommonImporter::ImportBox(TDboBox& r) {
    ComPtr<ISch_Rectangle> box = MakeObject(eSchRectangle).as<ISch_Rectangle>();
    if (!box) return nullptr;
    const int32_t x1 = ConvertX(r.UpperLeftX), y1 = ConvertY(r.UpperLeftY);
    const int32_t x2 = ConvertX(r.LowerRightX), y2 = ConvertY(r.LowerRightY);
    // Sorting the two y values makes Location the lower corner and Corner the upper one, whichever
    // way the y axis runs after conversion. The x values are taken in the order of the record.
    OleCheck(box->SetState_Location({x1, std::min(y1, y2)}));
    OleCheck(box->SetState_Corner({x2, std::max(y1, y2)}));
    DboLineWidthToHost(box.get(), r.LineWidth);
    OleCheck(box->SetState_IsSolid(r.FillStyle == 0));
    SetColors(box.get(), r, true);
    return box;
}

ComPtr<ISch_BasicContainer> TSCHCommonImporter::ImportLine(TDboLine& r) {
    ComPtr<ISch_Line> line = MakeObject(eSchLine).as<ISch_Line>();
    if (!line) return nullptr;
    OleCheck(line->SetState_Location({ConvertX(r.LStartX), ConvertY(r.LStartY)}));
    OleCheck(line->SetState_Corner({ConvertX(r.LEndX), ConvertY(r.LEndY)}));
    DboLineWidthToHost(line.get(), r.LineWidth);
    OleCheck(line->SetState_LineStyle(HostLineStyle(r.LineStyle)));
    SetColors(line.get(), r, false);
    return line;
}

ComPtr<ISch_BasicContainer> TSCHCommonImporter::ImportArc(TDboArc& r) {
    ComPtr<ISch_EllipticalArc> arc = MakeObject(eSchEllipticalArc).as<ISch_EllipticalArc>();
    if (!arc) return nullptr;
    // Halving the width and then adding the left edge uses integer division: edges 10 and 25 give
    // 15 / 2 = 7, so the centre is 17 and the radius below is also 7. Centre and radius are
    // rounded alike before scaling.
    const int32_t cx = ConvertX((r.BoundBoxRight - r.BoundBoxLeft) / 2 + r.BoundBoxLeft);
    const int32_t cy = ConvertY((r.BoundBoxBott - r.BoundBoxTop) / 2 + r.BoundBoxTop);
    OleCheck(arc->SetState_Location({cx, cy}));
    OleCheck(arc->SetState_Radius(ScaleLength((r.BoundBoxRight - r.BoundBoxLeft) / 2)));
    OleCheck(arc->SetState_SecondaryRadius(ScaleLength((r.BoundBoxBott - r.BoundBoxTop) / 2)));
    DboLineWidthToHost(arc.get(), r.LineWidth);
    TLocation centre;
    // The centre is read back so that the angles are measured from the point the arc really holds.
    // Location must therefore be set before the angles are worked out.
    OleCheck(arc->GetState_Location(centre));
    auto angle = [&](int32_t x, int32_t y) {
        // Both ends go through ConvertX and ConvertY like the centre, so the difference is in host
        // axes and offsets cancel out. atan2 gives -180 to 180 degrees: a point straight below the
        // centre on an upward y axis yields -90.
        return std::atan2(double(ConvertY(y)) - centre.Y, double(ConvertX(x)) - centre.X) * kRadiansToDegrees;
    };
    OleCheck(arc->SetState_StartAngle(angle(r.AStartX, r.AStartY)));
    OleCheck(arc->SetState_EndAngle(angle(r.AEndX, r.AEndY)));
    SetColors(arc.get(), r, false);
    return arc;
}

ComPtr<ISch_BasicContainer> TSCHCommonImporter::ImportEllipse(TDboEllipse& r) {
    ComPtr<ISch_Ellipse> ellipse = MakeObject(eSchEllipse).as<ISch_Ellipse>();
    if (!ellipse) return nullptr;
    // Centre and radii are derived as in ImportArc, with the same integer halving.
    OleCheck(ellipse->SetState_Location({ConvertX((r.BoundBoxRight - r.BoundBoxLeft) / 2 + r.BoundBoxLeft),
                                         ConvertY((r.BoundBoxBott - r.BoundBoxTop) / 2 + r.BoundBoxTop)}));
    OleCheck(ellipse->SetState_Radius(ScaleLength((r.BoundBoxRight - r.BoundBoxLeft) / 2)));
    OleCheck(ellipse->SetState_SecondaryRadius(ScaleLength((r.BoundBoxBott - r.BoundBoxTop) / 2)));
    DboLineWidthToHost(ellipse.get(), r.LineWidth);
    OleCheck(ellipse->SetState_IsSolid(r.FillStyle == 0));
    SetColors(ellipse.get(), r, true);
    return ellipse;
}

ComPtr<ISch_BasicContainer> TSCHCommonImporter::ImportFilledGraphic(TDboFilledGraphic& r) {
    ComPtr<ISch_Polygon> polygon = MakeObject(eSchPolygon).as<ISch_Polygon>();
    if (!polygon) return nullptr;
    // Only fill style 1 leaves a polygon empty; a box or an ellipse is filled only for style 0.
    OleCheck(polygon->SetState_IsSolid(r.FillStyle != 1));
    // The count goes first, since it makes room for the vertices that the loop then sets by index.
    // Host vertices are numbered from 1, those of the record from 0.
    OleCheck(polygon->SetState_VerticesCount(r.Vertices.GetCount()));
    for (int i = 0; i < r.Vertices.GetCount(); ++i) {
        const TDboVertex* v = r.Vertices.GetVertex(i);
        OleCheck(polygon->SetState_Vertex(i + 1, {ConvertX(v->X), ConvertY(v->Y)}));
    }
    DboLineWidthToHost(polygon.get(), r.LineWidth);
    SetColors(polygon.get(), r, true);
    return polygon;
}

// Takes the vertices first to last, both included, so one record can be drawn in pieces. A range
// of 2 to 5 asks for 4 vertices, and record vertex 2 becomes host vertex 1.
ComPtr<ISch_BasicContainer> TSCHCommonImporter::ImportPolylineRange(TDboPolyLine& r, int first, int last) {
    ComPtr<ISch_Polyline> polyline = MakeObject(eSchPolyline).as<ISch_Polyline>();
    if (!polyline) return nullptr;
    DboLineWidthToHost(polyline.get(), r.LineWidth);
    OleCheck(polyline->SetState_LineStyle(HostLineStyle(r.LineStyle)));
    OleCheck(polyline->SetState_VerticesCount(last - first + 1));
    int32_t count = 0;
    // The loop follows the count the host reports rather than the one asked for, and its second
    // condition stops it at the end of the record's own list if last lies beyond it.
    OleCheck(polyline->GetState_VerticesCount(count));
    for (int k = 0; k < count && first + k < r.Vertices.GetCount(); ++k) {
        const TDboVertex* v = r.Vertices.GetVertex(first + k);
        OleCheck(polyline->SetState_Vertex(k + 1, {ConvertX(v->X), ConvertY(v->Y)}));
    }
    SetColors(polyline.get(), r, false);
    return polyline;
}

bool TSCHCommonImporter::ImportPolyline(TDboPolyLine& r, TSchObjectList& made) {
    // A record without vertices gives the range 0 to -1, which asks for a count of 0. The result
    // goes into a list because the caller accepts several objects for one polyline record.
    ComPtr<ISch_BasicContainer> polyline = ImportPolylineRange(r, 0, r.Vertices.GetCount() - 1);
    if (!polyline) return false;
    made.push_back(polyline);
    return true;
}

// Turns the font's escapement, held in tenths of a degree, into quarter turns: 900 / 10 = 90 gives
// 1. Integer division also lets 905 count as 90. Other angles, negative ones among them, and a
// missing font give 0.
int32_t TSCHCommonImporter::FontOrientation(const TDboFont* font) {
    if (!font) return 0;
    switch (font->LogFont.lfEscapement / 10) {
        case 90: return 1;
        case 180: return 2;
        case 270: return 3;
        default: return 0;
    }
}

ComPtr<ISch_BasicContainer> TSCHCommonImporter::ImportCommentText(TDboCommentText& r) {
    // A label is used for one line and a frame for several. Only the pair CR LF counts as a line
    // break, so a text with a lone LF stays a label.
    if (r.Txt.find("\r\n") != AnsiString::npos) return ImportTextFrame(r);
    return ImportLabel(r);
}

ComPtr<ISch_BasicContainer> TSCHCommonImporter::ImportLabel(TDboCommentText& r) {
    ComPtr<ISch_Label> label = MakeObject(eSchLabel).as<ISch_Label>();
    if (!label) return nullptr;
    TDboFont* font = HeaderFont(r.FontID);
    if (font) OleCheck(label->SetState_FontId(HostFontIdFromLogFont(font->LogFont)));
    OleCheck(label->SetState_Text(W(r.Txt)));
    SetColors(label.get(), r, false);
    OleCheck(label->SetState_Location({ConvertX(r.BoundBoxLeft), ConvertY(r.BoundBoxTop)}));
    // In a library the turn of the text comes from the font's escapement, on a sheet from the
    // rotation in the record.
    if (TargetIsLibrary())
        PlaceLabelAt(label.get(), FontOrientation(font), ScaleLength(r.BoundBoxLeft), ScaleLength(r.BoundBoxTop));
    else
        PlaceLabelForOrientation(label.get(), r.GetRotation());
    return label;
}

ComPtr<ISch_BasicContainer> TSCHCommonImporter::ImportTextFrame(TDboCommentText& r) {
    ComPtr<ISch_TextFrame> frame = MakeObject(eSchTextFrame).as<ISch_TextFrame>();
    if (!frame) return nullptr;
    OleCheck(frame->SetState_Location({ConvertX(r.BoundBoxLeft), ConvertY(r.BoundBoxTop)}));
    OleCheck(frame->SetState_Corner({ConvertX(r.BoundBoxRight), ConvertY(r.BoundBoxBott)}));
    if (TDboFont* font = HeaderFont(r.FontID))
        OleCheck(frame->SetState_FontId(HostFontIdFromLogFont(font->LogFont)));
    OleCheck(frame->SetState_Text(W(r.Txt)));
    // SetColors does not fit here, as it writes Color and the record's colour belongs to the text.
    // The host's own text colour is read first because it feeds DboColorToHost.
    int32_t own = 0;
    OleCheck(frame->GetState_TextColor(own));
    OleCheck(frame->SetState_TextColor(r.GetInstanceData() ? DboColorToHost(own, r.GetColor()) : cDboLibraryGraphicColor));
    OleCheck(frame->SetState_IsSolid(false));
    return frame;
}

// Tries "Image", "Image_1", "Image_2" and so on until Find fails, then records the name. Names
// stay taken after their file is gone, so each image of this importer has its own path. Adding
// without the search would raise an error, as the list refuses duplicates.
AnsiString TSCHCommonImporter::MakeUniqueImageName(const AnsiString& base) {
    AnsiString name = base;
    int index = 0;
    for (int n = 1; FUsedImageNames->Find(name, index); ++n) name = base + "_" + std::to_string(n);
    FUsedImageNames->Add(name);
    return name;
}

ComPtr<ISch_BasicContainer> TSCHCommonImporter::ImportBitmap(TDboBitmap& r) {
    ComPtr<ISch_Image> image = MakeObject(eSchImage).as<ISch_Image>();
    if (!image) return nullptr;
    // Location takes the left edge with the bottom and Corner the right edge with the top, the
    // opposite pairing to the text frame.
    OleCheck(image->SetState_Location({ConvertX(r.BoundBoxLeft), ConvertY(r.BoundBoxBott)}));
    OleCheck(image->SetState_Corner({ConvertX(r.BoundBoxRight), ConvertY(r.BoundBoxTop)}));
    OleCheck(image->SetState_LineWidth(0));
    OleCheck(image->SetState_IsSolid(false));
    OleCheck(image->SetState_Transparent(false));
    OleCheck(image->SetState_KeepAspect(false));
    // The bitmap travels to the host as a file that the host embeds. It is
    // written in a private folder: the document's own folder may hold a
    // user's file of the same name.
    if (FImageFolder.empty()) {
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer, and it
        // creates the folder for this user alone. FImageFolder is set only after success; the
        // destructor thus deletes no folder that was not made here. Later bitmaps reuse it.
        std::string pattern = (std::filesystem::temp_directory_path() / "pergola-images-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw Exception("Cannot make a folder for the images of the import");
        FImageFolder = IncludeTrailingPathDelimiter(pattern);
    }
    const AnsiString fileName = FImageFolder + MakeUniqueImageName("Image") + ".bmp";
    // Failures to write throw instead of returning null, which ends the import of the graphics
    // rather than leaving out a picture silently. A half-written file goes with the folder in the
    // destructor.
    if (!r.SaveBmpFile(fileName)) throw Exception("Cannot write the image file " + fileName);
    // Deletes the file on leaving the method, also when a host call below throws. It holds a
    // reference to fileName, which is declared earlier and so outlives it.
    struct Remove {
        const AnsiString& path;
        ~Remove() {
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
        }
    } remove{fileName};
    // The name has to be set before embedding is switched on, and both must happen before the
    // guard deletes the file at the end of the method.
    OleCheck(image->SetState_FileName(W(fileName)));
    OleCheck(image->SetState_EmbedImage(true));
    return image;
}

// Draws the graphics inside the symbol straight into the library's current component by calling
// ImportGraphics again. The result is therefore null even on success, and the caller has nothing
// to add. Outside a library, or with no current component, the symbol is skipped.
ComPtr<ISch_BasicContainer> TSCHCommonImporter::ImportIEEE(TDboLibIEEE& r) {
    ComPtr<ISch_Lib> library = FTargetDocument.as<ISch_Lib>();
    if (!library || !TargetIsLibrary()) return nullptr;
    ComPtr<ISch_Component> component =
        ComFetch<ISch_Component>([&](ISch_Component*& c) { return library->GetState_Current_SchComponent(c); });
    if (!component) return nullptr;
    // The symbol's place is a signed 16-bit value like every other
    // coordinate here.
    const int32_t oldX = XOffset, oldY = YOffset;
    // The offsets are replaced, not added to, for the nested graphics. With LocationX 20, a point
    // at x 5 is scaled from DboToHostX(5) + 20. YOffset is added after the change to host axes,
    // hence the minus sign.
    XOffset = r.LocationX;
    YOffset = -int32_t{r.LocationY};
    try {
        ImportGraphics(r.Graphics, component.get());
    } catch (...) {
        // The old offsets must come back on an exception too; otherwise whatever this importer
        // converts next would be shifted by the symbol's place.
        XOffset = oldX, YOffset = oldY;
        throw;
    }
    XOffset = oldX, YOffset = oldY;
    return nullptr;
}

void TSCHCommonImporter::ImportGraphics(TDboGraphicInstanceList& graphics, ISch_BasicContainer* container) {
    if (!container) return;
    ComPtr<ISch_Component> component;
    // Stays null for a sheet or other container; part ownership and the shape conversion below
    // apply only inside a component.
    if (ObjectKind(container) == eSchComponent) component = ComPtr<ISch_BasicContainer>(container).as<ISch_Component>();
    for (int i = 0; i < graphics.GetCount(); ++i) {
        TDboGraphicInstance* g = graphics.GetGraphic(i);
        if (!g) continue;
        ComPtr<ISch_BasicContainer> made;
        TSchObjectList polylines;
        bool isPolyline = false;
        // Apart from 48, each kind has two IDs that lie 15 apart, such as 40 and 55 for a box. The
        // static_casts are unchecked, so an ID must stay paired with the record class that carries
        // it. Unknown IDs are passed over.
        switch (g->ID) {
            case 40: case 55: made = ImportBox(static_cast<TDboBox&>(*g)).as<ISch_Rectangle>(); break;
            case 41: case 56: made = ImportLine(static_cast<TDboLine&>(*g)).as<ISch_Line>(); break;
            case 42: case 57: made = ImportArc(static_cast<TDboArc&>(*g)).as<ISch_EllipticalArc>(); break;
            case 43: case 58: made = ImportEllipse(static_cast<TDboEllipse&>(*g)).as<ISch_Ellipse>(); break;
            case 44: case 59: made = ImportFilledGraphic(static_cast<TDboFilledGraphic&>(*g)).as<ISch_Polygon>(); break;
            case 45: case 60:
                isPolyline = ImportPolyline(static_cast<TDboPolyLine&>(*g), polylines);
                break;
            case 46: case 61:
                made = ImportCommentText(static_cast<TDboCommentText&>(*g)).as<ISch_GraphicalObject>();
                break;
            case 47: case 62: made = ImportBitmap(static_cast<TDboBitmap&>(*g)).as<ISch_Image>(); break;
            // Nothing is collected here, since ImportIEEE has already added its graphics to the
            // current component.
            case 48: ImportIEEE(static_cast<TDboLibIEEE&>(*g)); break;
            default: break;
        }
        std::vector<ComPtr<ISch_GraphicalObject>> objects;
        if (isPolyline) {
            for (const ComPtr<ISch_BasicContainer>& p : polylines)
                if (p.as<ISch_Polyline>()) objects.push_back(p.as<ISch_GraphicalObject>());
        } else if (made) {
            objects.push_back(made.as<ISch_GraphicalObject>());
        }
        for (ComPtr<ISch_GraphicalObject>& o : objects) {
            if (!o) continue;
            if (component) {
                // Objects belong to the part and display mode that are current in the component at
                // this moment, so the caller has to select both before importing the graphics.
                // They are set before the object is added.
                int32_t part = 0, mode = 0;
                OleCheck(component->GetState_CurrentPartID(part));
                OleCheck(component->GetState_DisplayMode(mode));
                OleCheck(o->SetState_OwnerPartId(part));
                OleCheck(o->SetState_OwnerPartDisplayMode(mode));
                // This replaces the fill and the colours that ImportBox took from the record, so
                // it has to run after the conversion. Only rectangles are affected.
                if (!isPolyline && ObjectKind(o.get()) == eSchRectangle && FOptions.ConvertOrcadShapes()) {
                    ComPtr<ISch_Rectangle> box = o.as<ISch_Rectangle>();
                    OleCheck(box->SetState_IsSolid(true));
                    OleCheck(box->SetState_Transparent(true));
                    OleCheck(box->SetState_Color(0x000080));
                    OleCheck(box->SetState_AreaColor(0xB0FFFF));
                }
            }
            OleCheck(container->AddSchObject(o.get()));
        }
    }
}

// ---------------------------------------------------------------------------
// Parameters

void TSCHCommonImporter::ImportProperties(TDboBaseObject& record, ISch_BasicContainer* destination) {
    // Placing comes before assigning because AssignParameter may copy position, font and
    // visibility into an object the destination already has; placed later, those copies would miss
    // them.
    TSchParameterList parameters;
    MakeParameters(record, parameters);
    PlaceParameters(record, destination, parameters);
    ComPtr<ISch_ServerInterface> server = GetSchServer();
    for (ComPtr<ISch_Parameter>& p : parameters) {
        // True means the parameter itself now sits in a container and must live on. False means
        // that its contents were copied or dropped, so the detached object is destroyed here.
        if (AssignParameter(p.get(), destination)) continue;
        if (server) OleCheck(server->DestroySchObject(p.get()));
    }
}

void TSCHCommonImporter::MakeParameters(TDboBaseObject& record, TSchParameterList& parameters) {
    // Parameters start hidden, with their name off; PlaceParameters later reveals the ones the
    // record displays. With the option off, Autoposition is not written and keeps the host's
    // default.
    const bool autoposition = FOptions.AutopositionParameters();
    for (int i = 0; i < record.Props.GetCount(); ++i) {
        TDboPropNameVal* property = record.Props.Get(i);
        ComPtr<ISch_Parameter> p = MakeObject(eSchParameter).as<ISch_Parameter>();
        if (!p) return;
        OleCheck(p->SetState_Name(W(property->GetName())));
        OleCheck(p->SetState_Text(W(property->GetValue())));
        OleCheck(p->SetState_ShowName(false));
        OleCheck(p->SetState_IsHidden(true));
        if (autoposition) OleCheck(p->SetState_Autoposition(true));
        parameters.push_back(p);
    }
}

void TSCHCommonImporter::PlaceParameters(TDboBaseObject& record, ISch_BasicContainer* destination,
                                         TSchParameterList& parameters) {
    ComPtr<ISch_GraphicalObject> object = ComPtr<ISch_BasicContainer>(destination).as<ISch_GraphicalObject>();
    if (!object) return;
    TLocation at;
    TCoordRect r;
    OleCheck(object->GetState_Location(at));
    OleCheck(object->GetState_BoundingRectangle(r));
    // a and b become the point from which the record's text positions are measured. They are
    // 64-bit so that adding sizes cannot overflow; Clamp32 narrows the final sums.
    int64_t a = at.X, b = at.Y;
    const int64_t boxWidth = std::llabs(int64_t{r.Right} - r.Left);
    const int64_t boxHeight = std::llabs(int64_t{r.Top} - r.Bottom);
    int64_t w = boxWidth, h = boxHeight;
    int64_t stored = 0;
    // A size stored on the destination wins over its bounding box, which is the fallback if the
    // parameter is missing or not a number. It must already be on the destination, as this
    // record's parameters are not yet assigned.
    if (ComPtr<ISch_Parameter> p = FindComponentParameter(destination, cRightParameter)) {
        WideString text;
        OleCheck(p->GetState_Text(text));
        // A stored number equal to the box is already in host units; any other is scaled. With a
        // spacing of 100 and a box 400 wide, a stored 40 becomes 400, while a stored 400 is kept.
        if (TryParseInt(A(text), stored)) w = stored != boxWidth ? ScaleLength(stored) : stored;
    }
    if (ComPtr<ISch_Parameter> p = FindComponentParameter(destination, cBottomParameter)) {
        WideString text;
        OleCheck(p->GetState_Text(text));
        if (TryParseInt(A(text), stored)) h = stored != boxHeight ? ScaleLength(stored) : stored;
    }
    const int32_t kind = ObjectKind(destination);
    if (kind == eSchComponent) {
        ComPtr<ISch_Component> c = object.as<ISch_Component>();
        int32_t o = 0;
        bool m = false;
        OleCheck(c->GetState_Orientation(o));
        OleCheck(c->GetState_IsMirrored(m));
        // Moves a and b from the component's location to the corner the text positions start from.
        // Quarter turns 1 and 3 exchange width and height. With location (1000, 2000), w 400 and h
        // 300, turn 1 mirrored gives (700, 2400) and turn 2 unmirrored gives (600, 2300).
        // Orientations outside 0 to 3 bypass PlacementTurn and shift nothing.
        switch (o < 0 || o > 3 ? o : PlacementTurn(o, m)) {
            case 0: if (m) a -= w; break;
            case 1: b += w; if (m) a -= h; break;
            case 2: b += h; if (!m) a -= w; break;
            case 3: if (!m) a -= h; break;
            default: break;
        }
    }
    for (int i = 0; i < record.VisibleProps.GetCount(); ++i) {
        TDboVisibleProp* shown = record.VisibleProps.Get(i);
        // Format 0 leaves the parameter hidden, 1 shows the value alone, and other formats show
        // the name as well.
        if (shown->DisplayFormat == 0) continue;
        const AnsiString name = shown->GetName();
        for (ComPtr<ISch_Parameter>& p : parameters) {
            WideString n;
            OleCheck(p->GetState_Name(n));
            if (!SameText(A(n), name)) continue;
            OleCheck(p->SetState_IsHidden(false));
            OleCheck(p->SetState_ShowName(shown->DisplayFormat != 1));
            // ScaleLength is called directly, not through ConvertX and ConvertY, so XOffset and
            // YOffset play no part in text positions.
            const int32_t x = ScaleLength(DboToHostX(shown->LocationX));
            const int32_t y = ScaleLength(DboToHostY(shown->LocationY));
            // For a pin the position is used as it stands; for other objects it is relative to the
            // corner found above.
            if (kind == eSchPin) OleCheck(p->SetState_Location({x, y}));
            else OleCheck(p->SetState_Location({Clamp32(x + a), Clamp32(y + b)}));
            if (TDboFont* font = HeaderFont(shown->FontID))
                OleCheck(p->SetState_FontId(HostFontIdFromLogFont(font->LogFont)));
            // The text's own colour; the default index keeps the host's.
            int32_t own = 0;
            OleCheck(p->GetState_Color(own));
            OleCheck(p->SetState_Color(DboColorToHost(own, shown->GetColor())));
            PlaceParameterForOrientation(p.get(), shown->GetRotation());
        }
    }
}

ComPtr<ISch_Parameter> TSCHCommonImporter::FindComponentParameter(ISch_BasicContainer* object,
                                                                   const AnsiString& name) {
    return FindSchParameterByName(object, name);
}

void TSCHCommonImporter::CopyParameterAttributes(ISch_Parameter* from, ISch_Parameter* to) {
    // Copies everything CopyTextAttributes does plus the two flags that only parameters have. The
    // name is left out, so the target keeps its own. A null on either side makes it a no-op, which
    // covers a component without a designator or comment.
    if (!from || !to) return;
    CopyTextAttributes(from, to);
    bool flag = false;
    OleCheck(from->GetState_ShowName(flag));
    OleCheck(to->SetState_ShowName(flag));
    OleCheck(from->GetState_Autoposition(flag));
    OleCheck(to->SetState_Autoposition(flag));
}

void TSCHCommonImporter::CopyTextAttributes(ISch_Parameter* from, ISch_ComplexText* to) {
    if (!from || !to) return;
    WideString text;
    OleCheck(from->GetState_Text(text));
    OleCheck(to->SetState_Text(text));
    bool hidden = false;
    OleCheck(from->GetState_IsHidden(hidden));
    OleCheck(to->SetState_IsHidden(hidden));
    TLocation at;
    OleCheck(from->GetState_Location(at));
    OleCheck(to->SetState_Location(at));
    int32_t v = 0;
    OleCheck(from->GetState_Color(v));
    OleCheck(to->SetState_Color(v));
    OleCheck(from->GetState_FontId(v));
    OleCheck(to->SetState_FontId(v));
    OleCheck(from->GetState_Orientation(v));
    OleCheck(to->SetState_Orientation(v));
}

// Returns true only if the parameter object itself was added to a container. In the other cases
// its contents went into an existing object or were dropped, and the caller still has to dispose
// of it.
bool TSCHCommonImporter::AssignParameter(ISch_Parameter* parameter, ISch_BasicContainer* destination) {
    if (!parameter || !destination) return false;
    WideString n;
    OleCheck(parameter->GetState_Name(n));
    const AnsiString name = A(n);
    // Keeps one parameter per name in a container: the first is added, a later one overwrites the
    // attributes of the one found.
    auto addOrUpdate = [&](ISch_BasicContainer* container) {
        if (!container) return false;
        ComPtr<ISch_Parameter> existing = FindComponentParameter(container, name);
        if (!existing) {
            OleCheck(container->AddSchObject(parameter));
            return true;
        }
        CopyParameterAttributes(parameter, existing.get());
        return false;
    };
    switch (ObjectKind(destination)) {
        case eSchComponent: {
            ComPtr<ISch_Component> c = ComPtr<ISch_BasicContainer>(destination).as<ISch_Component>();
            // "Part Reference" and "Value" have fixed counterparts in a component, the designator
            // and the comment, so their text and look are copied there instead of adding a second
            // parameter.
            if (SameText(name, "Part Reference")) {
                ComPtr<ISch_Designator> d =
                    ComFetch<ISch_Designator>([&](ISch_Designator*& x) { return c->GetState_SchDesignator(x); });
                CopyParameterAttributes(parameter, d.get());
                return false;
            }
            if (SameText(name, "Value")) {
                ComPtr<ISch_Parameter> comment =
                    ComFetch<ISch_Parameter>([&](ISch_Parameter*& x) { return c->GetState_SchComment(x); });
                CopyParameterAttributes(parameter, comment.get());
                return false;
            }
            if (SameText(name, "PCB Footprint")) return false;
            // The host's own value, which Capture's value (the comment) left beside.
            if (SameText(name, cDboHostValueProperty)) {
                // The rename happens before the search, and addOrUpdate cannot be used, because it
                // would look for the old name still held in the local variable and could add a
                // second "Value".
                OleCheck(parameter->SetState_Name(u"Value"));
                ComPtr<ISch_Parameter> existing = FindComponentParameter(destination, "Value");
                if (!existing) {
                    OleCheck(destination->AddSchObject(parameter));
                    return true;
                }
                CopyParameterAttributes(parameter, existing.get());
                return false;
            }
            // There is no return here: the text becomes the component's description and is also
            // kept as an ordinary parameter.
            if (SameText(name, "Description")) {
                WideString text;
                OleCheck(parameter->GetState_Text(text));
                OleCheck(c->SetState_ComponentDescription(text));
            }
            return addOrUpdate(destination);
        }
        case eSchPin:
        case eSchPort:
            return addOrUpdate(destination);
        case eSchSheetSymbol: {
            ComPtr<ISch_SheetSymbol> s = ComPtr<ISch_BasicContainer>(destination).as<ISch_SheetSymbol>();
            // The sheet symbol shows its reference as the sheet name and its value as the sheet
            // file name. Both are text objects rather than parameters, hence CopyTextAttributes.
            if (SameText(name, "Reference")) {
                ComPtr<ISch_SheetName> t =
                    ComFetch<ISch_SheetName>([&](ISch_SheetName*& x) { return s->GetState_SheetName(x); });
                CopyTextAttributes(parameter, t.get());
                return false;
            }
            if (SameText(name, "Value")) {
                ComPtr<ISch_SheetFileName> t =
                    ComFetch<ISch_SheetFileName>([&](ISch_SheetFileName*& x) { return s->GetState_SheetFileName(x); });
                CopyTextAttributes(parameter, t.get());
                return false;
            }
            return addOrUpdate(destination);
        }
        default:
            // For other kinds of destination the parameter goes to the target document. Records
            // that share a property name then share one document parameter, and the last one
            // imported sets its value.
            return addOrUpdate(FTargetDocument.get());
    }
}
