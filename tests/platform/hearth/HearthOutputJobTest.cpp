/*
 * Checks that an output job keeps its outputs and their print settings through edits, a save and a
 * restart of the host. The test builds three outputs through the job's interfaces, two that print
 * and one that does not. Read then walks the job from outputs to printouts to layers and copies
 * what it finds into plain records. The same walk is made after the saved file is opened by a
 * fresh host, and the two lists must be equal. Interface pointers from the first host are released
 * before it stops, so the comparison rests on the copied records alone.
 */
#include <gtest/gtest.h>

#include "HearthTestHelper.h"
#include "HostDocument.h"

using namespace hearthtest;

namespace {

class HearthOutputJob : public HearthTest {
protected:
    // A job is reached by the path of its open document. The result is null when there is no
    // server or when no job is open under that path.
    ComPtr<IOutputJob> JobOf(const std::string& path) {
        ComPtr<IHearthServer> server;
        GetHearthServer(server);
        if (!server) return nullptr;
        return Fetch<IOutputJob>([&](IOutputJob*& j) { return server->GetOutputJob(AnsiToWide(path), j); });
    }
};

constexpr uint32_t kTopLayer = 0x01010001;
constexpr uint32_t kTopOverlay = 33;

// What one print output holds, read back through the interfaces.
struct PrintRecord {
    // The starting values stay in place for an output without print settings, so such a record
    // still compares equal between two reads.
    WideString category, kind, name, document;
    double scale = 0;
    bool fit = true;
    int32_t area = -1, x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    struct Printout {
        WideString name;
        bool mirror = false, holes = false;
        // Layer value, the mode of each primitive kind in order, then the drill symbol size.
        std::vector<std::tuple<uint32_t, std::vector<int32_t>, int32_t>> layers;
        bool operator==(const Printout&) const = default;
    };
    std::vector<Printout> printouts;
    // The defaulted comparison covers every member, so a field added here is compared without
    // further code, but Read must fill it or the check on it means nothing.
    bool operator==(const PrintRecord&) const = default;
};

std::vector<PrintRecord> Read(IOutputJob* job) {
    std::vector<PrintRecord> records;
    int32_t outputs = 0;
    job->GetOutputCount(outputs);
    for (int32_t i = 0; i < outputs; ++i) {
        PrintRecord r;
        auto o = Fetch<IOutputJobOutput>([&](IOutputJobOutput*& x) { return job->GetOutput(i, x); });
        o->GetCategory(r.category);
        o->GetKind(r.kind);
        o->GetName(r.name);
        o->GetDocumentName(r.document);
        // The cast gives null for an output that does not print, and its print fields are then
        // skipped.
        if (auto p = o.as<IPrintSettings>()) {
            p->GetScale(r.scale);
            p->GetFitToPage(r.fit);
            p->GetAreaKind(r.area);
            p->GetFirstCorner(r.x1, r.y1);
            p->GetSecondCorner(r.x2, r.y2);
            int32_t printouts = 0;
            p->GetPrintoutCount(printouts);
            for (int32_t k = 0; k < printouts; ++k) {
                auto po = Fetch<IPrintout>([&](IPrintout*& x) { return p->GetPrintout(k, x); });
                PrintRecord::Printout rp;
                po->GetName(rp.name);
                po->GetMirror(rp.mirror);
                po->GetShowHoles(rp.holes);
                int32_t layers = 0;
                po->GetPrintoutLayerCount(layers);
                for (int32_t l = 0; l < layers; ++l) {
                    auto layer = Fetch<IPrintoutLayer>([&](IPrintoutLayer*& x) { return po->GetPrintoutLayer(l, x); });
                    uint32_t value = 0;
                    int32_t size = 0;
                    layer->GetLayer(value);
                    layer->GetDrillSymbolSize(size);
                    std::vector<int32_t> modes;
                    // Kinds count from 1 but the vector from 0, so kind m is found at index m - 1.
                    // A code of -1 in the record means the getter did not set it.
                    for (int32_t m = 1; m <= IPrintoutLayer::cPrimitiveKinds; ++m) {
                        int32_t code = -1;
                        layer->GetPrimitiveMode(m, code);
                        modes.push_back(code);
                    }
                    rp.layers.emplace_back(value, modes, size);
                }
                r.printouts.push_back(rp);
            }
        }
        records.push_back(r);
    }
    return records;
}

}  // namespace

TEST_F(HearthOutputJob, PrintOutputsAreEditedSavedAndReadBack) {
    StartHearth();
    const std::string path = work_ + "Board.OutJob";
    // An empty file is enough to open as an output job.
    WriteFile(path, "");
    EXPECT_FALSE(JobOf(path));  // not open: no job
    ComPtr<IServerDocument> doc = OpenDocument(u"OUTPUTJOB", path);
    ASSERT_TRUE(doc);
    ComPtr<IOutputJob> job = JobOf(path);
    ASSERT_TRUE(job);
    EXPECT_FALSE(JobOf(work_ + "Other.OutJob"));

    // The first output, as a print queue entry fills it.
    auto output = Fetch<IOutputJobOutput>(
        [&](IOutputJobOutput*& o) { return job->AddOutput(u"Documentation", u"PCB Print", u"Top side", o); });
    ASSERT_TRUE(output);
    output->SetDocumentName(u"board.PcbDoc");
    bool editing = false;
    ASSERT_EQ(job->BeginEditOutput(output.get(), editing), S_OK);
    ASSERT_TRUE(editing);
    ComPtr<IPrintSettings> print = output.as<IPrintSettings>();
    ASSERT_TRUE(print);
    // These values differ from the defaults in PrintRecord, so a setting that is never read back
    // cannot pass for a correct one. The negative corner also checks that the sign survives.
    print->SetScale(2.5);
    print->SetFitToPage(false);
    print->SetAreaKind(1);
    print->SetFirstCorner(-100000, 200000);
    print->SetSecondCorner(3000000, 4000000);
    auto stale = Fetch<IPrintout>([&](IPrintout*& p) { return print->AddPrintout(u"Stale", p); });
    ASSERT_EQ(print->RemovePrintout(stale.get()), S_OK);
    // The second removal fails because the printout is no longer in the list. The local reference
    // still keeps the object itself valid for the call.
    EXPECT_EQ(print->RemovePrintout(stale.get()), E_UNEXPECTED);
    auto printout = Fetch<IPrintout>([&](IPrintout*& p) { return print->AddPrintout(u"Multilayer PrintOut", p); });
    printout->SetMirror(true);
    printout->SetShowHoles(true);
    for (uint32_t value : {kTopLayer, kTopOverlay}) {
        auto layer = Fetch<IPrintoutLayer>([&](IPrintoutLayer*& l) { return printout->AddPrintoutLayer(value, l); });
        for (int32_t m = 1; m <= IPrintoutLayer::cPrimitiveKinds; ++m) layer->SetPrimitiveMode(m, 1);
        // Kinds 15 and 16 are raised from 1 to 2 after the loop, so the modes are not all alike
        // and a mix-up in their order can be seen.
        layer->SetPrimitiveMode(15, 2);
        layer->SetPrimitiveMode(16, 2);
        layer->SetDrillSymbolSize(500000);
        // Kind 20 with mode 0, and mode 3 for kind 1, are both refused with E_UNEXPECTED.
        EXPECT_EQ(layer->SetPrimitiveMode(20, 0), E_UNEXPECTED);
        EXPECT_EQ(layer->SetPrimitiveMode(1, 3), E_UNEXPECTED);
    }
    // One output at a time.
    auto second = Fetch<IOutputJobOutput>(
        [&](IOutputJobOutput*& o) { return job->AddOutput(u"Documentation", u"PCB Print", u"Design View 2", o); });
    // Starts as true so that the false below must come from the call. The first output is still
    // being edited, so the second is turned away until EndEditOutput.
    bool other = true;
    job->BeginEditOutput(second.get(), other);
    EXPECT_FALSE(other);
    ASSERT_EQ(job->EndEditOutput(), S_OK);
    job->BeginEditOutput(second.get(), other);
    EXPECT_TRUE(other);
    job->EndEditOutput();
    // An output that does not print has no print settings.
    auto list = Fetch<IOutputJobOutput>(
        [&](IOutputJobOutput*& o) { return job->AddOutput(u"Report", u"Bill of Materials", u"BOM", o); });
    EXPECT_FALSE(list.as<IPrintSettings>());

    const std::vector<PrintRecord> before = Read(job.get());
    ASSERT_EQ(before.size(), 3u);
    EXPECT_EQ(before[0].printouts.size(), 1u);
    // Index 14 is kind 15, set to 2 above. This makes sure the snapshot holds real settings before
    // it serves as the measure for the second read.
    EXPECT_EQ(std::get<1>(before[0].printouts[0].layers[0])[14], 2);

    // The save command is given a kind of object but no path, so the document is shown first to be
    // the one it acts on.
    ASSERT_EQ(Client()->ShowDocument(doc.get()), S_OK);
    ASSERT_EQ(Run("Hearth:SaveObject", "ObjectKind=Document"), S_OK) << LastError();
    // All references into the first host are dropped before it is stopped.
    job = nullptr;
    output = second = list = nullptr;
    print = nullptr;
    printout = stale = nullptr;
    doc = nullptr;

    StopHearth();
    StartHearth();
    ComPtr<IServerDocument> again = OpenDocument(u"", path);
    ASSERT_TRUE(again);
    ComPtr<IOutputJob> reread = JobOf(path);
    ASSERT_TRUE(reread);
    // The order of outputs, printouts and layers counts as well as their values. The removed Stale
    // printout must not come back.
    EXPECT_EQ(Read(reread.get()), before);
}
