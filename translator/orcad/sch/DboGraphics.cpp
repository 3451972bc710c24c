/*
 * Lists the stored fields of graphic records in stream order, so one function per class serves
 * reading, writing and dumping, depending on the TDboFields passed in. TDboGraphicInstance::Fields
 * fixes the frame of a record: type byte, instance header for page kinds, the fields from
 * OwnFields, then the version extra. When a list is loaded, CreateItem peeks at the type byte to
 * pick the class and leaves it for the new record to read as its ID. Page records take a number
 * from one shared counter when constructed, so ResetGraphicIDs has to run before the records of a
 * document are made.
 */
#include "DboGraphics.h"

#include <fstream>

namespace {

// Every instance header made in the process takes the next number.
int32_t gNextGraphicID = 1;

// Little-endian, and 0 when the four bytes do not all lie inside the block, so a truncated bitmap
// header reads as zeros. The casts come before the shifts because a byte shifted by 24 as a signed
// int could reach the sign bit.
uint32_t GetU32(const std::vector<uint8_t>& b, size_t at) {
    if (at + 4 > b.size()) return 0;
    return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
           (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

uint16_t GetU16(const std::vector<uint8_t>& b, size_t at) {
    if (at + 2 > b.size()) return 0;
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

void PutU32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

}  // namespace

void TDboVertex::Fields(TDboFields& f) {
    f.Int16("Y", Y);
    f.Int16("X", X);
}

// Vertices are stored in 16 bits, so x and y must lie within -32768 to 32767; 40000 would become
// -25536.
TDboVertex* TDboVertices::AddVertex(int x, int y) {
    TDboVertex* v = AddNew();
    v->X = static_cast<int16_t>(x);
    v->Y = static_cast<int16_t>(y);
    return v;
}

// A null item fails the cast just like one of another class, so the result is never null.
TDboVertex* TDboVertices::GetVertex(int index) const {
    auto* v = dynamic_cast<TDboVertex*>(GetItem(index));
    if (!v) throw EInvalidOperation("Invalid class typecast");
    return v;
}

// ---------------------------------------------------------------------------

void ResetGraphicIDs() { gNextGraphicID = 1; }

TDboGraphicInstanceData::TDboGraphicInstanceData(TDboBaseDesign* design, TDboGraphicInstance* owner,
                                                 uint8_t pageCode, uint8_t libCode)
    : TDboStorableObject(design), FOwnerObject(owner) {
    // The other nine bytes keep the zeros of the member initialiser. Reading a record replaces all
    // 13.
    Header[6] = 8;
    Header[7] = 4;
    Header[8] = 171;
    Header[9] = 1;
    GR_ID = gNextGraphicID++;
    ObjectType = pageCode;
    ObjectType2 = libCode;
}

// The fields add up to the 52 bytes of the header: 13 + 4, six coordinates of 2, RotColMirr 2, two
// bytes, four numbers of 4 and three bytes.
void TDboGraphicInstanceData::Fields(TDboFields& f) {
    f.Bytes("Header", Header, sizeof Header);
    f.Int32("GR_ID", GR_ID);
    f.Int16("BoundingBoxLeft", BoundingBoxLeft);
    f.Int16("BoundingBoxTop", BoundingBoxTop);
    f.Int16("BoundingBoxRight", BoundingBoxRight);
    f.Int16("BoundingBoxBottom", BoundingBoxBottom);
    f.Int16("LocationX", LocationX);
    f.Int16("LocationY", LocationY);
    f.UInt16("FOwnerObject.RotColMirr", FOwnerObject->RotColMirr);
    f.Byte("ObjectType", ObjectType);
    f.Byte("Unknown", Unknown);
    f.Int32("Name", Name);
    f.Int32("Owner", Owner);
    f.Int32("DefiningGraphicObject", DefiningGraphicObject);
    f.Int32("HatchStyle", HatchStyle);
    f.Byte("UsrData1", UsrData1);
    f.Byte("UsrData2", UsrData2);
    f.Byte("ObjectType2", ObjectType2);
}

TDboGraphicInstance::TDboGraphicInstance(TDboBaseDesign* design, uint8_t code, bool withHeader)
    : TDboObject(design) {
    ID = code;
    // Graphics do not take the default colour of other objects.
    RotColMirr = 0;
    // A page code lies 15 above its library code, so a page box passes 55 and 40. Whether this
    // header exists later decides if Fields stores one.
    if (withHeader) FInstanceData = std::make_unique<TDboGraphicInstanceData>(design, this, code, code - 15);
}

void TDboGraphicInstance::VersionExtra(TDboFields& f) {
    // The version must be known before a page record is read or written: a wrong one shifts
    // everything after it by eight bytes.
    if (GetOrcadVersion() == 2) f.Bytes("UnknownV9", UnknownV9, sizeof UnknownV9);
}

void TDboGraphicInstance::Fields(TDboFields& f) {
    f.Byte("ID", ID);
    if (FInstanceData) f.Record("instance_data", *FInstanceData);
    OwnFields(f);
    VersionExtra(f);
}

void TDboBox::OwnFields(TDboFields& f) {
    f.Int32("UpperLeftX", UpperLeftX);
    f.Int32("UpperLeftY", UpperLeftY);
    f.Int32("LowerRightX", LowerRightX);
    f.Int32("LowerRightY", LowerRightY);
    f.Int32("LineStyle", LineStyle);
    f.Int32("LineWidth", LineWidth);
    f.Int32("FillStyle", FillStyle);
    f.Int32("BoxHatchStyle", BoxHatchStyle);
}

void TDboLine::OwnFields(TDboFields& f) {
    f.Int32("LStartX", LStartX);
    f.Int32("LStartY", LStartY);
    f.Int32("LEndX", LEndX);
    f.Int32("LEndY", LEndY);
    f.Int32("LineStyle", LineStyle);
    f.Int32("LineWidth", LineWidth);
}

void TDboArc::OwnFields(TDboFields& f) {
    f.Int32("BoundBoxLeft", BoundBoxLeft);
    f.Int32("BoundBoxTop", BoundBoxTop);
    f.Int32("BoundBoxRight", BoundBoxRight);
    f.Int32("BoundBoxBott", BoundBoxBott);
    f.Int32("AStartX", AStartX);
    f.Int32("AStartY", AStartY);
    f.Int32("AEndX", AEndX);
    f.Int32("AEndY", AEndY);
    f.Int32("LineStyle", LineStyle);
    f.Int32("LineWidth", LineWidth);
}

void TDboEllipse::OwnFields(TDboFields& f) {
    f.Int32("BoundBoxLeft", BoundBoxLeft);
    f.Int32("BoundBoxTop", BoundBoxTop);
    f.Int32("BoundBoxRight", BoundBoxRight);
    f.Int32("BoundBoxBott", BoundBoxBott);
    f.Int32("LineStyle", LineStyle);
    f.Int32("LineWidth", LineWidth);
    f.Int32("FillStyle", FillStyle);
    f.Int32("EllipseHatchStyle", EllipseHatchStyle);
}

void TDboFilledGraphic::OwnFields(TDboFields& f) {
    f.Int32("LineStyle", LineStyle);
    f.Int32("LineWidth", LineWidth);
    f.Int32("FillStyle", FillStyle);
    f.Int32("HatchStyle", HatchStyle);
    f.Record("vertices", Vertices);
}

void TDboPolyLine::OwnFields(TDboFields& f) {
    f.Int32("LineStyle", LineStyle);
    f.Int32("LineWidth", LineWidth);
    StyleExtra(f);
    f.Record("vertices", Vertices);
}

void TDboCommentText::OwnFields(TDboFields& f) {
    f.Int32("BoundBoxLeft", BoundBoxLeft);
    f.Int32("BoundBoxTop", BoundBoxTop);
    f.Int32("BoundBoxRight", BoundBoxRight);
    f.Int32("BoundBoxBott", BoundBoxBott);
    f.Int32("TxtLocationX", TxtLocationX);
    f.Int32("TxtLocationY", TxtLocationY);
    f.Int32("FontID", FontID);
    // Runs after the field has passed, so a dump leaves the object unchanged, while a read drops
    // the upper half: 0x00050003 becomes 3.
    if (!f.Dumping()) FontID &= 0xFFFF;
    f.String("Txt", Txt);
}

void TDboBitmap::OwnFields(TDboFields& f) {
    f.Int32("BoundBoxLeft", BoundBoxLeft);
    f.Int32("BoundBoxTop", BoundBoxTop);
    f.Int32("BoundBoxRight", BoundBoxRight);
    f.Int32("BoundBoxBott", BoundBoxBott);
    f.Int32("OffsetX", OffsetX);
    f.Int32("OffsetY", OffsetY);
    f.Int32("Width", Width);
    f.Int32("Height", Height);
    // The block itself is the authority on its length; refreshing the count here keeps the two in
    // step even if Bmp was changed directly.
    if (f.Writing()) BmpLen = static_cast<int32_t>(Bmp.size());
    f.Int32("BmpLen", BmpLen);
    if (f.Reading()) {
        // The length comes from the file: never allocate more than the
        // stream still holds.
        f.Stream()->CheckAvailable(BmpLen);
        // A negative length has already thrown, so the cast cannot turn -1 into a huge size. The
        // block must have its full size before Bytes fills it.
        Bmp.assign(static_cast<size_t>(BmpLen), 0);
    }
    if (!Bmp.empty()) f.Bytes("Bmp", Bmp.data(), static_cast<uint32_t>(Bmp.size()));
}

// Clearing leaves Width, Height and the offsets as they were. The argument must not be this
// object's own Bmp, which is emptied before the copy.
void TDboBitmap::SetBitmap(const std::vector<uint8_t>& dib) {
    Bmp.clear();
    BmpLen = 0;
    if (dib.empty()) return;
    Bmp = dib;
    BmpLen = static_cast<int32_t>(Bmp.size());
    OffsetX = 0;
    OffsetY = 0;
    uint32_t headerSize = GetU32(Bmp, 0);
    // The 12-byte core header holds 16-bit sizes at 4 and 6; the later headers hold 32-bit ones at
    // 4 and 8.
    if (headerSize == 12) {
        Width = GetU16(Bmp, 4);
        Height = GetU16(Bmp, 6);
    } else {
        Width = static_cast<int32_t>(GetU32(Bmp, 4));
        int32_t h = static_cast<int32_t>(GetU32(Bmp, 8));
        // A negative height marks rows stored top-down. Only the field loses the sign; the bytes
        // in Bmp keep it.
        Height = h < 0 ? -h : h;
    }
}

// For a 40-byte header with 8 bits per pixel and no colour count, the result is 14 + 40 + 4 * 256
// = 1078.
uint32_t TDboBitmap::PixelDataOffset() const {
    const uint32_t fileHeader = 14;
    uint32_t headerSize = GetU32(Bmp, 0);
    uint64_t offset = fileHeader + static_cast<uint64_t>(headerSize);
    if (headerSize == 12) {
        // The old core header: three bytes per colour.
        uint16_t bits = GetU16(Bmp, 10);
        if (bits <= 8) offset += 3ull * (1u << bits);
    } else if (headerSize >= 40) {
        uint16_t bits = GetU16(Bmp, 14);
        uint32_t compression = GetU32(Bmp, 16);
        uint32_t used = GetU32(Bmp, 32);
        // A count of 0 means the full table up to 8 bits per pixel and no table above that.
        uint64_t colours = used ? used : (bits <= 8 ? (1u << bits) : 0);
        offset += 4 * colours;
        // The masks follow a plain information header; later headers hold them.
        if (headerSize == 40 && compression == 3) offset += 12;
        // Four masks of four bytes here, against three for compression 3.
        if (headerSize == 40 && compression == 6) offset += 16;
    }
    // A damaged header can claim more colours than the block holds, so the result is capped at the
    // end of the file. An empty block gives 14.
    uint64_t end = fileHeader + Bmp.size();
    return static_cast<uint32_t>(offset > end ? end : offset);
}

bool TDboBitmap::SaveBmpFile(const AnsiString& fileName) const {
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    uint8_t header[14] = {'B', 'M'};
    // Bmp starts at the information header, so the 14 bytes of the file header are added. The
    // reserved bytes 6 to 9 stay zero.
    PutU32(header + 2, static_cast<uint32_t>(14 + Bmp.size()));
    PutU32(header + 10, PixelDataOffset());
    out.write(reinterpret_cast<const char*>(header), sizeof header);
    out.write(reinterpret_cast<const char*>(Bmp.data()), static_cast<std::streamsize>(Bmp.size()));
    // Closing flushes the buffer, so a late write failure shows in the stream state only after
    // this.
    out.close();
    return static_cast<bool>(out);
}

void TDboLibIEEE::OwnFields(TDboFields& f) {
    f.Byte("Unknown1", Unknown1);
    f.Int16("Unknown2", Unknown2);
    f.Int16("LocationX", LocationX);
    f.Int16("LocationY", LocationY);
    f.Record("graphics", Graphics);
    f.String("IEEESym", IEEESym);
}

// ---------------------------------------------------------------------------

TDboGraphicInstance* CreateDboGraphicByType(TDboBaseDesign* design, int code) {
    // The caller owns the new record. Codes 49 to 54 belong to no class and give null.
    switch (code) {
    case 40: return new TDboLibBox(design);
    case 41: return new TDboLibLine(design);
    case 42: return new TDboLibArc(design);
    case 43: return new TDboLibEllipse(design);
    case 44: return new TDboLibFilledGraphic(design);
    case 45: return new TDboLibPolyLine(design);
    case 46: return new TDboLibCommentText(design);
    case 47: return new TDboLibBitmap(design);
    case 48: return new TDboLibIEEE(design);
    case 55: return new TDboBox(design);
    case 56: return new TDboLine(design);
    case 57: return new TDboArc(design);
    case 58: return new TDboEllipse(design);
    case 59: return new TDboFilledGraphic(design);
    case 60: return new TDboPolyLine(design);
    case 61: return new TDboCommentText(design);
    case 62: return new TDboBitmap(design);
    default: return nullptr;
    }
}

TDboStorableObject* TDboGraphicInstanceList::CreateItem(TDboIStream& stream) {
    // The peek yields 0 at the end of the stream, which also gives null.
    return CreateDboGraphicByType(FDesign, stream.PeekByte());
}

TDboGraphicInstance* TDboGraphicInstanceList::GetGraphic(int index) const {
    auto* g = dynamic_cast<TDboGraphicInstance*>(GetItem(index));
    if (!g) throw EInvalidOperation("Invalid class typecast");
    return g;
}

TDboStorableObject* TDboLibIEEEGraphicInstanceList::CreateItem(TDboIStream& stream) {
    int code = stream.PeekByte();
    // This test must come before the general one, which would make a TDboLibPolyLine for 45. That
    // class does not read the extra byte, and its vertices would start one byte early.
    if (code == 45) return new TDboLibIEEEPolyLine(FDesign);
    if (code >= 40 && code <= 46) return CreateDboGraphicByType(FDesign, code);
    return nullptr;
}
