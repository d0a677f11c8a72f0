// Message boxes and the Abort/Retry question, routed to the host's handler
// (helmsor/HostHooks.h). Without one, the message goes to standard error and
// the question answers Abort at once.
#pragma once

#include <string>

#include "helmsor/HostHooks.h"

namespace helmsor {

void ShowMessage(const std::string& text);
DialogAnswer AskAbortRetry(const std::string& text);

// The progress painter the host offers, or nullptr.
ProgressPainter* HostProgressPainter();

// For tests and hosts linked with the framework directly: replaces what the
// host hooks would give (nullptr falls back to the hooks again).
void SetDialogHandler(DialogHandler* handler);
void SetProgressPainter(ProgressPainter* painter);

}  // namespace helmsor
