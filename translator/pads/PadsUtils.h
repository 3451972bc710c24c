// Small services the PADS readers, translators and dialogs share: plane
// geometry on host coordinates, host layer names for the dialogs,
// coordinate edit boxes, case-insensitive word tests, the PCB editor view of
// a document, rectangle tests, the layer-mode names and a character-set
// tokenizer.
#pragma once

#include <array>
#include <cstdint>

#include "ComBase.h"
#include "RT_PCB.h"
#include "WinStrings.h"

class TControl;
struct IServerDocumentView;

// ---------------------------------------------------------------------------
// Geometry

extern const double Sqrt2;
extern const double Pi;

struct TPadsPoint {
    int32_t X = 0;
    int32_t Y = 0;
};

double Min(double a, double b);
double Max(double a, double b);
// Degrees in [0, 360) of the direction from c to p.
double AngleOfPoints(TPadsPoint p, TPadsPoint c);
double RadToDeg(double x);
int32_t RoundHalfAway(double x);
int32_t DistanceOfPoints(TPadsPoint p, TPadsPoint q);
TPadsPoint MidPoint(TPadsPoint p, TPadsPoint q);
double DistanceD(TPadsPoint p, TPadsPoint q);

// ---------------------------------------------------------------------------
// PADS services

// Index 0 "30L", 1 "250L".
extern const char* const PadsLayerModeNames[2];

// "Any Layer" for NoLayer, else the layer's display name.
AnsiString LayerToName(TV7_Layer layer);
// As LayerToName, but "Not Imported" in place of "Any Layer".
AnsiString LayerToDialogName(TV7_Layer layer);
// NoLayer for "any layer" in any case, else the host's name lookup.
TV7_Layer LayerFromName(const AnsiString& name);

// The coordinate in an edit box's text (blanks removed, an optional "mm" or
// "mil" suffix; a number without one is in mils when imperial is set, else
// in millimetres), clamped to about +-99999 mil. Callers with a board pass
// its display unit; without one the unit is mils.
void ReadCoordinateEdit(const TControl& edit, bool imperial, int32_t& value);
void ReadCoordinateText(const AnsiString& text, bool imperial, int32_t& value);
// The coordinate as text in the unit (imperial: mils, else millimetres).
void WriteCoordinateEdit(TControl& edit, int32_t value, bool imperial);

// The upper-cased word occurs in the upper-cased text, or both are equal.
bool PadsContainsOrEquals(const AnsiString& word, const AnsiString& text);
bool SameTextUpper(const AnsiString& a, const AnsiString& b);

// The first "PCBEditor" view of a host document; nil when the object is no
// document or has none.
ComPtr<IServerDocumentView> FindPcbEditorViewOfDocument(IUnknown* document);

bool PointOutsideRect(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right, int32_t bottom);
// 1 left, 2 bottom, 3 right, 4 top, 255 none.
uint8_t NearestRectSide(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right, int32_t bottom);
void IgnoreText(const AnsiString& text);

// ---------------------------------------------------------------------------
// Tokenizer. Reads the caller's text in place: the text must stay alive and
// unchanged from FirstToken to the last NextToken.

class TStringTokenizer {
public:
    TStringTokenizer() = default;
    void ClearDelimiters() { Delimiters.fill(false); }
    void SetDelimiters(const AnsiString& chars);
    void FirstToken(const AnsiString& text, AnsiString& token);
    // An empty token once the text is used up.
    void NextToken(AnsiString& token);

    std::array<bool, 256> Delimiters{};
    const char* Cursor = nullptr;
    int32_t Position = -1;
    int32_t TextLength = 0;
};
