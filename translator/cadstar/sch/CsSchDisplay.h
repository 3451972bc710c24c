// The DISPLAY section of schematic design archives: a palette of named
// colours and the colours given to each kind of schematic item, by default
// and per line code, text code or attribute.
#pragma once

#include "CsObject.h"

// One palette entry. It stays black (0, 0, 0) until an RGB child is read.
class TCsColor : public TCsObject {
public:
    AnsiString Id;
    // ColorRef shifts these without masking, so each has to lie in 0 to 255 or it spills into its
    // neighbour's bits. Red 255, Green 128, Blue 0 gives 255 + 32768 = 33023.
    int32_t Red = 0, Green = 0, Blue = 0;
    bool ParseTokens(TStringTokenizer& tokens) override;
    int HandleChild(const AnsiString& keyword, TNode& child) override;
    // The value every host colour setter takes: red in the low byte.
    int32_t ColorRef() const { return Red | (Green << 8) | (Blue << 16); }
};

class TCsColorMgr : public TCsObject {
public:
    // Keyed by the colour's own id, which is why an entry is parsed before it is added.
    TStringSet<TCsColor> Colors;
    int HandleChild(const AnsiString& keyword, TNode& child) override;
    // The set keeps ownership of the colour, so callers must not delete the result. It is nil when
    // no colour has this id.
    TCsColor* FindColor(const AnsiString& id) const { return Colors.Find(id); }
};

// Colour ids for one kind of item: a default, plus exceptions for single codes. It knows nothing
// of the palette and deals in ids only.
class TCsColorSettings : public TCsObject {
public:
    // Answers for every code without a pair of its own; empty until a default has been read.
    AnsiString DefaultColorId;
    TStringSet<TNamePair> CodeColors;  // code id -> colour id
    int HandleChild(const AnsiString& keyword, TNode& child) override;
    AnsiString ColorIdForCode(const AnsiString& code) const;

protected:
    // Protected so that a derived class can store pairs under a keyword of its own.
    int AddCodeColor(TNode& child);
};

// Differs from its base only in the keyword of the pairs, so it can be passed wherever
// TCsColorSettings is expected, as AttributeColor does.
class TCsAttributeColors : public TCsColorSettings {
public:
    int HandleChild(const AnsiString& keyword, TNode& child) override;
};

class TCsSignalRefColors : public TCsObject {
public:
    // Only the defaults of these three are filled by HandleChild.
    TCsColorSettings ShapeColors, TextColors, PinColors;
    int HandleChild(const AnsiString& keyword, TNode& child) override;
};

class TCsDocSymbolColors : public TCsObject {
public:
    TCsColorSettings TextColors, OutlineColors;
    int HandleChild(const AnsiString& keyword, TNode& child) override;
};

class TCsBlockColors : public TCsObject {
public:
    TCsColorSettings OutlineColors;
    // Plain ids because names and pins have one colour for all blocks, while outlines may vary by
    // line code.
    AnsiString NameColorId, PinColorId;
    int HandleChild(const AnsiString& keyword, TNode& child) override;
};

class TCsSymbolColors : public TCsObject {
public:
    TCsColorSettings OutlineColors, PinColors, TextColors;
    AnsiString NameColorId;
    int HandleChild(const AnsiString& keyword, TNode& child) override;
};

class TCsBusColors : public TCsObject {
public:
    AnsiString ShapeColorId, SignalColorId, NameColorId;
    int HandleChild(const AnsiString& keyword, TNode& child) override;
};

class TCsItemColors : public TCsObject {
public:
    TCsColorSettings FigureColors, ConnColors, TextColors;
    // Two separate objects of one type, filled from SIGREFCOL and GBLSIGCOL, so neither serves as
    // a fallback for the other.
    TCsSignalRefColors SigRefColors, GlobalSignalColors;
    TCsDocSymbolColors DocSymbolColors;
    AnsiString JunctionColorId, SignalNameColorId;
    TCsBlockColors BlockColors;
    TCsSymbolColors SymbolColors;
    TCsBusColors BusColors;
    int HandleChild(const AnsiString& keyword, TNode& child) override;
};

// Joins the item settings to the palette. A getter first turns a code into a colour id, then looks
// that id up in Palette, on every call; nothing is cached, so a later change to either part takes
// effect at once.
class TCsSchDisplay : public TCsObject {
public:
    TCsColorMgr Palette;
    AnsiString BackgroundColorId;
    TCsItemColors ItemColors;
    TCsAttributeColors AttributeColors;
    int HandleChild(const AnsiString& keyword, TNode& child) override;

    // Like the other colour getters, answers nil when the stored id is not in the palette, so the
    // result has to be checked before use.
    TCsColor* BackgroundColor() const { return Palette.FindColor(BackgroundColorId); }
    TCsColor* JunctionColor() const { return Palette.FindColor(ItemColors.JunctionColorId); }
    TCsColor* SignalNameColor() const { return Palette.FindColor(ItemColors.SignalNameColorId); }
    // If FIGURECOL pairs line code L1 with C5, L1 gives the palette colour C5, and a line code
    // without a pair gives the section's default colour.
    TCsColor* FigureColor(const AnsiString& lineCodeId) const { return ColorForCode(&ItemColors.FigureColors, lineCodeId); }
    TCsColor* ConnColor(const AnsiString& netCodeId) const { return ColorForCode(&ItemColors.ConnColors, netCodeId); }
    TCsColor* TextColor(const AnsiString& textCodeId) const { return ColorForCode(&ItemColors.TextColors, textCodeId); }
    TCsColor* BlockOutlineColor(const AnsiString& lineCodeId) const {
        return ColorForCode(&ItemColors.BlockColors.OutlineColors, lineCodeId);
    }
    TCsColor* BlockPinColor() const { return Palette.FindColor(ItemColors.BlockColors.PinColorId); }
    TCsColor* BlockNameColor() const { return Palette.FindColor(ItemColors.BlockColors.NameColorId); }
    // Takes no code: only the default id is read for this group.
    TCsColor* GlobalSignalShapeColor() const {
        return Palette.FindColor(ItemColors.GlobalSignalColors.ShapeColors.DefaultColorId);
    }
    TCsColor* SymbolNameColor() const { return Palette.FindColor(ItemColors.SymbolColors.NameColorId); }
    TCsColor* BusColor() const { return Palette.FindColor(ItemColors.BusColors.ShapeColorId); }
    TCsColor* AttributeColor(const AnsiString& attributeId) const { return ColorForCode(&AttributeColors, attributeId); }
    // The default replaces a missing pair, not a missing colour: a code paired with an id that the
    // palette lacks gives nil.
    TCsColor* ColorForCode(const TCsColorSettings* settings, const AnsiString& code) const {
        return settings ? Palette.FindColor(settings->ColorIdForCode(code)) : nullptr;
    }

    // These hand out the settings instead of a colour, so that a caller can pass them to
    // ColorForCode with a code of its own. The references point into this object and must not
    // outlive it.
    const TCsColorSettings& DocSymbolOutlineSettings() const { return ItemColors.DocSymbolColors.OutlineColors; }
    const TCsColorSettings& DocSymbolTextSettings() const { return ItemColors.DocSymbolColors.TextColors; }
    const TCsColorSettings& SignalRefShapeSettings() const { return ItemColors.SigRefColors.ShapeColors; }
    const TCsColorSettings& SignalRefTextSettings() const { return ItemColors.SigRefColors.TextColors; }
    const TCsColorSettings& SignalRefPinSettings() const { return ItemColors.SigRefColors.PinColors; }
    const TCsColorSettings& SymbolOutlineSettings() const { return ItemColors.SymbolColors.OutlineColors; }
    const TCsColorSettings& SymbolPinSettings() const { return ItemColors.SymbolColors.PinColors; }
    const TCsColorSettings& SymbolTextSettings() const { return ItemColors.SymbolColors.TextColors; }
};
