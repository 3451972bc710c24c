#pragma once
// The print settings of a Y-ZAN PCB design (its print queue) and the design
// views placed in its layer contents. These are the documentation records
// that reach the host: every print queue entry and every design view becomes
// a "PCB Print" output of one output-job document, made next to the target
// project and added to it.

#include <cstdint>
#include <memory>
#include <vector>

#include "OrvelDrawObjects.h"
#include "OrvelDrawingSheet.h"

class TOrvelPCBDesign;

enum TOrvelPrintKind : uint8_t {
    okPcbPrintSettings = 23,  // the print settings and each of their entries
    okPrintRegion = 86,
    okDesignRegion = 87,
    okDesignView = 88,
};

// Two corners: the first "pt" sets the first corner, every later one the
// second. A repeated group reads on into the same region.
class TOrvelPrintRegion : public TOrvelObject {
public:
    explicit TOrvelPrintRegion(TOrvelObject* parent) : TOrvelObject(parent) { Kind = okPrintRegion; }
    void Parse() override;

    TOrvelPoint First;
    TOrvelPoint Second;

protected:
    void TakePoint(const TOrvelPoint& point);

private:
    bool hasFirst_ = false;
};

class TOrvelDesignRegion : public TOrvelPrintRegion {
public:
    explicit TOrvelDesignRegion(TOrvelObject* parent) : TOrvelPrintRegion(parent) { Kind = okDesignRegion; }
};

// The view's own frame: its two corners are written straight after the
// keyword, without "pt" groups (a nested form with "pt" is read as well).
class TOrvelDesignViewRegion : public TOrvelDrawObject {
public:
    explicit TOrvelDesignViewRegion(TOrvelObject* parent) : TOrvelDrawObject(parent) { Kind = okDrawObject; }
    void Parse() override;
    void Commit() override {}

    TOrvelPoint First;
    TOrvelPoint Second;
};

class TOrvelPrintQueueEntry : public TOrvelObject {
public:
    explicit TOrvelPrintQueueEntry(TOrvelObject* parent);
    ~TOrvelPrintQueueEntry() override;
    void Parse() override;
    void Commit() override {}  // written by its print settings

    ShortString Name;
    // Owned from the start: repeated groups read on into the same records.
    std::unique_ptr<TOrvelLayerList> LayerList;
    std::unique_ptr<TOrvelOrderedLayerList> OrderedLayerList;
    std::unique_ptr<TOrvelPrintRegion> PrintRegion;
    TOrvelPoint Offset;
    int32_t DrillSymSize = 0;
    double Scale = 1.0;
    ShortString VariantName;
    // Kept only.
    bool IsRotated = false, IsThinStrokeText = false, OutputCutout = false, OutputGluedot = false,
         OutputPickPlace = false, OutputConnect = false, OutputKeepout = false, OutputNoMountingHole = false,
         OutputTitle = false, OutputTestPoint = false, OutputType = false;
    bool IsSelected = true, OutputDrillSymPlated = true, OutputDrillSymNonplated = true;
    // What the output is made of.
    bool IsDraft = false, OutputMirror = false, OutputPads = false, OutputVias = false, OutputHoles = false,
         OutputRefDes = false, OutputValue = false, OutputDrillSym = false, ScaleToFitPage = false;
    bool EntireDesign = true;

private:
    bool* FlagOfToken(int32_t token);
};

class TOrvelPcbPrintSettings : public TOrvelObject {
public:
    explicit TOrvelPcbPrintSettings(TOrvelObject* parent) : TOrvelObject(parent) { Kind = okPcbPrintSettings; }
    ~TOrvelPcbPrintSettings() override;
    void Parse() override;
    // One "PCB Print" output per entry, in file order, in the output job of
    // the target project; then the job is saved.
    void Commit() override;
    AnsiString GetOutputJobFileName() const;

    std::vector<std::unique_ptr<TOrvelPrintQueueEntry>> Entries;
};

class TOrvelDesignView : public TOrvelDrawObject {
public:
    explicit TOrvelDesignView(TOrvelObject* parent);
    ~TOrvelDesignView() override;
    void Parse() override;
    // One "PCB Print" output in the output job of the target project.
    void Commit() override;
    AnsiString GetOutputJobFileName() const;
    // The output's name: the title's text, or "Design View <n>" for the
    // n-th output of the job, with the subtitle in parentheses.
    AnsiString OutputName(int32_t outputsBefore) const;

    TOrvelPoint Position;
    double ScaleFactor = 1.0;
    bool IsMirrored = false;
    ShortString TextStyle;
    std::unique_ptr<TOrvelLayerList> LayerList;  // owned from the start, as in a print queue entry
    std::unique_ptr<TOrvelText> Title;
    std::unique_ptr<TOrvelText> Subtitle;
    std::unique_ptr<TOrvelDesignRegion> DesignRegion;
    std::unique_ptr<TOrvelDesignViewRegion> DesignViewRegion;

private:
    void ParseTitle(std::unique_ptr<TOrvelText>& text);
};

// The output-job file name of a record: the source file's name of the
// design's root file (or else the target project's name) with the host's
// output-job extension; empty when there is neither.
AnsiString OutputJobFileNameOf(const TOrvelObject& record);
// The output-job documents a design's import makes (its print settings and
// design views), each name once.
void CollectOutputJobFileNames(const TOrvelPCBDesign& design, std::vector<AnsiString>& names);
