#include "YZANRecognise.h"

#include <string.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "RT_ClientAPI.h"
#include "SysUtils.h"
#include "YZANParser.h"

namespace {

const char* const cHeaderWords[] = {"ORVEL_ASCII", "YZAN_ASCII", "WemboPRO_ASCII"};

// Which of a few words a file's text holds, read a block at a time: the
// last bytes of a block are looked through again with the next one, so that
// a word that crosses the border between two blocks is found. The scan
// stops as soon as its caller has its answer; the whole file is never held
// at once. Also follows the groups and strings of the text, so that it can
// tell a text cut short (as EndsInsideGroup does) once it has read it all.
class TWordScan {
public:
    // Groups are followed only when asked (the library test needs it).
    explicit TWordScan(std::initializer_list<const char*> words, bool followGroups = false) : groups_(followGroups) {
        for (const char* word : words) {
            words_.emplace_back(word);
            longest_ = std::max(longest_, words_.back().size());
        }
        found_.assign(words_.size(), false);
    }

    // Reads the file until done() answers true or the text ends; a file the
    // reader does not find reads as an empty text, and an open or read error
    // raises as the reader's does.
    template <class Done>
    void Run(const AnsiString& fileName, Done&& done) {
        AnsiString found = fileName;
        if (!LocateFile(found)) return;
        std::ifstream in(found, std::ios::binary);
        if (!in) throw EFOpenError("Cannot open file \"" + found + "\"");
        in.seekg(0, std::ios::end);
        const std::streamoff length = in.tellg();
        in.seekg(0, std::ios::beg);
        if (length < 0 || length > INT32_MAX) throw EReadError("Cannot read file \"" + found + "\"");
        const size_t overlap = longest_ > 0 ? longest_ - 1 : 0;
        std::vector<char> buffer(overlap + cRecogniseBlockSize);
        size_t kept = 0;  // bytes of the last block at the front of the buffer
        std::streamoff left = length;
        while (left > 0 && !done()) {
            const size_t size = static_cast<size_t>(std::min<std::streamoff>(left, cRecogniseBlockSize));
            if (!in.read(buffer.data() + kept, static_cast<std::streamsize>(size)))
                throw EReadError("Cannot read file \"" + found + "\"");
            left -= static_cast<std::streamoff>(size);
            Look(buffer.data(), kept + size);
            if (groups_) follower_.Feed(buffer.data() + kept, size);
            const size_t next = std::min(overlap, kept + size);
            std::memmove(buffer.data(), buffer.data() + kept + size - next, next);
            kept = next;
        }
        whole_ = left == 0;
    }

    bool Holds(size_t word) const { return found_[word]; }
    bool HoldsAny(std::initializer_list<size_t> words) const {
        for (size_t w : words)
            if (found_[w]) return true;
        return false;
    }
    // Whether the text read ends inside a group or a string; true only
    // when all of it was read.
    bool EndsInsideGroup() const { return groups_ && whole_ && follower_.Inside(); }

private:
    void Look(const char* text, size_t size) {
        for (size_t w = 0; w < words_.size(); ++w)
            if (!found_[w] && ::memmem(text, size, words_[w].data(), words_[w].size()) != nullptr) found_[w] = true;
    }

    bool groups_;
    std::vector<std::string> words_;
    std::vector<bool> found_;
    size_t longest_ = 0;
    TGroupFollower follower_;
    bool whole_ = false;
};

bool HasExtension(const AnsiString& fileName, const char* extension) {
    return UpperCase(ExtractFileExt(fileName)) == extension;
}

}  // namespace

bool RecognisedPCBFile(const AnsiString& fileName) {
    if (fileName.empty() || !Host_ExistSpecific(fileName)) return false;
    std::string line;
    {
        std::ifstream in(fileName, std::ios::binary);
        if (in) std::getline(in, line);
    }
    if (line.size() > 255) line.resize(255);
    line = UpperCase(line);
    for (const char* word : {"ORVEL_ASCII", "YZAN_ASCII", "WEMBOPRO_ASCII"})
        if (line.find(word) != std::string::npos) return true;
    return false;
}

// The words of the whole-text tests, each test's scan with the three header
// words first.
enum : size_t { wHeader1, wHeader2, wHeader3, wFirstOther };

bool ScanHasHeader(const TWordScan& scan) { return scan.HoldsAny({wHeader1, wHeader2, wHeader3}); }

bool IsYZANPcbDesignFile(const AnsiString& fileName) {
    if (!HasExtension(fileName, ".PCB")) return false;
    // A design with its header record is known as soon as both are read
    // ("pcbDesignHeader" holds "pcbDesign").
    enum : size_t { wDesignHeader = wFirstOther };
    TWordScan scan({cHeaderWords[0], cHeaderWords[1], cHeaderWords[2], "pcbDesignHeader"});
    scan.Run(fileName, [&] { return ScanHasHeader(scan) && scan.Holds(wDesignHeader); });
    if (!ScanHasHeader(scan)) return false;
    if (scan.Holds(wDesignHeader)) return true;
    // A design cut before its design record still has the header: it is
    // taken, so that what was read is imported and the log says the file
    // ends early, instead of refusing it as unknown.
    TWordScan kinds({"pcbDesign", "schematicDesign", "netlist"});
    kinds.Run(fileName, [&] { return kinds.HoldsAny({0, 1, 2}); });
    return !kinds.HoldsAny({0, 1, 2});
}

AnsiString HeaderlessPcbDesignReason(const AnsiString& fileName) {
    if (!HasExtension(fileName, ".PCB")) return AnsiString();
    try {
        enum : size_t { wDesign = wFirstOther, wDesignHeader };
        TWordScan scan({cHeaderWords[0], cHeaderWords[1], cHeaderWords[2], "pcbDesign", "pcbDesignHeader"});
        scan.Run(fileName, [&] { return scan.Holds(wDesignHeader); });
        if (!ScanHasHeader(scan) || !scan.Holds(wDesign) || scan.Holds(wDesignHeader)) return AnsiString();
    } catch (const std::exception&) {
        return AnsiString();
    }
    return "a Y-ZAN PCB design without its \"pcbDesignHeader\" record is not imported: save the design again "
           "from Y-ZAN as an ASCII file (the header record is written with it) and import that file";
}

bool IsYZANNetlistFile(const AnsiString& fileName) {
    if (!HasExtension(fileName, ".NET")) return false;
    try {
        enum : size_t { wNetlist = wFirstOther, wDesign, wSchematic };
        TWordScan scan({cHeaderWords[0], cHeaderWords[1], cHeaderWords[2], "netlist", "pcbDesign", "schematicDesign"});
        scan.Run(fileName, [&] { return scan.HoldsAny({wDesign, wSchematic}); });
        return ScanHasHeader(scan) && scan.Holds(wNetlist) && !scan.HoldsAny({wDesign, wSchematic});
    } catch (const std::exception&) {
        return false;
    }
}

AnsiString NetlistFileReason(const AnsiString& fileName) {
    if (!IsYZANNetlistFile(fileName)) return AnsiString();
    return "a Y-ZAN netlist file is not imported on its own: it holds nets and component instances but no board or "
           "library to place them on; import the Y-ZAN PCB design (.PCB) whose netlist it is";
}

AnsiString YZANRefusalReason(const AnsiString& fileName) {
    const AnsiString headerless = HeaderlessPcbDesignReason(fileName);
    return headerless.empty() ? NetlistFileReason(fileName) : headerless;
}

bool IsYZANLibraryFile(const AnsiString& fileName) {
    if (!HasExtension(fileName, ".LIA")) return false;
    enum : size_t { wLibrary = wFirstOther, wDesign, wSchematic, wNetlist, wCompDef, wPatternDef };
    TWordScan scan({cHeaderWords[0], cHeaderWords[1], cHeaderWords[2], "library", "pcbDesign", "schematicDesign",
                    "netlist", "compDef", "patternDefExtended"},
                   true);
    // A word of another kind anywhere in the text refuses it: only that
    // ends the scan early.
    const auto other = [&] { return scan.HoldsAny({wDesign, wSchematic, wNetlist}); };
    scan.Run(fileName, other);
    if (!ScanHasHeader(scan) || !scan.Holds(wLibrary) || other()) return false;
    // A library cut short before its first component or pattern is still
    // taken by its header, so that what was read is imported and the log
    // says the file ends early.
    return scan.HoldsAny({wCompDef, wPatternDef}) || scan.EndsInsideGroup();
}

bool HoldsPcbDesign(const AnsiString& fileName) {
    if (!RecognisedPCBFile(fileName)) return false;
    std::ifstream in(fileName, std::ios::binary);
    std::string line;
    while (std::getline(in, line))
        if (line.find("pcbDesign") != std::string::npos) return true;
    return false;
}
