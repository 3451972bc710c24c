// The primitive records of layer contents, multi-layer objects and
// component definitions, by their keyword.
#include "OrvelAreas.h"
#include "OrvelCopperPour.h"
#include "OrvelDesign.h"
#include "OrvelDimensions.h"
#include "OrvelLibrary.h"
#include "OrvelPads.h"
#include "OrvelPlacedPattern.h"
#include "OrvelPrintSettings.h"
#include "OrvelRooms.h"
#include "YZANKeywords.h"
#include "YZANParser.h"

// Takes effect only when the parser runs in its AnalysisOnly mode, and then only for the seven
// kinds listed. True means the group has already been read past, so the caller must not hand the
// same token to ParsePrimitiveRecord afterwards. False leaves the input untouched.
bool SkippedForAnalysis(TOrvelObject& parent, int32_t token) {
    if (!parent.Parser || !parent.Parser->AnalysisOnly) return false;
    switch (token) {
        case tkNet: case tkLine: case tkVia: case tkPad: case tkArc: case tkTriplePointArc: case tkText:
            parent.SkipGroupQuietly();
            return true;
        default: return false;
    }
}

// Maps a keyword to the class that reads its group. The new record comes back as a raw pointer
// that the caller has to take over, as the unique_ptr members elsewhere do. ParsePrimitiveRecord
// does not ask SkippedForAnalysis itself, so a caller that wants the quiet skip must ask it first.
// The multiLayer flag changes the answer for two keywords only.
TOrvelObject* ParsePrimitiveRecord(TOrvelObject* parent, int32_t token, bool multiLayer) {
    switch (token) {
        case tkArc: return ParseChild<TOrvelArc>(parent);
        case tkTriplePointArc: return ParseChild<TOrvel3PtArc>(parent);
        case tkAttr: return ParseChild<TOrvelAttr>(parent);
        case tkPad: return ParseChild<TOrvelPad>(parent);
        case tkVia: return ParseChild<TOrvelVia>(parent);
        case tkLine: return ParseChild<TOrvelLine>(parent);
        case tkLineKeepOut: return ParseChild<TOrvelLineKeepOut>(parent);
        case tkText: return ParseChild<TOrvelText>(parent);
        case tkPattern: return ParseChild<TOrvelPattern>(parent);
        case tkPcbPoly: return ParseChild<TOrvelPcbPoly>(parent);
        case tkPolyCutOut: return ParseChild<TOrvelPolyCutOut>(parent);
        case tkPolyKeepOut: return ParseChild<TOrvelPolyKeepOut>(parent);
        // This keyword gives a plane in both contexts, unlike the next one, which reads the same
        // class but is refused when multiLayer is true.
        case tkPlane: return ParseChild<TOrvelPlane>(parent);
        // "planeObj" is a word of layer contents only.
        case tkPlaneObj: return multiLayer ? nullptr : ParseChild<TOrvelPlane>(parent);
        case tkBoardOutlineObj: return ParseChild<TOrvelBoardOutlineObj>(parent);
        case tkBoardCutoutObj: return ParseChild<TOrvelBoardCutoutObj>(parent);
        case tkRoom: return ParseChild<TOrvelRoom>(parent);
        // Both keywords share one class, so a pour is read alike whichever of the two names it.
        case tkCopperPour:
        case tkCopperPour95: return ParseChild<TOrvelCopperPour>(parent);
        case tkTestPoint: return ParseChild<TOrvelTestPoint>(parent);
        case tkDimension: return ParseChild<TOrvelDimension>(parent);
        case tkFromTo: return ParseChild<TOrvelFromTo>(parent);
        case tkGluePoint: return ParseChild<TOrvelGluePoint>(parent);
        case tkInfoPoint: return ParseChild<TOrvelInfoPoint>(parent);
        case tkPickPoint: return ParseChild<TOrvelPickPoint>(parent);
        case tkRefPoint: return ParseChild<TOrvelRefPoint>(parent);
        case tkTable: return ParseChild<TOrvelTable>(parent);
        case tkDetail: return ParseChild<TOrvelDetail>(parent);
        // Design views are placed in layer contents only.
        case tkDesignView: return multiLayer ? nullptr : ParseChild<TOrvelDesignView>(parent);
        default: return nullptr;  // no record of this reader: the caller skips and logs the group
    }
}
