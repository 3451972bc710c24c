/*
 * Splits a text of name=value pairs, separated by bars, into a list and looks values up by name
 * without regard to case.
 */
#include "HearthParameters.h"

#include "HostText.h"

namespace hearth {
namespace {

// Cuts spaces and control characters from both ends. The unsigned cast keeps UTF-8 bytes above 127
// from counting as negative and being cut.
std::string Trimmed(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    return s.substr(b, e - b);
}

}  // namespace

// Pieces without an equals sign or without a name are skipped, and only the first equals sign
// splits: "A = b=c|x|=5" gives just A with "b=c". A null text gives no pairs.
Parameters::Parameters(const char* text) {
    const std::string all = text ? text : "";
    size_t start = 0;
    while (start <= all.size()) {
        size_t bar = all.find('|', start);
        if (bar == std::string::npos) bar = all.size();
        const std::string pair = all.substr(start, bar - start);
        const size_t eq = pair.find('=');
        if (eq != std::string::npos) {
            std::string name = Trimmed(pair.substr(0, eq));
            if (!name.empty()) pairs_.emplace_back(std::move(name), Trimmed(pair.substr(eq + 1)));
        }
        start = bar + 1;
    }
}

// The first match wins when a name occurs twice; without a match, value is left untouched.
bool Parameters::Get(const std::string& name, std::string& value) const {
    for (const auto& [n, v] : pairs_)
        if (host::SameNoCase(n, name)) {
            value = v;
            return true;
        }
    return false;
}

std::string Parameters::Value(const std::string& name, const std::string& fallback) const {
    std::string v;
    return Get(name, v) ? v : fallback;
}

}  // namespace hearth
