// The parameter texts the workspace's processes take: "Name=Value|...",
// names compared without case, names and values trimmed, the first pair of
// a name counting.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace hearth {

class Parameters {
public:
    explicit Parameters(const char* text);
    // False (and value untouched) when the name is absent.
    bool Get(const std::string& name, std::string& value) const;
    std::string Value(const std::string& name, const std::string& fallback = {}) const;

private:
    std::vector<std::pair<std::string, std::string>> pairs_;
};

}  // namespace hearth
