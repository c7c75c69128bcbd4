/*
 * Sends each line to syslog and the console.
 */
#include "platform/SystemLog.h"

#include <syslog.h>

#include "formats/base/Console.h"

void SyslogLog::log(const std::string& line) {
    // The fixed format keeps a % in line literal.
    syslog(LOG_NOTICE, "%s", line.c_str());
    console::writeLine(line);
}
