// Every importer folder includes and links only its own units, the
// framework's, the runtime's and those of translator/common: what two
// importers share lives below them, so that a change in one importer never
// breaks another one that looks unrelated.
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// The folders of translator/ that hold what more than one importer uses.
const std::set<std::string> cSharedRooms = {"framework", "common"};
// Folders whose sub-folders are importers of their own (one plug-in or
// loader each); every other top folder of translator/ is one importer.
const std::set<std::string> cFoldersOfImporters = {"orcad", "wizards"};

std::string ReadWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The room a path below translator/ belongs to: "cadstar", "orcad/sch",
// "wizards/parapet", "framework", ...; empty for translator/ itself.
std::string RoomOf(const fs::path& translator, const fs::path& path) {
    const fs::path relative = fs::relative(path, translator);
    auto part = relative.begin();
    if (part == relative.end()) return {};
    std::string room = part->string();
    if (cFoldersOfImporters.count(room) && ++part != relative.end() && fs::is_directory(translator / room / *part))
        room += "/" + part->string();
    return room;
}

bool IsShared(const std::string& room) { return cSharedRooms.count(room) != 0; }

struct TSourceTree {
    fs::path Translator;
    std::map<std::string, std::set<std::string>> HeaderRooms;  // header name -> rooms holding one
    std::map<std::string, std::string> TargetRooms;            // library target -> its room
    std::vector<fs::path> Sources;
    std::vector<fs::path> BuildFiles;
};

TSourceTree ScanTree(const fs::path& translator) {
    TSourceTree tree;
    tree.Translator = translator;
    const std::regex target(R"((?:quorin_static_library|quorin_shared_library|add_library)\(\s*([A-Za-z0-9_]+))");
    for (const auto& entry : fs::recursive_directory_iterator(translator)) {
        if (!entry.is_regular_file()) continue;
        const fs::path& p = entry.path();
        const std::string ext = p.extension().string();
        const std::string room = RoomOf(translator, p);
        if (ext == ".h" || ext == ".hpp" || ext == ".inc") tree.HeaderRooms[p.filename().string()].insert(room);
        if (ext == ".h" || ext == ".hpp" || ext == ".cpp") tree.Sources.push_back(p);
        if (p.filename() == "CMakeLists.txt") {
            tree.BuildFiles.push_back(p);
            const std::string text = ReadWhole(p);
            for (std::sregex_iterator m(text.begin(), text.end(), target), end; m != end; ++m)
                tree.TargetRooms[(*m)[1].str()] = room;
        }
    }
    return tree;
}

// The lines of a build file without their comments.
std::string WithoutComments(const std::string& text) {
    std::string out;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) out += line.substr(0, line.find('#')) + "\n";
    return out;
}

// What an importer's file or build file takes from another importer's room.
std::vector<std::string> CrossRoomUses(const TSourceTree& tree) {
    std::vector<std::string> found;
    const std::regex include(R"re(#\s*include\s*"([^"]+)")re");
    for (const fs::path& source : tree.Sources) {
        const std::string room = RoomOf(tree.Translator, source);
        if (IsShared(room)) continue;
        const std::string text = ReadWhole(source);
        for (std::sregex_iterator m(text.begin(), text.end(), include), end; m != end; ++m) {
            const std::string header = fs::path((*m)[1].str()).filename().string();
            const auto rooms = tree.HeaderRooms.find(header);
            if (rooms == tree.HeaderRooms.end() || rooms->second.count(room)) continue;
            bool shared = false;
            for (const std::string& r : rooms->second) shared = shared || IsShared(r);
            if (!shared)
                found.push_back(fs::relative(source, tree.Translator).string() + " includes " + header + " of " +
                                *rooms->second.begin());
        }
    }
    const std::regex folder(R"(translator/([A-Za-z0-9_]+)(/[A-Za-z0-9_]+)?)");
    const std::regex word(R"([A-Za-z0-9_]+)");
    for (const fs::path& build : tree.BuildFiles) {
        const std::string room = RoomOf(tree.Translator, build);
        if (IsShared(room) || room.empty()) continue;
        const std::string text = WithoutComments(ReadWhole(build));
        const std::string where = fs::relative(build, tree.Translator).string();
        for (std::sregex_iterator m(text.begin(), text.end(), folder), end; m != end; ++m) {
            const std::string named = RoomOf(tree.Translator, tree.Translator / ((*m)[1].str() + (*m)[2].str()));
            if (named != room && !IsShared(named)) found.push_back(where + " names the folder of " + named);
        }
        for (std::sregex_iterator m(text.begin(), text.end(), word), end; m != end; ++m) {
            const auto t = tree.TargetRooms.find(m->str());
            if (t != tree.TargetRooms.end() && t->second != room && !IsShared(t->second))
                found.push_back(where + " links " + m->str() + " of " + t->second);
        }
    }
    return found;
}

void WriteFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

}  // namespace

TEST(ImporterFolders, NoImporterIncludesOrLinksAnotherImportersUnits) {
    const fs::path translator = fs::path(QUORIN_TEST_SOURCE_DIR) / "translator";
    ASSERT_TRUE(fs::is_directory(translator / "common"));
    const TSourceTree tree = ScanTree(translator);
    ASSERT_GT(tree.Sources.size(), 100u);
    std::string list;
    for (const std::string& use : CrossRoomUses(tree)) list += use + "\n";
    EXPECT_EQ(list, "");
}

// The check itself on a small tree: each kind of reach into another
// importer's room is found, and what comes from the shared rooms is not.
TEST(ImporterFolders, TheCheckFindsEachKindOfReach) {
    const fs::path root = fs::path(QUORIN_BINARY_DIR) / "test-home" / "importer-folders-tree" / "translator";
    fs::remove_all(root);
    WriteFile(root / "framework/LogReport.h", "#pragma once\n");
    WriteFile(root / "framework/CMakeLists.txt", "quorin_static_library(qframework SOURCES a.cpp)\n");
    WriteFile(root / "common/AsciiReader.h", "#pragma once\n");
    WriteFile(root / "common/CMakeLists.txt", "quorin_static_library(qcommon_text SOURCES a.cpp)\n");
    WriteFile(root / "alpha/AlphaReader.h", "#pragma once\n");
    WriteFile(root / "alpha/CMakeLists.txt", "quorin_static_library(alpha_core SOURCES a.cpp LIBS qframework)\n");
    WriteFile(root / "orcad/sch/SchThing.h", "#pragma once\n");
    WriteFile(root / "orcad/sch/CMakeLists.txt", "quorin_static_library(sch_core SOURCES a.cpp)\n");
    WriteFile(root / "orcad/pcb/Board.cpp", "#include \"SchThing.h\"\n#include \"LogReport.h\"\n");
    WriteFile(root / "beta/Beta.cpp",
              "#include \"AlphaReader.h\"\n#include \"AsciiReader.h\"\n#include <vector>\n#include \"Beta.h\"\n");
    WriteFile(root / "beta/Beta.h", "#pragma once\n");
    WriteFile(root / "beta/CMakeLists.txt",
              "# alpha_core in a comment does not count\n"
              "quorin_static_library(beta_core SOURCES Beta.cpp LIBS alpha_core qcommon_text\n"
              "  INCLUDES ${CMAKE_SOURCE_DIR}/translator/alpha ${CMAKE_SOURCE_DIR}/translator/common)\n");
    const std::vector<std::string> found = CrossRoomUses(ScanTree(root));
    const std::set<std::string> uses(found.begin(), found.end());
    EXPECT_EQ(uses, (std::set<std::string>{
                        "beta/Beta.cpp includes AlphaReader.h of alpha",
                        "beta/CMakeLists.txt names the folder of alpha",
                        "beta/CMakeLists.txt links alpha_core of alpha",
                        "orcad/pcb/Board.cpp includes SchThing.h of orcad/sch",
                    }));
    fs::remove_all(root.parent_path());
}
