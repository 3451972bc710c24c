// A placed footprint of a Y-ZAN design ("pattern"): one host component that
// holds the primitives of the library's pattern definition, named, with its
// designator and comment texts, placed, rotated and flipped.
#pragma once

#include "OrvelDrawObjects.h"

class TOrvelCompDef;
class TOrvelCompInst;
class TOrvelAttachedPattern;
class TOrvelPatternDef;
class TOrvelPatternDefExtended;
class TPcbText;

class TOrvelPattern : public TOrvelDrawObject {
public:
    explicit TOrvelPattern(TOrvelObject* parent);
    void Parse() override;
    void Commit() override;

    struct TRecords {
        TOrvelCompDef* Component = nullptr;
        TOrvelAttachedPattern* Attached = nullptr;
        TOrvelPatternDef* Pattern = nullptr;
        TOrvelPatternDefExtended* Extended = nullptr;
    };
    TRecords ResolvePatternRecords() const;
    // The same from the placement's component instance and pattern
    // definition, when the caller has them already.
    TRecords ResolvePatternRecords(const TOrvelCompInst* instance, TOrvelPatternDef* pattern) const;
    // Moves the text so that its justification point lies at its location.
    static void JustifyText(TPcbText& text, uint8_t justification, bool mirrored);
    bool HasDimensionRef(int32_t id) const;

    ShortString PatternRef;
    ShortString RefDes;
    ShortString GraphicsName;
    TOrvelPoint Location;
    double Rotation = 0;
    bool Flipped = false;
    bool Fixed = false;
    std::vector<std::unique_ptr<TOrvelAttr>> Attrs;
    TDimensionRefs DimensionRefs;

private:
    TOrvelPatternDef* FindPatternDef() const;
    void ParseGraphicsRef();
    // Records the placed pads and tracks of the footprint under the
    // dimensions that name the placement, by the dimension point each lies on.
    void RegisterDimensionObjects(const TOrvelPatternDef& definition) const;
};
