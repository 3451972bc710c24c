/*
 * Sets up a host with the importer's server module registered in it and its document icons loaded,
 * and compares icon images pixel by pixel. SetUp only maps the file adapters; a test starts the
 * host itself through StartUi, which leaves the module in module_. TearDown then releases icons,
 * module and host in that order.
 */
#include "BastionUiTestHelper.h"

#include <filesystem>

#include "Graphics.h"
#include "ImgList.h"
#include "YZANDocIcons.h"
#include "YZANFileAdapters.h"
#include "YZANServerModule.h"

namespace bastiontest {

namespace fs = std::filesystem;

void BastionUiHost::SetUp() {
    // The plug-in maps its adapters once, when it starts.
    static const bool mapped = [] {
        MapYZANFileAdapters();
        return true;
    }();
    (void)mapped;
}

void BastionUiHost::TearDown() {
    FreeYZANDocIcons();
    // The module was created with the host's client, so its reference is dropped before the host
    // stops.
    module_ = nullptr;
    StopHost();
}

void BastionUiHost::InstallIcons(const std::string& skipped) {
    for (const char* file : {"Buttons/YZANPcbDoc.bmp", "Buttons/YZANSchDoc.bmp", "Buttons/YZANLibDoc.bmp",
                             "DocumentImages/CSV.bmp", "DocumentImages/MDB.bmp"}) {
        if (file == skipped) continue;
        const fs::path to = system_ + file;
        fs::create_directories(to.parent_path());
        fs::copy_file(std::string(BASTION_SYSTEM_DIR) + "/" + file, to, fs::copy_options::overwrite_existing);
    }
}

void BastionUiHost::WriteBitmap(const std::string& path, uint32_t colour) {
    fs::create_directories(fs::path(path).parent_path());
    TBitmap b;
    b.SetSize(16, 16);
    b.Canvas()->Brush()->SetColor(static_cast<TColor>(colour));
    b.Canvas()->FillRect(TRect{0, 0, 16, 16});
    b.Canvas()->SetPixel(0, 15, clFuchsia);
    b.SaveToFile(path);
}

bool BastionUiHost::SameImage(TCustomImageList* list, int index, const std::string& file) {
    TBitmap shown, original;
    // An index the list cannot deliver counts as a difference, not as an error.
    if (!list->GetBitmap(index, &shown)) return false;
    original.LoadFromFile(file);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (shown.Canvas()->Pixel(x, y) != original.Canvas()->Pixel(x, y)) return false;
    return true;
}

uint32_t BastionUiHost::CentreOf(TCustomImageList* list, int index) {
    TBitmap b;
    if (!list->GetBitmap(index, &b)) return 0xFFFFFFFFu;
    return static_cast<uint32_t>(b.Canvas()->Pixel(8, 8));
}

std::string BastionUiHost::Pictures() {
    const std::string folder = QUORIN_BINARY_DIR "/test-output/bastion-ui/";
    fs::create_directories(folder);
    return folder;
}

void BastionUiHost::StartUi() {
    StartHost();
    IServerModule* raw = nullptr;
    // A failed ASSERT leaves only StartUi, not the calling test, which goes on without a
    // registered module or icons.
    ASSERT_EQ((CreateServerModule<TLoadYZANServerModule>(&raw, host_->Client())), S_OK);
    // Takes over the reference that creation returned, so raw must not be released separately.
    module_ = ComPtr<IServerModule>::attach(raw);
    ASSERT_TRUE(host_->RegisterServerModule(module_.get()));
    ASSERT_TRUE(GetYZANImporterServer());
    CreateYZANDocIcons();
}

}  // namespace bastiontest
