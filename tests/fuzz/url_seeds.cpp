// Writes a small seed corpus for fuzz_url into the folder named on the command line: URLs of the shapes
// the game and the connection classes use (http with and without port, path and query, a socket URL,
// an https URL, a user part, a bracketed host) and near-valid ones (no "://", a port of letters, a ':'
// in the path, an empty host), each as single bytes and one as UTF-16 with non-Latin characters.
#include <string>
#include <vector>

#include "tests/fuzz/FuzzSupport.h"

namespace {

std::vector<uint8_t> bytes(const std::string& url) {
    return kelvra::fuzz::withControl(0, kelvra::fuzz::textBytes(url));
}

std::vector<uint8_t> wide(const std::u16string& url) {
    std::vector<uint8_t> out{1};
    for (char16_t unit : url) {
        out.push_back(uint8_t(unit));
        out.push_back(uint8_t(unit >> 8));
    }
    return out;
}

kelvra::fuzz::Seeds makeSeeds() {
    const char* urls[] = {
        "http://www.example.com/",  "http://example.invalid:8080/scores/submit?name=a&score=12",
        "socket://127.0.0.1:5000",  "https://secure.example.com/x",
        "http://user@host:81/p?q",  "http://[::1]:8000/",
        "no scheme here",           "http://host:abc/x",
        "http://host/a:b/c?x:y",    "http:///path",
        "http://host:99999999999/",
    };
    kelvra::fuzz::Seeds seeds;
    int n = 0;
    for (const char* url : urls)
        seeds.push_back({"url" + std::to_string(n++), bytes(url)});
    seeds.push_back({"wide", wide(u"http://h\u00e9\u4e2d.example:80/\u20ac?\U0001F600")});
    return seeds;
}

} // namespace

int main(int argc, char** argv) {
    return kelvra::fuzz::seedProgram(argc, argv, makeSeeds);
}
