/*
 * Sends each line to both outputs, with "%s" keeping percent signs literal.
 */
#include "platform/SystemLog.h"

#include <syslog.h>

#include <cstdio>

void SyslogLog::log(const std::string& line) {
    syslog(LOG_NOTICE, "%s", line.c_str());
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}
