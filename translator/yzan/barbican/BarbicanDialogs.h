// The message box and help topics of the older loader's dialogs.
#pragma once

#include <string>

namespace barbican {

// The error box "Vantor Console Error" with an OK button; an "&" shows as written.
void ShowError(const std::string& message);
// Runs "Client:RunHelpTopic" with "FileName = ... | Topic = ... | Popup = ...".
bool RunHelpTopic(const std::string& helpFileName, const std::string& topic, bool popup);
// A dialog's help topic from its caption and its active page's caption.
std::string HelpTopicString(const std::string& caption, const std::string& pageCaption);

}  // namespace barbican
