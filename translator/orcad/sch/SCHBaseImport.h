// The shared half of the Capture import: graphic records become host
// schematic graphics (rectangles, lines, arcs, ellipses, polygons,
// polylines, labels, text frames, images), and the stored and displayed
// properties of records become host parameters on the right host object.
// The page, library component and symbol importers derive from
// TSCHCommonImporter and reuse all of it; a page importer replaces ConvertX
// and ConvertY.
//
// Host calls that fail raise; objects already added stay in their container.
// Without a schematic server nothing is made.
#pragma once

#include <memory>
#include <vector>

#include "DboDesign.h"
#include "OrcadImporterIntf.h"
#include "SchInterfaces.h"

class TStringList;

// Log line kinds of ILogSection::AddText.
constexpr uint8_t cDboLogError = 0;
constexpr uint8_t cDboLogWarning = 1;
constexpr uint8_t cDboLogEvent = 2;

// The options an import reads, with the defaults that hold without an
// option object.
struct TDboImportOptions {
    explicit TDboImportOptions(IOrcadImporterOption* options) : Intf(options) {}
    bool StripTitleBlocks() const;
    bool AutopositionParameters() const;
    bool UnmarkManualParameters() const;
    int32_t PinToPinSpacing() const;  // 0 without options
    bool ConvertOrcadShapes() const;  // off without options
    void SetConvertOrcadShapes(bool value) const;
    std::vector<AnsiString> PSpiceModelDirectories() const;
    ComPtr<IOrcadImporterOption> Intf;
};

// Writes a line when there is a section.
void AddLogText(ILogSection* log, uint8_t kind, const AnsiString& text);
// A child section; nil without a parent.
ComPtr<ILogSection> AddLogSubSection(ILogSection* log, const AnsiString& name);

class TSCHImporter {
public:
    TSCHImporter(TDboDesign* design, ILogSection* log, IOrcadImporterOption* options);
    virtual ~TSCHImporter();
    TSCHImporter(const TSCHImporter&) = delete;
    TSCHImporter& operator=(const TSCHImporter&) = delete;

    virtual void Import() = 0;

    TDboDesign* Design() const { return FDesign; }
    ILogSection* Log() const { return FLog.get(); }
    const TDboImportOptions& Options() const { return FOptions; }

protected:
    void LogText(uint8_t kind, const AnsiString& text) const { AddLogText(FLog.get(), kind, text); }

    TDboDesign* FDesign;
    ComPtr<ILogSection> FLog;
    TDboImportOptions FOptions;
};

using TSchParameterList = std::vector<ComPtr<ISch_Parameter>>;
// Objects made but not yet added to a container: the list holds them.
using TSchObjectList = std::vector<ComPtr<ISch_BasicContainer>>;

class TSCHCommonImporter : public TSCHImporter {
public:
    TSCHCommonImporter(TDboDesign* design, ISch_Document* targetDocument, ISch_Document* containerDocument,
                       ILogSection* log, IOrcadImporterOption* options);
    ~TSCHCommonImporter() override;

    // Every record of the list into a host container (a sheet or a library
    // component).
    void ImportGraphics(TDboGraphicInstanceList& graphics, ISch_BasicContainer* container);
    // The record's properties as parameters of the host object made from it.
    void ImportProperties(TDboBaseObject& record, ISch_BasicContainer* destination);

    // In slot order after Import.
    virtual void PlaceParameters(TDboBaseObject& record, ISch_BasicContainer* destination,
                                 TSchParameterList& parameters);
    virtual void MakeParameters(TDboBaseObject& record, TSchParameterList& parameters);
    virtual ComPtr<ISch_BasicContainer> ImportIEEE(TDboLibIEEE& record);
    virtual ComPtr<ISch_BasicContainer> ImportArc(TDboArc& record);
    virtual ComPtr<ISch_BasicContainer> ImportPolylineRange(TDboPolyLine& record, int first, int last);
    virtual bool ImportPolyline(TDboPolyLine& record, TSchObjectList& made);
    virtual ComPtr<ISch_BasicContainer> ImportFilledGraphic(TDboFilledGraphic& record);
    virtual ComPtr<ISch_BasicContainer> ImportLine(TDboLine& record);
    virtual ComPtr<ISch_BasicContainer> ImportBox(TDboBox& record);
    virtual ComPtr<ISch_BasicContainer> ImportEllipse(TDboEllipse& record);
    virtual ComPtr<ISch_BasicContainer> ImportCommentText(TDboCommentText& record);
    virtual ComPtr<ISch_BasicContainer> ImportBitmap(TDboBitmap& record);
    virtual int32_t ConvertX(int32_t x);
    virtual int32_t ConvertY(int32_t y);
    virtual int32_t ScaleLength(int64_t length);

    ComPtr<ISch_BasicContainer> ImportLabel(TDboCommentText& record);
    ComPtr<ISch_BasicContainer> ImportTextFrame(TDboCommentText& record);
    static int32_t FontOrientation(const TDboFont* font);
    // Whether the parameter went into a host object (else the caller
    // destroys it).
    bool AssignParameter(ISch_Parameter* parameter, ISch_BasicContainer* destination);
    static void CopyParameterAttributes(ISch_Parameter* from, ISch_Parameter* to);
    static void CopyTextAttributes(ISch_Parameter* from, ISch_ComplexText* to);
    // The image base name, else base_1, base_2, ...: the first not used by
    // this importer (ignoring case), recorded.
    AnsiString MakeUniqueImageName(const AnsiString& base);
    // Sets the record's width, reads it back and maps it to the host's.
    template <class T>
    void DboLineWidthToHost(T* object, int32_t width);
    static ComPtr<ISch_Parameter> FindComponentParameter(ISch_BasicContainer* object, const AnsiString& name);

    ISch_Document* TargetDocument() const { return FTargetDocument.get(); }
    bool TargetIsLibrary() const;

    int32_t XOffset = 0;
    int32_t YOffset = 0;

protected:
    // The fonts of the database's header; none outside the list.
    TDboFont* HeaderFont(int32_t fontId) const;
    ComPtr<ISch_BasicContainer> MakeObject(int32_t kind) const;

    ComPtr<ISch_Document> FTargetDocument;
    ComPtr<ISch_Document> FContainerDocument;
    std::unique_ptr<TStringList> FUsedImageNames;
    // Images go through a folder of this importer's own, made on first use
    // and removed with the importer: never the user's target folder.
    AnsiString FImageFolder;
};
