#pragma once

#include <string>

// The library's diagnostics: one plain line to syslog and standard error. The text is data,
// never a format string.
namespace EnclaveLog {
void write(const std::string& line);
}
