/*
 * Gathers the helpers the PADS translator shares: plane geometry on integer points, layer naming,
 * text comparison, the lookup of a document's PCB editor view, and a tokenizer. Geometry widens
 * coordinates to 64 bits or double before subtracting, so differences of far-apart points don't
 * overflow. The free functions keep no state. The tokenizer does: set the delimiters, call
 * FirstToken once, then NextToken until it gives an empty token.
 */
#include "PadsUtils.h"

#include <cmath>
#include <cstdlib>

#include "RT_ClientServerInterface.h"
#include "RT_PCBCoordinates.h"
#include "SysUtils.h"

const double Sqrt2 = 1.4142135623730951;
const double Pi = 3.141592653589793;

const char* const PadsLayerModeNames[2] = {"30L", "250L"};

double Min(double a, double b) { return b >= a ? a : b; }
double Max(double a, double b) { return b > a ? b : a; }

double RadToDeg(double x) { return x * 180 / Pi; }

// Angle of p as seen from the centre c, in degrees counter-clockwise with Y pointing up. The
// arctangent gives only the acute angle, and the signs of dx and dy pick the quadrant: for p (-1,
// 1) and c (0, 0) it is 45, and 180 - 45 gives 135. Coinciding points give 270.
double AngleOfPoints(TPadsPoint p, TPadsPoint c) {
    const double dx = double(p.X) - c.X;
    const double dy = double(p.Y) - c.Y;
    if (dx == 0) return dy > 0 ? 90 : 270;
    const double a = std::fabs(RadToDeg(std::atan(dy / dx)));
    if (dx < 0) return dy >= 0 ? 180 - a : 180 + a;
    return dy < 0 ? 360 - a : a;
}

// Halves move away from zero on both sides: 2.5 gives 3 and -2.5 gives -3.
int32_t RoundHalfAway(double x) {
    return static_cast<int32_t>(x >= 0 ? std::trunc(x + 0.5) : std::trunc(x - 0.5));
}

// Axis-parallel distances are returned exactly, without floating point. The rest are rounded:
// offsets 10 and 10 give 14.14, so 14.
int32_t DistanceOfPoints(TPadsPoint p, TPadsPoint q) {
    const int64_t dx = std::llabs(int64_t(q.X) - p.X);
    const int64_t dy = std::llabs(int64_t(q.Y) - p.Y);
    if (dx == 0) return static_cast<int32_t>(dy);
    if (dy == 0) return static_cast<int32_t>(dx);
    if (dx == dy) return RoundHalfAway(double(dx) * Sqrt2);
    return RoundHalfAway(std::sqrt(double(dx) * dx + double(dy) * dy));
}

TPadsPoint MidPoint(TPadsPoint p, TPadsPoint q) {
    // Integer division truncates towards zero, so the middle of -3 and 0 is -1, not -2.
    return TPadsPoint{static_cast<int32_t>((int64_t(p.X) + q.X) / 2), static_cast<int32_t>((int64_t(p.Y) + q.Y) / 2)};
}

double DistanceD(TPadsPoint p, TPadsPoint q) {
    const double dx = double(q.X) - p.X, dy = double(q.Y) - p.Y;
    return std::sqrt(dx * dx + dy * dy);
}

AnsiString LayerToName(TV7_Layer layer) {
    ShortString text;
    LayerToShortStringOrAny(layer, text);
    return text.str();
}

AnsiString LayerToDialogName(TV7_Layer layer) {
    const AnsiString name = LayerToName(layer);
    return SameText(name, "Any Layer") ? AnsiString("Not Imported") : name;
}

TV7_Layer LayerFromName(const AnsiString& name) {
    if (UpperCase(name) == "ANY LAYER") return NoLayer;
    return StringToLayer(name);
}

// Ignores case and looks for word inside text, not the reverse. An empty word matches only an
// empty text.
bool PadsContainsOrEquals(const AnsiString& word, const AnsiString& text) {
    const AnsiString w = UpperCase(word);
    const AnsiString t = UpperCase(text);
    if (!w.empty() && t.find(w) != AnsiString::npos) return true;
    return w == t;
}

bool SameTextUpper(const AnsiString& a, const AnsiString& b) { return UpperCase(a) == UpperCase(b); }

ComPtr<IServerDocumentView> FindPcbEditorViewOfDocument(IUnknown* document) {
    ComPtr<IServerDocument> serverDocument;
    if (!Supports<IServerDocument>(document, serverDocument)) return nullptr;
    int32_t count = 0;
    if (FAILED(serverDocument->GetCount(count))) return nullptr;
    for (int32_t i = 0; i < count; ++i) {
        ComPtr<IServerDocumentView> view;
        if (FAILED(serverDocument->GetView(i, *view.put())) || !view) continue;
        WideString name;
        if (SUCCEEDED(view->GetViewName(name)) && SameText(WideToAnsiString(name), "PCBEditor")) return view;
    }
    return nullptr;
}

bool PointOutsideRect(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return x < left || x > right || y < bottom || y > top;
}

// Returns 1 for left, 2 for bottom, 3 for right, 4 for top, or 255 when no side is clearly
// nearest. A point straight out from one side gets that side at once; points inside or beyond a
// corner go on to the distance comparison.
uint8_t NearestRectSide(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    uint8_t result = 255;
    if (bottom < y && y < top) {
        if (x < left)
            result = 1;
        else if (x > right)
            result = 3;
    } else if (left < x && x < right) {
        if (y < bottom)
            result = 2;
        else if (y > top)
            result = 4;
    }
    if (result != 255) return result;
    const int64_t d[4] = {std::llabs(int64_t(y) - top), std::llabs(int64_t(x) - left), std::llabs(int64_t(y) - bottom),
                          std::llabs(int64_t(x) - right)};
    const uint8_t sides[4] = {4, 1, 2, 3};
    for (int i = 0; i < 4; ++i) {
        bool smallest = true;
        for (int j = 0; j < 4 && smallest; ++j)
            if (j != i && d[j] <= d[i]) smallest = false;
        if (smallest) return sides[i];
    }
    return 255;
}

void IgnoreText(const AnsiString&) {}

void TStringTokenizer::SetDelimiters(const AnsiString& chars) {
    ClearDelimiters();
    // The unsigned type keeps characters above 127 from becoming negative indexes.
    for (unsigned char c : chars) Delimiters[c] = true;
}

// Stores a pointer into text without copying it, so the string must stay alive and unchanged until
// the last NextToken call.
void TStringTokenizer::FirstToken(const AnsiString& text, AnsiString& token) {
    token.clear();
    TextLength = static_cast<int32_t>(text.size());
    if (TextLength == 0) {
        Cursor = nullptr;
        Position = -1;
        return;
    }
    Cursor = text.data();
    Position = 1;
    NextToken(token);
}

void TStringTokenizer::NextToken(AnsiString& token) {
    token.clear();
    if (!Cursor) return;
    while (Position <= TextLength) {
        const unsigned char c = static_cast<unsigned char>(*Cursor);
        if (Delimiters[c]) {
            // The cursor stays on the closing delimiter, and the next call skips it along with any
            // that follow. With a comma as delimiter, "A,,B" gives A, then B, then an empty token.
            if (!token.empty()) return;
        } else {
            token += static_cast<char>(c);
        }
        ++Cursor;
        ++Position;
    }
}
