// Atrium's library: the server module "Atrium" with the importer registry,
// and the two comparison entry points.
#include "AtriumServer.h"
#include "RT_Startup.h"
#include "SCHTester.h"

namespace {

void Start() { InitExternalFormUnit(); }
void Stop() { FinalizeExternalFormUnit(); }

// Reads both inputs and writes the verdict; nothing is thrown out of the
// entry point. A verdict that cannot be written leaves no result file.
template <class Compare>
void CompareAndWriteVerdict(BSTR resultFile, Compare&& compare) noexcept {
    AnsiString result;
    try {
        result = WideToAnsiString(BStrToWide(resultFile));
        AnsiString difference;
        try {
            difference = compare();
        } catch (const std::exception& e) {
            difference = e.what();
        }
        schtester::WriteVerdict(result, difference);
    } catch (...) {
        // The result file could not be written; the earlier one is gone.
    }
}

AnsiString ReadFailure(const AnsiString& fileName, const std::exception& e) {
    return "Cannot read " + fileName + ": " + e.what();
}

template <class T, class... Args>
T ReadInput(const AnsiString& fileName, Args... args) {
    try {
        return T(fileName, args...);
    } catch (const std::exception& e) {
        throw Exception(ReadFailure(fileName, e));
    }
}

}  // namespace

QUORIN_LIBRARY_STARTUP(Start, Stop)

QUORIN_EXPORT HRESULT ServerFactory(IClient* client, IServerModule** module) {
    return CreateAtriumServerModule(client, module);
}

QUORIN_EXPORT void SCH_CompareSheets(BSTR firstFile, BSTR secondFile, BSTR resultFile) {
    CompareAndWriteVerdict(resultFile, [&] {
        const AnsiString first = WideToAnsiString(BStrToWide(firstFile));
        const AnsiString second = WideToAnsiString(BStrToWide(secondFile));
        const schtester::TSCHFile a = ReadInput<schtester::TSCHFile>(first);
        const schtester::TSCHFile b = ReadInput<schtester::TSCHFile>(second);
        return schtester::CompareSheets(a, b);
    });
}

QUORIN_EXPORT void SCH_CompareNetlists(BSTR firstFile, BSTR secondFile, BSTR resultFile) {
    CompareAndWriteVerdict(resultFile, [&] {
        using schtester::TNetFile;
        const AnsiString first = WideToAnsiString(BStrToWide(firstFile));
        const AnsiString second = WideToAnsiString(BStrToWide(secondFile));
        const TNetFile a = ReadInput<TNetFile>(first, TNetFile::TForm::SignalList);
        const TNetFile b = ReadInput<TNetFile>(second, TNetFile::TForm::Bracketed);
        return schtester::CompareNetlists(a, b, second);
    });
}
