#include "BarbicanDialogs.h"

#include <cstring>

#include "BarbicanClient.h"
#include "Dialogs.h"

namespace barbican {

void ShowError(const std::string& message) {
    std::string shown;
    for (char c : message) {
        shown += c;
        if (c == '&') shown += '&';
    }
    MessageDlgCaption("Vantor Console Error", shown, mtError, MsgDlgButtons({mbOK}), -1);
}

bool RunHelpTopic(const std::string& helpFileName, const std::string& topic, bool popup) {
    std::string text = "FileName = " + helpFileName.substr(0, 255) + " | Topic = " + topic +
                       " | Popup = " + (popup ? "TRUE" : "FALSE");
    text = text.substr(0, 255);
    char buffer[256] = {};
    std::memcpy(buffer, text.data(), text.size());
    return RunProcess("Client:RunHelpTopic", buffer, 255);
}

std::string HelpTopicString(const std::string& caption, const std::string& pageCaption) {
    size_t b = 0, e = caption.size();
    while (b < e && caption[b] == ' ') ++b;
    while (e > b && caption[e - 1] == ' ') --e;
    std::string topic;
    for (char c : caption.substr(b, e - b) + pageCaption)
        if (!std::strchr(" $(),-/?", c)) topic += c;
    return topic;
}

}  // namespace barbican
