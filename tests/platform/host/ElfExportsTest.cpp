/*
 * Checks FindElfExport, which tells whether a library file on disk exports a symbol, against built
 * plug-ins, damaged copies of one and the installed host library. One test runs a table of path,
 * symbol and expected result, then cuts a good plug-in at many lengths. The other looks for entry
 * points in the host library itself. Damaged files are written to a temporary folder, so the built
 * plug-ins are just read.
 */
#include "ElfExports.h"
#include "HostTestHelper.h"

using namespace hosttest;
using host::ElfExportResult;
using host::FindElfExport;

namespace {

TEST(ElfExports, FindsServerFactoryWithoutLoading) {
    TempFolder tmp;
    const std::string whole = ReadFile(PluginPath("TestServer.dll"));
    WriteFile(tmp.path() + "text.dll", "MZ this is not a library");
    WriteFile(tmp.path() + "empty.dll", "");
    // Sixty-four bytes is the length of a 64-bit ELF header, so this file begins correctly but
    // lacks everything the header points to.
    WriteFile(tmp.path() + "header-only.dll", whole.substr(0, 64));
    WriteFile(tmp.path() + "half.dll", whole.substr(0, whole.size() / 2));

    const struct {
        std::string path;
        const char* symbol;
        ElfExportResult expected;
    } cases[] = {
        {PluginPath("TestServer.dll"), "ServerFactory", ElfExportResult::Exported},
        {PluginPath("FailingFactory.dll"), "ServerFactory", ElfExportResult::Exported},
        {PluginPath("NoFactory.dll"), "ServerFactory", ElfExportResult::NotExported},
        {PluginPath("NoFactory.dll"), "NotAServer", ElfExportResult::Exported},
        // A symbol the library uses but does not define is no export.
        {PluginPath("TestServer.dll"), "CreateErrorInfo", ElfExportResult::NotExported},
        {PluginPath("TestServer.dll"), "ServerFactor", ElfExportResult::NotExported},
        {tmp.path() + "text.dll", "ServerFactory", ElfExportResult::NotASharedObject},
        {tmp.path() + "empty.dll", "ServerFactory", ElfExportResult::NotASharedObject},
        {tmp.path() + "header-only.dll", "ServerFactory", ElfExportResult::NotASharedObject},
        {tmp.path() + "missing.dll", "ServerFactory", ElfExportResult::NotASharedObject},
        {tmp.path(), "ServerFactory", ElfExportResult::NotASharedObject},
    };
    for (const auto& c : cases) {
        std::string reason;
        EXPECT_EQ(FindElfExport(c.path, c.symbol, &reason), c.expected) << c.path << " " << c.symbol;
        if (c.expected != ElfExportResult::Exported) {
            // NotExported needs a reason as much as NotASharedObject does.
            EXPECT_FALSE(reason.empty()) << c.path;
        }
    }
    // The section table comes last, so a file cut anywhere is refused, not misread.
    for (size_t size = 0; size < whole.size(); size += whole.size() / 97 + 1) {
        // The step is a ninety-seventh of the file plus one: 9700 bytes give steps of 101 and 97
        // cuts, from 0 to 9696. The added one keeps the loop moving for a file under 97 bytes.
        WriteFile(tmp.path() + "cut.dll", whole.substr(0, size));
        EXPECT_EQ(FindElfExport(tmp.path() + "cut.dll", "ServerFactory"), ElfExportResult::NotASharedObject) << size;
    }
}

TEST(ElfExports, TheHostLibraryExportsItsEntryPoints) {
    const std::string lib = std::string(HOST_TEST_INSTALL_DIR) + "libquorinhost.so";
    EXPECT_EQ(FindElfExport(lib, "ClientAPI_GetClientInterface"), ElfExportResult::Exported);
    EXPECT_EQ(FindElfExport(lib, "ServerFactory"), ElfExportResult::NotExported);
}

}  // namespace
