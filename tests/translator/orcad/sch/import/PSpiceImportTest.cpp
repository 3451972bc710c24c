// The PSpice template of a part as the host component's simulation model,
// and the model libraries' index and extraction, on a host of their own.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "PSpiceModelImport.h"
#include "PSpiceTemplateImport.h"
#include "PergolaTestHelper.h"
#include "Rt_Schematic.h"

namespace {

using fwtest::Fetch;
using pgtest::Contains;
using TLines = pgtest::TRecordingSection;

// Builds components in memory for the importer and reads back what it left on them: the
// implementations through Models, the parameters through Text.
class PSpiceImport : public pgtest::SchHost {
protected:
    // A free component with pins of these names and designators.
    ComPtr<ISch_Component> Component(const std::vector<std::pair<const char16_t*, const char16_t*>>& pins) {
        ComPtr<ISch_Component> c = Make<ISch_Component>(eSchComponent);
        c->SetState_LibReference(u"C1");
        for (const auto& [name, designator] : pins) {
            ComPtr<ISch_Pin> pin = Make<ISch_Pin>(eSchPin);
            pin->SetState_Name(name);
            pin->SetState_Designator(designator);
            c->AddSchObject(pin.get());
        }
        return c;
    }
    static std::vector<ComPtr<ISch_Implementation>> Models(ISch_Component* c) {
        std::vector<ComPtr<ISch_Implementation>> models;
        // The caller owns the list and frees it here; its items are plain references, so each is
        // turned back into an object and asked for its implementation interface before it is kept.
        std::unique_ptr<TList> list = GetSchImplementations(c);
        for (int i = 0; i < list->Count(); ++i)
            models.push_back(SchObjectFromReference(list->Items(i)).as<ISch_Implementation>());
        return models;
    }
    // "(none)" tells a parameter that is absent from one whose text is empty; the tests below rely
    // on that difference.
    static std::string Text(ISch_BasicContainer* o, const char* parameter) {
        ComPtr<ISch_Parameter> p = FindSchParameterByName(o, parameter);
        WideString text;
        if (p) p->GetState_Text(text);
        return p ? WideToAnsiString(text) : "(none)";
    }
};

TEST_F(PSpiceImport, TheTemplateBecomesASimulationModelWithAPinMap) {
    ComPtr<ISch_Component> c = Component({{u"IN", u"1"}, {u"OUT", u"2"}});
    TPSpiceTemplateImporter importer("X^@REFDES %IN %OUT @MODEL", nullptr, "OPAMP", c.get());
    ASSERT_TRUE(importer.Import());
    // Pin names turn into numbers, "^" into "_" and @REFDES into @DESIGNATOR, while @MODEL stays
    // for the netlister to fill in.
    EXPECT_EQ(importer.NetlistTemplate(), "X_@DESIGNATOR %1 %2 @MODEL");
    EXPECT_EQ(importer.PinMap(), "(1:1),(2:2)");
    const auto models = Models(c.get());
    ASSERT_EQ(models.size(), 1u);
    WideString type, name, map;
    models[0]->GetState_ModelType(type);
    models[0]->GetState_ModelName(name);
    models[0]->GetState_MapAsString(map);
    EXPECT_EQ(type, u"SIM");
    EXPECT_EQ(name, u"OPAMP");
    EXPECT_EQ(map, u"(1:1),(2:2)");
    EXPECT_EQ(Text(models[0].get(), "Netlist"), "X_@DESIGNATOR %1 %2 @MODEL");
    EXPECT_EQ(Text(models[0].get(), "Spice Prefix"), "X");
    // A second run finds the model it wrote.
    ASSERT_TRUE(TPSpiceTemplateImporter("R^@REFDES %IN %OUT @VALUE", nullptr, "RES", c.get()).Import());
    // Still one model, although the second run passes the name RES and another template.
    EXPECT_EQ(Models(c.get()).size(), 1u);
}

// A pin name gets the next free number when it first appears and keeps it afterwards. The map
// lists designator:number, so in the first case A gives (1:1) and the pins B and b, designators 3
// and 4, both give number 2. A reference that matches no pin stays in the text and is logged, but
// Import still answers true.
TEST_F(PSpiceImport, PinReferencesAreNumberedByFirstUse) {
    const struct {
        const char* templateText;
        const char* netlist;
        const char* map;
        bool logged;
    } cases[] = {
        {"X %A %B %A", "X %1 %2 %1", "(1:1),(3:2),(4:2)", false},  // two pins named B share one number
        {"X %A %Q", "X %1 %Q", "(1:1)", true},                    // a pin the component lacks
        {"X %% %A", "X %% %1", "(1:1)", false},
        {"X %(A) %A%", "X %(A) %A%", "", true},                   // a reference ended by "%"
        {"X %a.", "X %1.", "(1:1)", false},
    };
    for (const auto& k : cases) {
        // B and b differ only in case, which the lookup of "%B" and "%a" ignores.
        ComPtr<ISch_Component> c = Component({{u"A", u"1"}, {u"B", u"3"}, {u"b", u"4"}});
        ComPtr<TLines> log(new TLines);
        TPSpiceTemplateImporter importer(k.templateText, log.get(), "M", c.get());
        ASSERT_TRUE(importer.Import()) << k.templateText;
        EXPECT_EQ(importer.NetlistTemplate(), k.netlist) << k.templateText;
        EXPECT_EQ(importer.PinMap(), k.map) << k.templateText;
        EXPECT_EQ(!log->Lines.empty(), k.logged) << k.templateText;
        if (k.logged) {
            EXPECT_TRUE(Contains(log->Lines[0], "0 Could not map PSpice template pin \"")) << log->Lines[0];
            EXPECT_TRUE(Contains(log->Lines[0], "\" on component \"C1\"")) << log->Lines[0];
        }
    }
}

TEST_F(PSpiceImport, ValueTemplatesShowTheValueThroughAParameter) {
    ComPtr<ISch_Component> none = Component({});
    // An empty template fails here because the component has no PSpiceTemplate parameter to fall
    // back on; a null component fails even with a template.
    EXPECT_FALSE(TPSpiceTemplateImporter("", nullptr, "M", none.get()).Import());
    EXPECT_FALSE(TPSpiceTemplateImporter("X", nullptr, "M", nullptr).Import());
    // "*" as the model writes no model; the answer is still true.
    EXPECT_TRUE(TPSpiceTemplateImporter("X %A", nullptr, "*", none.get()).Import());
    EXPECT_TRUE(Models(none.get()).empty());

    // With "10k" the text moves to a Value parameter and the comment becomes the reference
    // "=Value". A comment of "*" is left alone, and Value is then present but empty, since Text
    // would answer "(none)" for an absent one.
    for (const char16_t* comment : {u"10k", u"*"}) {
        ComPtr<ISch_Component> c = Component({});
        ComPtr<ISch_Parameter> p = Make<ISch_Parameter>(eSchParameter);
        p->SetState_Name(u"PSpiceTemplate");
        p->SetState_Text(u"R^@REFDES %1 %2 @VALUE");
        c->AddSchObject(p.get());
        ComPtr<ISch_Parameter> shown =
            Fetch<ISch_Parameter>([&](ISch_Parameter*& x) { return c->GetState_SchComment(x); });
        shown->SetState_Text(comment);
        // The template argument is empty, so the text comes from the PSpiceTemplate parameter
        // added above.
        ASSERT_TRUE(TPSpiceTemplateImporter("", nullptr, "RES", c.get()).Import());
        WideString text;
        shown->GetState_Text(text);
        // One side is made a string so that the characters are compared, not the addresses of two
        // literals.
        const bool star = comment == std::u16string(u"*");
        EXPECT_EQ(text, star ? u"*" : u"=Value");
        EXPECT_EQ(Text(c.get(), "Value"), star ? "" : "10k");
    }
}

class PSpiceModelLibraries : public PSpiceImport {
protected:
    std::string Library(const std::string& name, const std::string& text) {
        fwtest::MakeFolder(work_ + "models");
        fwtest::WriteFile(work_ + "models/" + name, text);
        return work_ + "models/" + name;
    }
    static std::string Lines(const TStrings& l) {
        std::string s;
        for (int i = 0; i < l.Count(); ++i) s += l.Strings(i) + "\n";
        return s;
    }
};

// DUAL is defined both as a model and as a subcircuit, INNER only between .SUBCKT and .ENDS, and
// TAIL at the end of the file without a line break after it.
TEST_F(PSpiceModelLibraries, TheIndexKnowsTopLevelModelsAndSubcircuits) {
    const std::string path = Library("m.lib",
                                     ".model DUAL D\n"
                                     ".SUBCKT DUAL 1 2\n"
                                     ".MODEL INNER NPN\n"
                                     "XQ 1 2 OTHER\n"
                                     ".ENDS\n"
                                     "* a last model\n"
                                     ".MODEL TAIL NPN(BF=1\n"
                                     "+ VAF=2)");
    TPSpiceModelFile file(path);
    file.BuildIndex();
    // Starts as true so that the false expected below must have been written by FindModel.
    bool isModel = true;
    ASSERT_TRUE(file.FindModel("dual", isModel));
    EXPECT_FALSE(isModel);  // the subcircuit wins
    EXPECT_FALSE(file.FindModel("INNER", isModel));
    ASSERT_TRUE(file.FindModel("TAIL", isModel));
    EXPECT_TRUE(isModel);

    TStringList tail;
    file.ExtractModel("TAIL", tail);
    // The comment line directly above a model and its "+" continuation lines belong to the
    // extracted text.
    EXPECT_EQ(Lines(tail), "* a last model\n.MODEL TAIL NPN(BF=1\n+ VAF=2)\n");
    ComPtr<TLines> log(new TLines);
    file.Log = log;
    TStringList dual;
    file.ExtractModel("DUAL", dual);
    // The whole body is copied, INNER included. The call to OTHER, which the file does not define,
    // only adds a log line and does not stop the extraction.
    EXPECT_EQ(Lines(dual), ".SUBCKT DUAL 1 2\n.MODEL INNER NPN\nXQ 1 2 OTHER\n.ENDS\n");
    ASSERT_EQ(log->Lines.size(), 1u);
    EXPECT_EQ(log->Lines[0], "0 Nested PSpice subckt not found \"OTHER\".  Required by subckt \"DUAL\"");
}

TEST_F(PSpiceModelLibraries, TheFoldersAreScannedOnceUntilTheyChange) {
    Library("a.lib", ".SUBCKT A 1\n.ENDS\n");
    TPSpiceModelFileList& files = PSpiceModelFiles();
    const std::string folder = work_ + "models";
    files.SetFolders({folder});
    // The list is reached through a global accessor, so the test compares with this starting count
    // and not with a fixed number.
    const int scans = files.ScanCount();
    bool isModel = false;
    EXPECT_NE(files.FindFile("A", isModel), nullptr);
    // Folders compare ignoring case.
    files.SetFolders({work_ + "MODELS"});
    EXPECT_EQ(files.ScanCount(), scans);
    // A library that changed is read again without a new scan.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The new text has the same length as the old one, so the size cannot show the change; the
    // pause before this write gives the file a later time.
    Library("a.lib", ".SUBCKT B 1\n.ENDS\n");
    files.SetFolders({folder});
    EXPECT_EQ(files.ScanCount(), scans);
    EXPECT_EQ(files.FindFile("A", isModel), nullptr);
    EXPECT_NE(files.FindFile("B", isModel), nullptr);
    // A longer folder list counts as a change and costs exactly one scan, even though "other" was
    // never created.
    files.SetFolders({folder, work_ + "other"});
    EXPECT_EQ(files.ScanCount(), scans + 1);
}

}  // namespace
