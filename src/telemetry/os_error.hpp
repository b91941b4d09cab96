#pragma once

#include <string>

namespace orvia::telemetry {

// The one place that turns an errno value into the text commands report:
// "<system description> (os error <number>)".
std::string os_error_text(int error_number);

}  // namespace orvia::telemetry
