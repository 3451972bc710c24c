// Output jobs ("OUTPUTJOB"): a job document holds its outputs; an output of
// a print kind carries print settings with printouts and printout layers.
#pragma once

#include <array>
#include <vector>

#include "HearthCommon.h"
#include "HostDocument.h"
#include "RT_Workspace.h"

namespace hearth {

// Declares the four levels of an output job: the document owns its outputs, an output its
// printouts, and a printout its layers, through counted pointers. Going up, the parts hold only a
// plain pointer to the document, which they use to report changes; counting it would make a cycle
// that keeps the job alive. Detach clears that pointer downwards before a part is dropped, so a
// part still held by a caller goes on working alone. ToJson, Write and FromJson run down the same
// tree and share one layout.
class OutputJobDocument;

// Print settings of one design layer: a display mode for each primitive position and a drill
// symbol size. The layer number is fixed at construction.
class PrintoutLayer : public IPrintoutLayer, public ComRefCount {
public:
    PrintoutLayer(OutputJobDocument* job, uint32_t layer);
    QUORIN_IUNKNOWN_IMPL(IPrintoutLayer)

    HRESULT SetPrimitiveMode(int32_t position, int32_t code) override;
    HRESULT SetDrillSymbolSize(int32_t size) override;
    HRESULT GetLayer(uint32_t& layer) override;
    HRESULT GetPrimitiveMode(int32_t position, int32_t& code) override;
    HRESULT GetDrillSymbolSize(int32_t& size) override;

    Json ToJson() const;
    void Write(host::JsonWriter& w) const;  // what ToJson gives, into the file
    // Fills a newly made layer; it does not report a change to the job.
    void FromJson(const Json& json);
    // Called when the layer is dropped from the job; later setter calls then change only the layer
    // itself.
    void Detach() { job_ = nullptr; }

private:
    OutputJobDocument* job_;  // not counted: the job owns its parts
    uint32_t layer_;
    // Indexed by primitive position less 1. Both the setter and FromJson let only 0, 1 or 2 in,
    // and the braces start each entry at 0.
    std::array<int32_t, cPrimitiveKinds> modes_{};
    int32_t drillSymbolSize_ = 0;
};

// A named set of layers with its own mirror and hole settings. The name has no setter, so it stays
// as constructed.
class Printout : public IPrintout, public ComRefCount {
public:
    Printout(OutputJobDocument* job, WideString name);
    QUORIN_IUNKNOWN_IMPL(IPrintout)

    HRESULT SetMirror(bool mirror) override;
    HRESULT SetShowHoles(bool showHoles) override;
    HRESULT AddPrintoutLayer(uint32_t layer, IPrintoutLayer*& printoutLayer) override;
    HRESULT GetName(WideString& name) override;
    HRESULT GetMirror(bool& mirror) override;
    HRESULT GetShowHoles(bool& showHoles) override;
    HRESULT GetPrintoutLayerCount(int32_t& count) override;
    HRESULT GetPrintoutLayer(int32_t index, IPrintoutLayer*& printoutLayer) override;

    Json ToJson() const;
    void Write(host::JsonWriter& w) const;  // what ToJson gives, into the file
    void FromJson(const Json& json);
    void Detach();

private:
    // Null after Detach, so setters test it before use; not counted, as in PrintoutLayer.
    OutputJobDocument* job_;
    WideString name_;
    bool mirror_ = false;
    bool showHoles_ = false;
    // In the order of adding, which is also the order in the file and the meaning of the index in
    // GetPrintoutLayer.
    std::vector<ComPtr<PrintoutLayer>> layers_;
};

// One entry of the job. The class always has the print methods, but QueryInterface gives
// IPrintSettings only if the kind prints. It writes out its own IUnknown methods because two
// interfaces share one reference count.
class Output : public IOutputJobOutput, public IPrintSettings, public ComRefCount {
public:
    Output(OutputJobDocument* job, WideString category, WideString kind, WideString name);
    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override { return DoAddRef(); }
    ULONG Release() override { return DoRelease(); }

    // IOutputJobOutput
    HRESULT SetDocumentName(const WideString& name) override;
    HRESULT GetDocumentName(WideString& name) override;
    HRESULT GetCategory(WideString& category) override;
    HRESULT GetKind(WideString& kind) override;
    HRESULT GetName(WideString& name) override;
    // IPrintSettings
    HRESULT SetScale(double scale) override;
    HRESULT SetFitToPage(bool fit) override;
    HRESULT GetPrintout(int32_t index, IPrintout*& printout) override;
    HRESULT GetPrintoutCount(int32_t& count) override;
    HRESULT SetAreaKind(int32_t kind) override;
    HRESULT SetFirstCorner(int32_t x, int32_t y) override;
    HRESULT SetSecondCorner(int32_t x, int32_t y) override;
    HRESULT AddPrintout(const WideString& name, IPrintout*& printout) override;
    HRESULT RemovePrintout(IPrintout* printout) override;
    HRESULT GetScale(double& scale) override;
    HRESULT GetFitToPage(bool& fit) override;
    HRESULT GetAreaKind(int32_t& kind) override;
    HRESULT GetFirstCorner(int32_t& x, int32_t& y) override;
    HRESULT GetSecondCorner(int32_t& x, int32_t& y) override;

    // Outputs that print answer IPrintSettings.
    bool Prints() const;
    Json ToJson() const;
    void Write(host::JsonWriter& w) const;  // what ToJson gives, into the file
    // Expects a new output: printouts are appended to those already there.
    void FromJson(const Json& json);
    void Detach();

private:
    OutputJobDocument* job_;
    // The first three are set by the constructor alone; the document name is empty until
    // SetDocumentName or FromJson gives one.
    WideString category_, kind_, name_, documentName_;
    double scale_ = 1.0;
    bool fitToPage_ = false;
    // 0 is the whole design, 1 the region between the two corners.
    int32_t areaKind_ = 0;
    int32_t x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;
    std::vector<ComPtr<Printout>> printouts_;
};

// The document itself, which joins the host's document base with the job and dump interfaces.
// AddRef and Release are overridden here so that the interfaces use the same count.
class OutputJobDocument : public host::HostDocument, public IOutputJob, public host::IHostDocumentDump {
public:
    OutputJobDocument(IServerModule* module, WideString kind, WideString fileName);
    ~OutputJobDocument() override;

    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override { return DoAddRef(); }
    ULONG Release() override { return DoRelease(); }

    // IOutputJob
    HRESULT GetOutputCount(int32_t& count) override;
    HRESULT GetOutput(int32_t index, IOutputJobOutput*& output) override;
    HRESULT AddOutput(const WideString& category, const WideString& kind, const WideString& name,
                      IOutputJobOutput*& output) override;
    HRESULT BeginEditOutput(IOutputJobOutput* output, bool& editing) override;
    HRESULT EndEditOutput() override;

    HRESULT LoadFromFile(const WideString& path) override;
    HRESULT SaveToFile(const WideString& path) override;
    HRESULT DumpToText(std::string& text) override;

    // A part of the job changed.
    void Changed() { SetModified(-1); }
    // True between a successful BeginEditOutput and EndEditOutput; loading a file ends an edit
    // too.
    bool Editing() const { return editing_ != nullptr; }

private:
    std::vector<ComPtr<Output>> outputs_;
    // The output being edited, or null. It holds no reference and must point into outputs_, so
    // code that removes outputs has to reset it.
    Output* editing_ = nullptr;
};

}  // namespace hearth
