// A library finds its footprints by name (case ignored) through an index
// that follows footprints made, renamed, deleted and read from a file.
#include "QelPcbTestHelper.h"

using namespace qelpcbtest;

namespace {

class PcbFootprintIndex : public QelPcbTest {
protected:
    HRESULT Run(IServerDocument* document, const std::string& process, const std::string& parameters) {
        char buffer[512];
        std::snprintf(buffer, sizeof buffer, "%s", parameters.c_str());
        IServerDocumentView* raw = nullptr;
        document->GetView(0, raw);
        ComPtr<IServerDocumentView> view = ComPtr<IServerDocumentView>::attach(raw);
        return host::CurrentHost()->RunProcess(("PCB:" + process).c_str(), buffer, sizeof buffer, view.get());
    }

    // The component record of a footprint, fetched or stored.
    struct Record {
        uint16_t sf = 0, ow = 0;
        uint8_t layer = 1, mv = 0, nameOn = 0, commentOn = 0, b1 = 0;
        PcbHandle name = nullptr, comment = nullptr;
        PcbShortString pattern{};
        int32_t x = 0, y = 0, v1 = 0;
        double rotation = 0;
        int32_t Exchange(uint8_t d, PcbHandle h) {
            return PCB(QueryComponent)(d, h, &sf, &ow, &layer, &mv, &name, &comment, &pattern, &nameOn, &commentOn,
                                       &x, &y, &v1, &rotation, &b1);
        }
    };

    std::vector<std::string> Names(PcbHandle library) {
        std::vector<std::string> names;
        for (PcbHandle c : Objects(library, 9)) {
            Record r;
            r.Exchange(1, c);
            names.push_back(r.pattern.Str());
        }
        return names;
    }
};

TEST_F(PcbFootprintIndex, ARenamedDeletedOrReadFootprintIsFoundByItsNameOfNow) {
    const std::string path = Folder() + "index.PcbLib";
    IServerDocument* doc = NewDocument("PCBLIB", path);
    ASSERT_NE(doc, nullptr);
    PcbHandle lib = BoardOf(path);
    for (const char* name : {"DIP8", "SOIC8", "R0805"}) ASSERT_EQ(Run(doc, "CreateComponent", std::string("FootPrint=") + name), S_OK);
    ASSERT_EQ(Names(lib), (std::vector<std::string>{"PCBComponent_1", "DIP8", "SOIC8", "R0805"}));

    // Renamed through its record: the new name is found, the old one no more.
    Record r;
    const PcbHandle soic = Objects(lib, 9)[2];
    ASSERT_EQ(r.Exchange(1, soic), 0);
    r.pattern.Assign("SO8W");
    ASSERT_EQ(r.Exchange(0, soic), 0);

    struct Step {
        const char* process;
        const char* footprint;
        std::vector<std::string> after;
    };
    const Step steps[] = {
        {"CreateComponent", "so8w", {"PCBComponent_1", "DIP8", "SO8W", "R0805"}},           // found: no copy
        {"CreateComponent", "SOIC8", {"PCBComponent_1", "DIP8", "SO8W", "R0805", "SOIC8"}},  // the old name is free
        {"DeleteComponentFromLibrary", "dip8", {"PCBComponent_1", "SO8W", "R0805", "SOIC8"}},
        {"CreateComponent", "DIP8", {"PCBComponent_1", "SO8W", "R0805", "SOIC8", "DIP8"}},  // deleted: made anew
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.process) + " " + s.footprint);
        ASSERT_EQ(Run(doc, s.process, std::string("FootPrint=") + s.footprint), S_OK);
        EXPECT_EQ(Names(lib), s.after);
    }
    EXPECT_NE(Run(doc, "DeleteComponentFromLibrary", "FootPrint=SOIC"), S_OK);

    // Read back from its file, the library finds the same names.
    ASSERT_EQ(Save(doc, path), S_OK);
    Start();
    IServerDocument* again = Open(path);
    ASSERT_NE(again, nullptr);
    lib = BoardOf(path);
    ASSERT_EQ(Run(again, "CreateComponent", "FootPrint=r0805"), S_OK);
    EXPECT_EQ(Names(lib), (std::vector<std::string>{"PCBComponent_1", "SO8W", "R0805", "SOIC8", "DIP8"}));
}

}  // namespace
