#include "EnclaveLog.h"

#include <cstdio>
#include <syslog.h>

void EnclaveLog::write(const std::string& line) {
    syslog(LOG_ERR, "%s", line.c_str());
    std::fprintf(stderr, "%s\n", line.c_str());
}
