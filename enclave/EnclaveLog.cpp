/*
 * Hands each line to syslog at error priority, opening no log itself.
 */
#include "EnclaveLog.h"

#include <syslog.h>

void EnclaveLog::write(const std::string& line) {
    syslog(LOG_ERR, "%s", line.c_str());
}
