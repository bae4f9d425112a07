// Writes a small seed corpus for fuzz_http into the folder named on the command line: answers as servers
// give them (a body with its Content-Length, headers in mixed case and repeated, LF-only line ends, a
// status line without a reason, no body) and near-valid ones (a Content-Length above the body or not a
// number, a header block that never ends, header lines without ':').
#include <string>
#include <vector>

#include "tests/fuzz/FuzzSupport.h"

namespace {

using kelvra::fuzz::textBytes;

kelvra::fuzz::Seeds makeSeeds() {
    return {
        {"ok", textBytes("HTTP/1.0 200 OK\r\nContent-Length: 5\r\nContent-Type: text/plain\r\n\r\nhello")},
        {"repeated",
         textBytes(
             "HTTP/1.1 200 OK\r\nX-Dup: first\r\nx-DUP: second\r\nX-Empty:\r\nContent-Length:2\r\n\r\nhi")},
        {"lf", textBytes("HTTP/1.0 404 Not Found\nServer: t\nContent-Length: 3\n\nabc")},
        {"no-reason", textBytes("HTTP/1.0 204\r\n\r\n")},
        {"short-body", textBytes("HTTP/1.0 200 OK\r\nContent-Length: 50\r\n\r\nabc")},
        {"bad-length", textBytes("HTTP/1.0 200 OK\r\nContent-Length: 1x\r\n\r\nabc")},
        {"endless", textBytes("HTTP/1.0 200 OK\r\nContent-Length: 5\r\n")},
        {"colonless", textBytes("HTTP/1.0 500 Server Error\r\njunk line\r\n: no name\r\n\r\n")},
    };
}

} // namespace

int main(int argc, char** argv) {
    return kelvra::fuzz::seedProgram(argc, argv, makeSeeds);
}
