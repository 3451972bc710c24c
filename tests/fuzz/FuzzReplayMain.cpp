// Runs a fuzz target once on every file of the folders (and files) given:
// the seeds of its format and the inputs that once crashed or hung. A crash
// ends the run with the file's name on standard error; a folder that does not
// exist (the shared real files may be absent) is passed over.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

#include "FuzzSupport.h"

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        std::error_code ec;
        const fs::path given(argv[i]);
        if (fs::is_regular_file(given, ec)) inputs.push_back(given);
        else if (fs::is_directory(given, ec))
            for (const auto& entry : fs::recursive_directory_iterator(given, ec))
                if (entry.is_regular_file()) inputs.push_back(entry.path());
    }
    std::sort(inputs.begin(), inputs.end());
    int run = 0;
    for (const fs::path& input : inputs) {
        std::ifstream in(input, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::cerr << "input " << input.string() << '\n';
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
        ++run;
    }
    std::cout << "replayed " << run << " inputs\n";
    return run > 0 ? 0 : 1;
}
