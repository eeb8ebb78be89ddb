#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace patchkeeper {

enum class Protocol { Ftp, Http, Https, Smb };

// An empty user stands for none: nobody logs in, or as anonymous.
struct Credentials {
    std::string user;
    std::string password;
};

// A file or directory on a server. The URL (RFC 3986) is without credentials, so that it may stand
// in lists, sentences and the state.
struct Place {
    Protocol protocol = Protocol::Http;
    std::string url;
    Credentials credentials;
};

// What was given names no place; what() says why, without a full stop and without the credentials.
class NoPlace : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

// From the words of a command. The address is an IP address or a host name. A path that begins
// with `:PORT` says so of the server's port; a slash ends it. With HTTP the rest of the path stands
// as in a URL; with FTP and SMB it is the path of a file, `%` and `?` included. An FTP path that
// begins with a slash is taken from the server's root, another from where the user's log-in leads;
// with SMB the first part is the share. Throws NoPlace.
Place PlaceOf(Protocol protocol, const std::string& address, const Credentials& credentials,
              const std::string& path);

// From a URL of the form http://USER:PASSWORD@HOST:PORT/PATH; likewise https, ftp and smb. All
// but the scheme and the host may be missing. Throws NoPlace.
Place PlaceOfUrl(const std::string& url);

// A text in which %XX stands for what cannot stand by itself. Throws NoPlace when the digits are
// missing or stand for a control character.
std::string WithoutPercents(const std::string& text);
// The reverse. Besides letters, digits and `-._~`, what `kept` has stands for itself.
std::string WithPercents(std::string_view text, std::string_view kept);

} // namespace patchkeeper
