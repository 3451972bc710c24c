/*
 * Keeps an output job in memory as a tree, job to outputs to printouts to layers, and moves it to
 * and from a JSON file. Callers edit the tree through COM-style interfaces; a setter stores its
 * value and then tells the job through a back pointer, which marks the document modified. Loading
 * builds new parts and fills them with FromJson, which does not tell the job. Saving streams the
 * tree through Write while the text dump goes through ToJson, so these two and FromJson must agree
 * on their keys. Before the job drops a part it calls Detach, because a caller may still hold that
 * part.
 */
#include "HearthOutputJob.h"

#include <algorithm>
#include <sstream>

#include "HostErrors.h"
#include "HostText.h"

namespace hearth {
namespace {

// Passed with kVersion both when reading and when writing, so a saved job carries the same mark
// that loading asks for.
constexpr const char* kFormat = "QuorinOutputJob";
constexpr int kVersion = 1;

// Runs the body of an interface method under host::HostCall, with the method's name for reports.
// Bodies refuse bad input by throwing host::HostFailure; as this is noexcept, an exception that
// got past HostCall would end the program instead of reaching the caller.
template <class F>
HRESULT Call(const char* where, F&& f) noexcept {
    return host::HostCall(where, std::forward<F>(f));
}

// Reads one key leniently: a missing key, a null or a value that does not convert gives the
// fallback, so one bad entry does not stop a load. With "mirror": "yes" the get<bool> throws and
// the caller gets false.
template <class T>
T Field(const Json& json, const char* key, T fallback) {
    const auto it = json.find(key);
    if (it == json.end() || it->is_null()) return fallback;
    try {
        return it->get<T>();
    } catch (const std::exception&) {
        return fallback;  // a value of the wrong type keeps the default
    }
}

// A missing text and an empty one both come back empty; LoadFromFile uses this to treat a missing
// kind and an empty kind alike.
WideString TextField(const Json& json, const char* key) { return FromUtf8(Field<std::string>(json, key, {})); }

}  // namespace

// ---------------------------------------------------------------------------
// PrintoutLayer

PrintoutLayer::PrintoutLayer(OutputJobDocument* job, uint32_t layer) : job_(job), layer_(layer) {}

// Positions count from 1 and the array from 0, so position 3 is kept in modes_[2]. Both checks
// come before the store, so a refused call changes nothing and does not mark the job modified. The
// limit is cPrimitiveKinds, but the messages here and in GetPrimitiveMode spell the number out and
// must change with it.
HRESULT PrintoutLayer::SetPrimitiveMode(int32_t position, int32_t code) {
    return Call("IPrintoutLayer.SetPrimitiveMode", [&] {
        if (position < 1 || position > cPrimitiveKinds)
            throw host::HostFailure("Primitive position " + std::to_string(position) + " is not 1 to 19");
        if (code < 0 || code > 2) throw host::HostFailure("Display mode " + std::to_string(code) + " is not 0, 1 or 2");
        modes_[position - 1] = code;
        // The job pointer is null once the part was detached; the layer then still takes values
        // but has no job to mark.
        if (job_) job_->Changed();
    });
}

HRESULT PrintoutLayer::SetDrillSymbolSize(int32_t size) {
    return Call("IPrintoutLayer.SetDrillSymbolSize", [&] {
        drillSymbolSize_ = size;
        if (job_) job_->Changed();
    });
}

HRESULT PrintoutLayer::GetLayer(uint32_t& layer) {
    layer = layer_;
    return S_OK;
}

HRESULT PrintoutLayer::GetPrimitiveMode(int32_t position, int32_t& code) {
    return Call("IPrintoutLayer.GetPrimitiveMode", [&] {
        if (position < 1 || position > cPrimitiveKinds)
            throw host::HostFailure("Primitive position " + std::to_string(position) + " is not 1 to 19");
        code = modes_[position - 1];
    });
}

HRESULT PrintoutLayer::GetDrillSymbolSize(int32_t& size) {
    size = drillSymbolSize_;
    return S_OK;
}

// Builds the same object as Write, for the text dump. A key added here is also needed in Write and
// FromJson.
Json PrintoutLayer::ToJson() const {
    Json j;
    j["layer"] = layer_;
    j["modes"] = modes_;
    j["drillSymbolSize"] = drillSymbolSize_;
    return j;
}

void PrintoutLayer::Write(host::JsonWriter& w) const {
    w.BeginObject();
    w.Key("layer");
    w.Unsigned(layer_);
    w.Key("modes");
    // The array index is the primitive position less 1, so the order of this array is part of the
    // file format.
    w.BeginArray();
    for (int32_t m : modes_) w.Int(m);
    w.EndArray();
    w.Key("drillSymbolSize");
    w.Int(drillSymbolSize_);
    w.EndObject();
}

// Expects a new layer whose modes are still 0, and leaves the layer number to the constructor. A
// missing or odd modes value keeps those zeros.
void PrintoutLayer::FromJson(const Json& json) {
    drillSymbolSize_ = Field<int32_t>(json, "drillSymbolSize", 0);
    const auto modes = json.find("modes");
    if (modes == json.end() || !modes->is_array()) return;
    // Stops at the shorter of the two arrays, so a short list leaves the rest at their defaults
    // and surplus entries are ignored.
    for (size_t i = 0; i < modes_.size() && i < modes->size(); ++i) {
        const auto& m = (*modes)[i];
        // A bad entry is skipped but keeps its place, so later modes do not shift: [2, 7, 1] gives
        // 2, 0, 1 and zeros after that.
        if (m.is_number_integer() && m.get<int32_t>() >= 0 && m.get<int32_t>() <= 2) modes_[i] = m.get<int32_t>();
    }
}

// ---------------------------------------------------------------------------
// Printout

Printout::Printout(OutputJobDocument* job, WideString name) : job_(job), name_(std::move(name)) {}

// Marks the job modified even when the new value equals the old one.
HRESULT Printout::SetMirror(bool mirror) {
    mirror_ = mirror;
    if (job_) job_->Changed();
    return S_OK;
}

HRESULT Printout::SetShowHoles(bool showHoles) {
    showHoles_ = showHoles;
    if (job_) job_->Changed();
    return S_OK;
}

// The same layer number may be added more than once; nothing here looks for duplicates. The out
// pointer is cleared first, so a failure leaves the caller with null and not with a stale pointer.
HRESULT Printout::AddPrintoutLayer(uint32_t layer, IPrintoutLayer*& printoutLayer) {
    printoutLayer = nullptr;
    return Call("IPrintout.AddPrintoutLayer", [&] {
        // The new layer gets the printout's own job pointer, so a layer added to a detached
        // printout starts out detached as well.
        layers_.push_back(ComPtr<PrintoutLayer>(new PrintoutLayer(job_, layer)));
        if (job_) job_->Changed();
        ComOut(&printoutLayer, static_cast<IPrintoutLayer*>(layers_.back().get()));
    });
}

HRESULT Printout::GetName(WideString& name) {
    return Call("IPrintout.GetName", [&] { name = name_; });
}

HRESULT Printout::GetMirror(bool& mirror) {
    mirror = mirror_;
    return S_OK;
}

HRESULT Printout::GetShowHoles(bool& showHoles) {
    showHoles = showHoles_;
    return S_OK;
}

HRESULT Printout::GetPrintoutLayerCount(int32_t& count) {
    count = static_cast<int32_t>(layers_.size());
    return S_OK;
}

// The index counts from 0, unlike the primitive positions of a layer. The sign is tested before
// the cast, as a negative index would turn into a huge size_t.
HRESULT Printout::GetPrintoutLayer(int32_t index, IPrintoutLayer*& printoutLayer) {
    printoutLayer = nullptr;
    return Call("IPrintout.GetPrintoutLayer", [&] {
        if (index < 0 || static_cast<size_t>(index) >= layers_.size())
            throw host::HostFailure("Printout layer index " + std::to_string(index) + " is out of range");
        ComOut(&printoutLayer, static_cast<IPrintoutLayer*>(layers_[index].get()));
    });
}

Json Printout::ToJson() const {
    Json j;
    j["name"] = ToUtf8(name_);
    j["mirror"] = mirror_;
    j["showHoles"] = showHoles_;
    Json layers = Json::array();
    for (const auto& l : layers_) layers.push_back(l->ToJson());
    j["layers"] = std::move(layers);
    return j;
}

void Printout::Write(host::JsonWriter& w) const {
    w.BeginObject();
    w.Key("name");
    w.Text(ToUtf8(name_));
    w.Key("mirror");
    w.Bool(mirror_);
    w.Key("showHoles");
    w.Bool(showHoles_);
    w.Key("layers");
    w.BeginArray();
    for (const auto& l : layers_) l->Write(w);
    w.EndArray();
    w.EndObject();
}

// Appends to layers_ without clearing it, so it is meant for a newly made printout. The name is
// not read here; Output::FromJson hands it to the constructor.
void Printout::FromJson(const Json& json) {
    mirror_ = Field<bool>(json, "mirror", false);
    showHoles_ = Field<bool>(json, "showHoles", false);
    const auto layers = json.find("layers");
    if (layers == json.end() || !layers->is_array()) return;
    for (const auto& l : *layers) {
        // An entry that is not an object is dropped without a note, and the following layers move
        // up one index.
        if (!l.is_object()) continue;
        // Built directly and not through AddPrintoutLayer, which would mark the job modified
        // during a load.
        auto layer = ComPtr<PrintoutLayer>(new PrintoutLayer(job_, Field<uint32_t>(l, "layer", 0)));
        layer->FromJson(l);
        layers_.push_back(std::move(layer));
    }
}

// Passes the cut on to the layers, since a caller can hold a layer on its own after the printout
// has gone.
void Printout::Detach() {
    job_ = nullptr;
    for (auto& l : layers_) l->Detach();
}

// ---------------------------------------------------------------------------
// Output

Output::Output(OutputJobDocument* job, WideString category, WideString kind, WideString name)
    : job_(job), category_(std::move(category)), kind_(std::move(kind)), name_(std::move(name)) {}

// Tests for PRINT anywhere in the folded kind, so "PCB Print" counts whatever its case. The search
// text is in capitals and so depends on host::Fold giving capitals. The kind has no setter, so the
// answer stays the same for the life of the output.
bool Output::Prints() const {
    const WideString k = host::Fold(kind_);
    return k.find(u"PRINT") != WideString::npos;
}

// IPrintSettings is given only by outputs that print; others answer E_NOINTERFACE with a null
// pointer, which is how a caller tells them apart.
HRESULT Output::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // Both base interfaces bring their own IUnknown. A request for IUnknown must give the same
    // pointer each time, because COM compares objects by it, so it goes through IOutputJobOutput.
    if (iid == IOutputJobOutput::IID || iid == IUnknown::IID)
        *out = static_cast<IOutputJobOutput*>(this);
    else if (iid == IPrintSettings::IID && Prints())
        *out = static_cast<IPrintSettings*>(this);
    else
        return E_NOINTERFACE;
    // Reached only when a pointer was handed out; the caller owns this reference and must release
    // it.
    AddRef();
    return S_OK;
}

HRESULT Output::SetDocumentName(const WideString& name) {
    documentName_ = name;
    if (job_) job_->Changed();
    return S_OK;
}

HRESULT Output::GetDocumentName(WideString& name) {
    return Call("IOutputJobOutput.GetDocumentName", [&] { name = documentName_; });
}
HRESULT Output::GetCategory(WideString& category) {
    return Call("IOutputJobOutput.GetCategory", [&] { category = category_; });
}
HRESULT Output::GetKind(WideString& kind) {
    return Call("IOutputJobOutput.GetKind", [&] { kind = kind_; });
}
HRESULT Output::GetName(WideString& name) {
    return Call("IOutputJobOutput.GetName", [&] { name = name_; });
}

HRESULT Output::SetScale(double scale) {
    return Call("IPrintSettings.SetScale", [&] {
        // Written as a negated comparison so that NaN is refused too: NaN > 0 is false, while a
        // test for scale <= 0 would let it through.
        if (!(scale > 0)) throw host::HostFailure("A print scale must be greater than 0");
        scale_ = scale;
        if (job_) job_->Changed();
    });
}

HRESULT Output::SetFitToPage(bool fit) {
    fitToPage_ = fit;
    if (job_) job_->Changed();
    return S_OK;
}

HRESULT Output::GetPrintout(int32_t index, IPrintout*& printout) {
    printout = nullptr;
    return Call("IPrintSettings.GetPrintout", [&] {
        if (index < 0 || static_cast<size_t>(index) >= printouts_.size())
            throw host::HostFailure("Printout index " + std::to_string(index) + " is out of range");
        ComOut(&printout, static_cast<IPrintout*>(printouts_[index].get()));
    });
}

HRESULT Output::GetPrintoutCount(int32_t& count) {
    count = static_cast<int32_t>(printouts_.size());
    return S_OK;
}

HRESULT Output::SetAreaKind(int32_t kind) {
    return Call("IPrintSettings.SetAreaKind", [&] {
        // FromJson maps other values to 0 instead of refusing them, so areaKind_ is 0 or 1 by
        // either path.
        if (kind != 0 && kind != 1) throw host::HostFailure("A print area is 0 (whole design) or 1 (region)");
        areaKind_ = kind;
        if (job_) job_->Changed();
    });
}

// Corners are kept as given: they are not put in order, and they are stored even while the area
// kind is 0.
HRESULT Output::SetFirstCorner(int32_t x, int32_t y) {
    x1_ = x;
    y1_ = y;
    if (job_) job_->Changed();
    return S_OK;
}

HRESULT Output::SetSecondCorner(int32_t x, int32_t y) {
    x2_ = x;
    y2_ = y;
    if (job_) job_->Changed();
    return S_OK;
}

// Names need not be unique; callers tell printouts apart by index or by interface pointer.
HRESULT Output::AddPrintout(const WideString& name, IPrintout*& printout) {
    printout = nullptr;
    return Call("IPrintSettings.AddPrintout", [&] {
        printouts_.push_back(ComPtr<Printout>(new Printout(job_, name)));
        if (job_) job_->Changed();
        ComOut(&printout, static_cast<IPrintout*>(printouts_.back().get()));
    });
}

// Finds the printout by pointer identity, not by name. A null pointer or a printout of another
// output matches nothing and is refused. The indexes of the printouts behind the removed one go
// down by one.
HRESULT Output::RemovePrintout(IPrintout* printout) {
    return Call("IPrintSettings.RemovePrintout", [&] {
        auto it = std::find_if(printouts_.begin(), printouts_.end(),
                               [&](const ComPtr<Printout>& p) { return static_cast<IPrintout*>(p.get()) == printout; });
        if (it == printouts_.end()) throw host::HostFailure("The printout is not one of this output's");
        (*it)->Detach();
        // Erasing comes after Detach because it drops the list's reference, which may be the last
        // one and end the printout.
        printouts_.erase(it);
        if (job_) job_->Changed();
    });
}

HRESULT Output::GetScale(double& scale) {
    scale = scale_;
    return S_OK;
}
HRESULT Output::GetFitToPage(bool& fit) {
    fit = fitToPage_;
    return S_OK;
}
HRESULT Output::GetAreaKind(int32_t& kind) {
    kind = areaKind_;
    return S_OK;
}
HRESULT Output::GetFirstCorner(int32_t& x, int32_t& y) {
    x = x1_;
    y = y1_;
    return S_OK;
}
HRESULT Output::GetSecondCorner(int32_t& x, int32_t& y) {
    x = x2_;
    y = y2_;
    return S_OK;
}

Json Output::ToJson() const {
    Json j;
    j["category"] = ToUtf8(category_);
    j["kind"] = ToUtf8(kind_);
    j["name"] = ToUtf8(name_);
    j["document"] = ToUtf8(documentName_);
    // Kinds that do not print get no print section, here and in Write alike.
    if (Prints()) {
        Json p;
        p["scale"] = scale_;
        p["fitToPage"] = fitToPage_;
        p["area"] = areaKind_;
        // Two numbers in braces become a JSON array such as [100, 250], the shape that the corner
        // reader in FromJson expects.
        p["firstCorner"] = {x1_, y1_};
        p["secondCorner"] = {x2_, y2_};
        Json printouts = Json::array();
        for (const auto& po : printouts_) printouts.push_back(po->ToJson());
        p["printouts"] = std::move(printouts);
        j["print"] = std::move(p);
    }
    return j;
}

void Output::Write(host::JsonWriter& w) const {
    w.BeginObject();
    w.Key("category");
    w.Text(ToUtf8(category_));
    w.Key("kind");
    w.Text(ToUtf8(kind_));
    w.Key("name");
    w.Text(ToUtf8(name_));
    w.Key("document");
    w.Text(ToUtf8(documentName_));
    if (Prints()) {
        w.Key("print");
        w.BeginObject();
        w.Key("scale");
        w.Real(scale_);
        w.Key("fitToPage");
        w.Bool(fitToPage_);
        w.Key("area");
        w.Int(areaKind_);
        // Writes a corner as a two-number array, x before y, to match ToJson.
        auto corner = [&](const char* key, int32_t x, int32_t y) {
            w.Key(key);
            w.BeginArray();
            w.Int(x);
            w.Int(y);
            w.EndArray();
        };
        corner("firstCorner", x1_, y1_);
        corner("secondCorner", x2_, y2_);
        w.Key("printouts");
        w.BeginArray();
        for (const auto& po : printouts_) po->Write(w);
        w.EndArray();
        w.EndObject();
    }
    w.EndObject();
}

// Category, kind and name are not read here, as LoadFromFile passes them to the constructor.
// Without a print object the print settings keep their defaults.
void Output::FromJson(const Json& json) {
    documentName_ = TextField(json, "document");
    const auto p = json.find("print");
    if (p == json.end() || !p->is_object()) return;
    const double scale = Field<double>(*p, "scale", 1.0);
    // Applies the rule of SetScale without failing the load: a stored 0 or -2 becomes 1.0.
    scale_ = scale > 0 ? scale : 1.0;
    fitToPage_ = Field<bool>(*p, "fitToPage", false);
    const int32_t area = Field<int32_t>(*p, "area", 0);
    // Only 1 means a region; a stored 5, for instance, falls back to 0, the whole design.
    areaKind_ = area == 1 ? 1 : 0;
    // Takes a corner whole or not at all, so x and y never come from different sources: [10, 2.5]
    // leaves both numbers as they were.
    auto corner = [&](const char* key, int32_t& x, int32_t& y) {
        const auto c = p->find(key);
        if (c == p->end() || !c->is_array() || c->size() != 2 || !(*c)[0].is_number_integer() ||
            !(*c)[1].is_number_integer())
            return;
        x = (*c)[0].get<int32_t>();
        y = (*c)[1].get<int32_t>();
    };
    corner("firstCorner", x1_, y1_);
    corner("secondCorner", x2_, y2_);
    const auto printouts = p->find("printouts");
    if (printouts == p->end() || !printouts->is_array()) return;
    for (const auto& po : *printouts) {
        if (!po.is_object()) continue;
        // The printout gets its job pointer before its own FromJson runs, because that pointer is
        // handed on to the layers made there.
        auto printout = ComPtr<Printout>(new Printout(job_, TextField(po, "name")));
        printout->FromJson(po);
        printouts_.push_back(std::move(printout));
    }
}

// Cuts the whole subtree off from the job. Skipping a level would leave a part calling Changed on
// a job that is gone.
void Output::Detach() {
    job_ = nullptr;
    for (auto& p : printouts_) p->Detach();
}

// ---------------------------------------------------------------------------
// OutputJobDocument

OutputJobDocument::OutputJobDocument(IServerModule* module, WideString kind, WideString fileName)
    : HostDocument(module, std::move(kind), std::move(fileName)) {}

OutputJobDocument::~OutputJobDocument() {
    // Parts that a caller still holds outlive the job; they stop telling it.
    for (auto& o : outputs_) o->Detach();
}

// Adds the job and dump interfaces to those of the base class. IUnknown is left to HostDocument,
// so that request is answered in one place.
HRESULT OutputJobDocument::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (iid == IOutputJob::IID) {
        *out = static_cast<IOutputJob*>(this);
        AddRef();
        return S_OK;
    }
    if (iid == host::IHostDocumentDump::IID) {
        *out = static_cast<host::IHostDocumentDump*>(this);
        AddRef();
        return S_OK;
    }
    return HostDocument::QueryInterface(iid, out);
}

HRESULT OutputJobDocument::GetOutputCount(int32_t& count) {
    count = static_cast<int32_t>(outputs_.size());
    return S_OK;
}

HRESULT OutputJobDocument::GetOutput(int32_t index, IOutputJobOutput*& output) {
    output = nullptr;
    return Call("IOutputJob.GetOutput", [&] {
        if (index < 0 || static_cast<size_t>(index) >= outputs_.size())
            throw host::HostFailure("Output index " + std::to_string(index) + " is out of range");
        ComOut(&output, static_cast<IOutputJobOutput*>(outputs_[index].get()));
    });
}

// Refuses an empty kind, as LoadFromFile does, since the kind decides whether the output has print
// settings. Category and name may be empty.
HRESULT OutputJobDocument::AddOutput(const WideString& category, const WideString& kind, const WideString& name,
                                     IOutputJobOutput*& output) {
    output = nullptr;
    return Call("IOutputJob.AddOutput", [&] {
        if (kind.empty()) throw host::HostFailure("An output needs a kind");
        outputs_.push_back(ComPtr<Output>(new Output(this, category, kind, name)));
        Changed();
        ComOut(&output, static_cast<IOutputJobOutput*>(outputs_.back().get()));
    });
}

// Not getting the edit is no failure: the caller must look at editing, which stays false when an
// edit is already open, even on the same output, or when the output is not in this job.
HRESULT OutputJobDocument::BeginEditOutput(IOutputJobOutput* output, bool& editing) {
    editing = false;
    return Call("IOutputJob.BeginEditOutput", [&] {
        if (editing_) return;  // one output at a time
        for (auto& o : outputs_)
            if (static_cast<IOutputJobOutput*>(o.get()) == output) {
                editing_ = o.get();
                editing = true;
                return;
            }
    });
}

// Marks the job modified if an edit was open, whether or not a value changed. Without an open edit
// it does nothing and still gives S_OK.
HRESULT OutputJobDocument::EndEditOutput() {
    if (editing_) Changed();
    editing_ = nullptr;
    return S_OK;
}

HRESULT OutputJobDocument::LoadFromFile(const WideString& path) {
    return Call("IHostDocumentFile.LoadFromFile", [&] {
        Json json;
        // Callers may still hold outputs of the former content, so these are detached before the
        // list lets go of them.
        for (auto& o : outputs_) o->Detach();
        outputs_.clear();
        // Points into the list just cleared and holds no reference, so it would dangle if it were
        // kept.
        editing_ = nullptr;
        // The old outputs are already gone here, so a false result leaves the job empty.
        if (!ReadDocumentJson(ToPath(path), kFormat, kVersion, json)) return;
        const auto outputs = json.find("outputs");
        if (outputs != json.end() && outputs->is_array()) {
            size_t n = 0;
            for (const auto& o : *outputs) {
                // Counts skipped entries as well, so the number in the note is the place in the
                // file, from 1: if the second of three has no kind, the note says output 2.
                ++n;
                if (!o.is_object() || TextField(o, "kind").empty()) {
                    NoteToHost(AnsiToUtf8(ToPath(path)) + ": output " + std::to_string(n) + " has no kind; skipped");
                    continue;
                }
                auto output = ComPtr<Output>(
                    new Output(this, TextField(o, "category"), TextField(o, "kind"), TextField(o, "name")));
                output->FromJson(o);
                outputs_.push_back(std::move(output));
            }
        }
        // Comes last, so that the freshly loaded job counts as unmodified; Changed sets -1 for the
        // opposite.
        SetModified(0);
    });
}

HRESULT OutputJobDocument::SaveToFile(const WideString& path) {
    return Call("IHostDocumentFile.SaveToFile", [&] {
        WriteDocument(ToPath(path), kFormat, kVersion, [&](host::JsonWriter& w) {
            w.Key("outputs");
            w.BeginArray();
            for (const auto& o : outputs_) o->Write(w);
            w.EndArray();
        });
    });
}

HRESULT OutputJobDocument::DumpToText(std::string& text) {
    return Call("IHostDocumentDump.DumpToText", [&] {
        std::ostringstream out;
        out << "OutputJob " << ToUtf8(host::FileNamePart(FileName())) << '\n';
        // dump without an indent gives compact JSON, so the text has one line per output after the
        // heading line.
        for (const auto& o : outputs_) out << o->ToJson().dump() << '\n';
        // Assigned only when the whole text is built, so an exception on the way leaves the
        // caller's string as it was.
        text = out.str();
    });
}

}  // namespace hearth
