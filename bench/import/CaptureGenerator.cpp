// A Capture design written by the record model's saver: a resistor in the
// library, and pages of 300 placed resistors with a grid of wires whose inner
// crossings carry junctions.
#include <algorithm>
#include <filesystem>
#include <string>

#include "DboDesign.h"
#include "FormatGenerators.h"

namespace importbench {
namespace {

constexpr int kParts = 300;
// The wire grid has 10 by 15 crossings 50 apart, so it spans 0 to 450 across and 0 to 700 down.
constexpr int kColumns = 10, kRows = 15, kPitch = 50;

void FillPage(TDboDesign& d, TDboPage& page) {
    for (int p = 0; p < kParts; ++p) {
        auto* part = new TDboPart(&d);
        part->SrcPkg = "RES", part->ViewName = "RES.Normal";
        part->SetDesignator("R" + std::to_string(p + 1)), part->SetValue("1k");
        // Twenty parts to a row, 40 apart: p = 25 lands in column 5 of row 1, at (220, 60). The
        // last part is at (780, 580), well inside int16_t.
        part->LocationX = static_cast<int16_t>(20 + (p % 20) * 40), part->LocationY = static_cast<int16_t>(20 + (p / 20) * 40);
        part->SearchIndex = p + 1;
        page.PartsAndBlocks.Add(part);
    }
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c + 1 < kColumns; ++c) {
            auto* wire = new TDboWire(&d);
            wire->StartX = c * kPitch, wire->EndX = (c + 1) * kPitch, wire->StartY = wire->EndY = r * kPitch;
            // Tests the crossing at the wire's end, column c + 1, and leaves out the outer columns
            // and rows. Each inner crossing ends exactly one horizontal wire, so it is marked
            // once, 8 * 13 = 104 a page; the vertical wires below set no junction.
            wire->Junction = c + 2 < kColumns && r > 0 && r + 1 < kRows ? 2 : 0;
            page.WiresAndBuses.Add(wire);
        }
    for (int c = 0; c < kColumns; ++c)
        for (int r = 0; r + 1 < kRows; ++r) {
            auto* wire = new TDboWire(&d);
            wire->StartY = r * kPitch, wire->EndY = (r + 1) * kPitch, wire->StartX = wire->EndX = c * kPitch;
            page.WiresAndBuses.Add(wire);
        }
}

void WriteDesign(const std::string& path, int pages) {
    TDboDesign d(path);
    auto* component = new TDboLibComponent(&d);
    auto* package = new TDboLibPackage(&d);
    package->Name = "RES";
    auto* view = new TDboLibView(&d);
    // FillPage places its parts under this view name and the package name RES, so the strings have
    // to change together.
    view->ViewName = "RES.Normal";
    view->Right = 30, view->Bottom = 10;
    for (int p = 0; p < 2; ++p) {
        auto* pin = new TDboPinScalar(&d);
        pin->PinName = std::to_string(p + 1);
        // Both pins lie at half the height of the 30 by 10 view and point outwards: the first runs
        // from 0 to -10, the second from 30 to 40.
        pin->OffsetX = p * 30, pin->EndX = p ? 40 : -10, pin->OffsetY = pin->EndY = 5;
        view->Pins.Add(pin);
    }
    package->AddView(view);
    component->Packages.Add(package);
    component->PartInfo->CompName = "RES";
    component->PartInfo->CompRefName = "R";
    auto* part = new TDboLibPart(&d);
    part->PkgName = "RES";
    part->PartPins.AddNew()->PinNumber = "1";
    part->PartPins.AddNew()->PinNumber = "2";
    component->PartInfo->AddPart(part);
    d.AddComponent(component);
    auto* entry = new TDboViewDirEntry(&d);
    entry->Name = entry->Schematics.ViewName = "SCHEMATIC1";
    for (int p = 0; p < pages; ++p) {
        auto* page = new TDboPage(&d);
        page->PageName = "PAGE" + std::to_string(p + 1);
        FillPage(d, *page);
        entry->Schematics.AddPage(page);
    }
    d.AddView(entry);
    d.Save();
}

}  // namespace

// Writes a two-page sample to learn the bytes per page, then overwrites it with the real design.
// Half of the library's size is counted into each page, so larger files come out somewhat below
// the target.
bool WriteCaptureDesign(const std::string& path, size_t bytes) {
    WriteDesign(path, 2);
    const double perPage = static_cast<double>(std::filesystem::file_size(path)) / 2;
    WriteDesign(path, std::max(1, static_cast<int>(static_cast<double>(bytes) / perPage)));
    return std::filesystem::exists(path);
}

}  // namespace importbench
