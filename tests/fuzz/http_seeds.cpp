// Writes a small seed corpus for fuzz_http into the folder named on the command line: answers as servers
// give them (a body with its Content-Length, headers in mixed case and repeated, LF-only line ends, a
// status line without a reason, no body) and near-valid ones (a Content-Length above the body or not a
// number, a header block that never ends, header lines without ':').
#include <cstdio>
#include <string>
#include <vector>

#include "tests/fuzz/FuzzSupport.h"

namespace {

std::vector<uint8_t> text(const std::string& s) {
    return {s.begin(), s.end()};
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    kelvra::fuzz::Seeds seeds = {
        {"ok", text("HTTP/1.0 200 OK\r\nContent-Length: 5\r\nContent-Type: text/plain\r\n\r\nhello")},
        {"repeated",
         text("HTTP/1.1 200 OK\r\nX-Dup: first\r\nx-DUP: second\r\nX-Empty:\r\nContent-Length:2\r\n\r\nhi")},
        {"lf", text("HTTP/1.0 404 Not Found\nServer: t\nContent-Length: 3\n\nabc")},
        {"no-reason", text("HTTP/1.0 204\r\n\r\n")},
        {"short-body", text("HTTP/1.0 200 OK\r\nContent-Length: 50\r\n\r\nabc")},
        {"bad-length", text("HTTP/1.0 200 OK\r\nContent-Length: 1x\r\n\r\nabc")},
        {"endless", text("HTTP/1.0 200 OK\r\nContent-Length: 5\r\n")},
        {"colonless", text("HTTP/1.0 500 Server Error\r\njunk line\r\n: no name\r\n\r\n")},
    };
    return kelvra::fuzz::writeSeeds(argv[1], seeds) ? 0 : 1;
}
