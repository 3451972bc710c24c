// A stand-in for the Y-ZAN schematic loader, for the tests of its binding:
// it knows schematic designs by their extension only.
#include <string>

extern "C" __attribute__((visibility("default"))) bool IsValidSCHDesign(const char16_t* fileName) {
    const std::u16string name(fileName ? fileName : u"");
    return name.size() > 4 && name.compare(name.size() - 4, 4, u".SCH") == 0;
}
