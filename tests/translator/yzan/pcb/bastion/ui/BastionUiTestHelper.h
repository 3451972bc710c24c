// A host for the wizard pieces: Bastion's server registered from the test
// program's own units (so that the file objects made here are its own), the
// document icons drawn by the build copied into the install, and the
// plug-in's icon list made.
#pragma once

#include "BastionTestHelper.h"
#include "ComBase.h"
#include "RT_ClientServerInterface.h"

class TBitmap;
class TCustomImageList;

namespace bastiontest {

class BastionUiHost : public BastionInstall {
protected:
    void SetUp() override;
    void TearDown() override;
    // Copies the drawn icons into the install (all but the skipped one).
    void InstallIcons(const std::string& skipped = std::string());
    // A 16 x 16 picture of one colour with a fuchsia bottom-left corner.
    static void WriteBitmap(const std::string& path, uint32_t colour);
    // Whether image index of list shows the same pixels as the file.
    static bool SameImage(TCustomImageList* list, int index, const std::string& file);
    static uint32_t CentreOf(TCustomImageList* list, int index);
    // The folder test pictures go to (made on first use).
    static std::string Pictures();

    // Starts the host, registers the server and makes the icon list.
    void StartUi();

    ComPtr<IServerModule> module_;
};

}  // namespace bastiontest
