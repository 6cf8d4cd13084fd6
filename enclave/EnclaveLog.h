#pragma once

#include <string>

// The library's diagnostics: one plain line to syslog, under the caller's own name. Never to
// standard error, which belongs to the caller. The text is data, never a format string.
namespace EnclaveLog {
void write(const std::string& line);
}
