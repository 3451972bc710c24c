// The Y-ZAN reader on a generated library file of about 10 MB: pad and via
// styles, text styles, extended patterns with graphics variants, component
// definitions with pins and pad-pin maps, and an unknown group in every
// component that is skipped and logged. Reports bytes per second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "OrvelAsciiFile.h"
#include "YZANAdapters.h"
#include "YZANKeywords.h"
#include "YZANLogReport.h"
#include "YZANParser.h"

namespace {

// Writes a fixed block of styles, then repeats pattern and component pairs until the text reaches
// the target. The size is tested only between pairs, so the last one is complete and the file ends
// a little past targetBytes.
std::string GenerateLibrary(size_t targetBytes) {
    std::string f;
    f.reserve(targetBytes + (1 << 20));
    auto line = [&](const std::string& s) {
        f += s;
        f += "\r\n";
    };
    line("ORVEL_ASCII \"bench.lia\"");
    line("(asciiHeader (asciiVersion 3 0) (fileUnits Mil))");
    line("(library \"Bench\"");
    for (int i = 0; i < 200; ++i) {
        const std::string n = std::to_string(i);
        line("  (padStyleDef \"P" + n + "\" (holeDiam 35) (startRange 1) (endRange 2)");
        line("    (padShape (layerNumRef 1) (padShapeType Ellipse) (shapeWidth 60) (shapeHeight 60))");
        // Mixes bare numbers, which rely on the file units, with values that carry their own mil
        // or mm suffix, so both forms are read.
        line("    (padShape (layerNumRef 2) (padShapeType Rect) (shapeWidth 60.5mil) (shapeHeight 1.5mm)))");
        line("  (textStyleDef \"T" + n + "\" (font (fontType Stroke) (fontHeight 80.0) (strokeWidth 8.0)))");
    }
    for (int i = 0; f.size() < targetBytes; ++i) {
        const std::string n = std::to_string(i);
        line("  (patternDefExtended \"PAT" + n + "_1\" (originalName \"PAT" + n + "\")");
        line("    (patternGraphicsDef (patternGraphicsNameDef \"Primary\")");
        line("      (layerContents (layerNumRef 6)) (layerContents (layerNumRef 10))))");
        line("  (compDef \"C" + n + "_1\" (originalName \"C" + n + "\")");
        line("    (compHeader (sourceLibrary \"bench\") (numPins 8) (numParts 1) (refDesPrefix \"U\"))");
        for (int p = 1; p <= 8; ++p)
            line("    (compPin \"" + std::to_string(p) + "\" (pinName \"P" + std::to_string(p) +
                 "\") (partNum 1) (symPinNum " + std::to_string(p) + ") (gateEq 0) (pinEq 0) (pinType Passive))");
        // The escaped quotes sit inside a nested group, so skipping it takes both string and depth
        // tracking.
        line("    (unknownGroup (nested \"text with \\\"escapes\\\"\") (more 1 2 3))");
        line("    (attachedPattern (patternNum 1) (patternName \"PAT" + n + "_1\") (numPads 8)");
        line("      (padPinMap (padNum 1) (compPinRef \"1\") (padNum 2) (compPinRef \"2\") (padNum 3) (compPinRef \"3\")");
        line("        (padNum 4) (compPinRef \"4\") (padNum 5) (compPinRef \"5\") (padNum 6) (compPinRef \"6\"))))");
    }
    line(")");
    return f;
}

// Owns the temporary file: the constructor writes it and the destructor deletes it, so the path is
// valid only while the object lives.
class LibraryFile {
public:
    LibraryFile() : path_((std::filesystem::temp_directory_path() / "quorin-yzan-bench.lia").string()) {
        const std::string text = GenerateLibrary(10u << 20);
        // The temporary stream is flushed and closed when this statement ends, before any parser
        // opens the path. Binary mode makes the size on disk equal the length of the text.
        std::ofstream(path_, std::ios::binary) << text;
        size_ = text.size();
    }
    ~LibraryFile() { std::remove(path_.c_str()); }
    const std::string& Path() const { return path_; }
    size_t Size() const { return size_; }

private:
    std::string path_;
    size_t size_ = 0;
};

// Built on the first call and kept until the program exits, so repeated runs of the benchmark
// share one file, and generating it stays outside the timed loop.
const LibraryFile& File() {
    static LibraryFile file;
    return file;
}

void BM_ReadLibrary(benchmark::State& state) {
    const LibraryFile& file = File();
    size_t components = 0, skipped = 0;
    for (auto _ : state) {
        // Report, log, parser and root are new for each read, and their setup and teardown are
        // timed. The root is given pointers to the parser and the log, so it is declared last and
        // destroyed first.
        yzan::TLogReport report("Bench");
        yzan::TLogSection* section = report.AddSection("File");
        ComPtr<IYZANImporter_LogSection> log = YZANInterfaceOf<IYZANImporter_LogSection>(section);
        TYZANParser parser(file.Path());
        RegisterKeywords(parser);
        TOrvelAsciiFile root(&parser, log.get(), nullptr, file.Path());
        root.Parse();
        // A root without a library counts as zero components.
        components = root.Library ? root.Library->ComponentDefs.Count() : 0;
        // Skipped groups are counted as the texts in the first subsection of the log; without a
        // subsection the count is zero.
        skipped = section->SectionCount() > 0 ? section->Section(0)->TextCount() : 0;
        benchmark::DoNotOptimize(components);
    }
    // Multiplies by the real text length and not the 10 MiB target, so the overshoot is counted.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.Size()));
    state.counters["components"] = static_cast<double>(components);
    state.counters["skipped_groups"] = static_cast<double>(skipped);
}
BENCHMARK(BM_ReadLibrary)->Unit(benchmark::kMillisecond);

}  // namespace
