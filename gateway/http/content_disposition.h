#pragma once

#include <string>
#include <string_view>

namespace orvia::gateway::http {

// A Content-Disposition value of `kind` ("inline" or "attachment") naming the file: an ASCII
// stand-in in filename and the exact UTF-8 name in filename*.
std::string content_disposition(std::string_view kind, const std::string& filename);

}  // namespace orvia::gateway::http
