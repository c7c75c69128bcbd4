/*
 * Writes lines to standard error straight through write(2); debug lines take the same route once
 * the environment lets them.
 */
#include "formats/base/Console.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

namespace console {

void writeLine(std::string_view line) {
    std::string out(line);
    out += '\n';
    std::size_t done = 0;
    // A write may take only part, so the rest follows.
    while (done < out.size()) {
        const ssize_t n = ::write(STDERR_FILENO, out.data() + done, out.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
}

void debugLine(std::string_view line) {
    if (std::getenv("TILORA_DEBUG")) writeLine(line);
}

}  // namespace console
