#pragma once
// The URL parser of the connection objects: scheme://host[:port][/file][?query].
#include <cstdint>

namespace kelvra {

class String;

// Fills the six outputs (each may point into a registered object: a collection during one of the
// allocations sees the outputs already stored):
// - protocol: the characters before "://";
// - host: from after "://" up to the port's ':' or the first '/', whichever the host ends at;
// - port: the decimal value (C atoi) between that ':' and the '/', 0 when the URL names none;
// - file: from the first '/' after the host up to the first '?' after it, empty when there is none;
// - query: from that '?' on, '?' included, or null;
// - ref: always null.
// A ':' that lies behind the first '/' belongs to the file, not to a port. A null url or one without
// "://" prints "ParseConnectionURL" with the stack trace and yields null Strings and port 0.
void ParseConnectionURL(String* url, String** protocol, String** host, int32_t* port, String** file,
                        String** query, String** ref);

} // namespace kelvra
