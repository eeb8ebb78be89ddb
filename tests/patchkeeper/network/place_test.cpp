// What names a place on a server.

#include <string>

#include <gmock/gmock.h>

#include "patchkeeper/network/Links.hpp"
#include "patchkeeper/network/Place.hpp"

namespace {

using patchkeeper::LinksOf;
using patchkeeper::NoPlace;
using patchkeeper::Place;
using patchkeeper::PlaceOf;
using patchkeeper::PlaceOfUrl;
using patchkeeper::Protocol;
using testing::ElementsAre;

std::string UrlOf(Protocol protocol, const std::string& path,
                  const std::string& address = "10.0.0.1") {
    return PlaceOf(protocol, address, {}, path).url;
}

std::string RefusalOf(const std::string& address, const std::string& path,
                      const patchkeeper::Credentials& credentials = {}) {
    try {
        PlaceOf(Protocol::Http, address, credentials, path);
    } catch (const NoPlace& noPlace) {
        return noPlace.what();
    }
    return "none";
}

TEST(PlaceTest, HttpPathStandsAsInAUrl) {
    EXPECT_EQ(UrlOf(Protocol::Http, "a/b.tar.gz"), "http://10.0.0.1/a/b.tar.gz");
    EXPECT_EQ(UrlOf(Protocol::Http, "/a/b.tar.gz"), "http://10.0.0.1/a/b.tar.gz");
    EXPECT_EQ(UrlOf(Protocol::Https, "a b\xC3\xA9%20?x=1&y"),
              "https://10.0.0.1/a%20b%C3%A9%20?x=1&y");
    EXPECT_EQ(UrlOf(Protocol::Http, ""), "http://10.0.0.1/");
}

TEST(PlaceTest, FtpAndSmbPathsAreThoseOfFiles) {
    EXPECT_EQ(UrlOf(Protocol::Ftp, "a b%20?#.tar.gz"), "ftp://10.0.0.1/a%20b%2520%3F%23.tar.gz");
    EXPECT_EQ(UrlOf(Protocol::Ftp, "/srv/a"), "ftp://10.0.0.1//srv/a");
    EXPECT_EQ(UrlOf(Protocol::Smb, "/share/a b%20"), "smb://10.0.0.1/share/a%20b%2520");
    EXPECT_EQ(UrlOf(Protocol::Smb, "\\\\share\\a"), "smb://10.0.0.1/share/a");
}

TEST(PlaceTest, PathMayBeginWithThePort) {
    EXPECT_EQ(UrlOf(Protocol::Http, ":8080/a"), "http://10.0.0.1:8080/a");
    EXPECT_EQ(UrlOf(Protocol::Http, ":8080"), "http://10.0.0.1:8080/");
    EXPECT_EQ(UrlOf(Protocol::Ftp, ":2121/a"), "ftp://10.0.0.1:2121/a");
    EXPECT_EQ(UrlOf(Protocol::Ftp, ":2121//a"), "ftp://10.0.0.1:2121//a");
    for (const char* path : {":", ":/a", ":0/a", ":65536/a", ":x/a", ":80x/a", ":-1/a"}) {
        EXPECT_EQ(RefusalOf("10.0.0.1", path), "what follows the colon is no port from 1 to 65535")
            << path;
    }
}

TEST(PlaceTest, AddressIsAHostAndNothingElse) {
    EXPECT_EQ(UrlOf(Protocol::Http, "a", "updates.example.org"), "http://updates.example.org/a");
    EXPECT_EQ(UrlOf(Protocol::Http, "a", "::1"), "http://[::1]/a");
    EXPECT_EQ(UrlOf(Protocol::Http, ":80/a", "[fe80::1]"), "http://[fe80::1]:80/a");
    for (const char* address : {"", "-x", "a b", "user:secret@host", "user@host", "host/path",
                                "a?b", "a#b", "[host]", "[]", "host\n", "h%20st"}) {
        EXPECT_EQ(RefusalOf(address, "a"),
                  "the server's address is neither an IP address nor a host name")
            << address;
    }
}

TEST(PlaceTest, ControlCharactersAreRefused) {
    EXPECT_EQ(RefusalOf("host", "a\r\nDELE b"), "the path holds a control character");
    EXPECT_EQ(RefusalOf("host", "a", {"u\n", "p"}),
              "the user name or the password holds a control character");
    EXPECT_EQ(RefusalOf("host", "a", {"u", "p\x7F"}),
              "the user name or the password holds a control character");
}

TEST(PlaceTest, UrlIsTakenApart) {
    const Place place = PlaceOfUrl("https://me:s%40cret:@host:8443/a%20b?x#y");
    EXPECT_EQ(place.protocol, Protocol::Https);
    EXPECT_EQ(place.url, "https://host:8443/a%20b?x");
    EXPECT_EQ(place.credentials.user, "me");
    EXPECT_EQ(place.credentials.password, "s@cret:");
    EXPECT_EQ(PlaceOfUrl("smb://host/share").protocol, Protocol::Smb);
    EXPECT_EQ(PlaceOfUrl("ftp://me@host").url, "ftp://host/");
    EXPECT_EQ(PlaceOfUrl("http://[::1]:80/a").url, "http://[::1]:80/a");
    EXPECT_EQ(PlaceOfUrl("http://host?a@b").url, "http://host/?a@b");
}

TEST(PlaceTest, WhatIsNoUrlIsRefusedWithoutSayingThePassword) {
    for (const char* url :
         {"", "gopher://me:secret@host/", "http:/me:secret@host", "http://me:secret@/a",
          "http://me:secret@host:x/a", "http://me:secret%2@host/a", "http://me:secret%0A@host/a",
          "http://me:secret@ho st/a"}) {
        try {
            PlaceOfUrl(url);
            ADD_FAILURE() << url << " is taken";
        } catch (const NoPlace& noPlace) {
            EXPECT_THAT(noPlace.what(), testing::Not(testing::HasSubstr("secret"))) << url;
        }
    }
}

TEST(Links, OfAllKindsOfQuotesAreFound) {
    EXPECT_THAT(LinksOf("<a href=\"a\">x</a><A\nHREF='b'><a class=x href = c><a href=d class=y>"),
                ElementsAre("a", "b", "c", "d"));
    EXPECT_THAT(LinksOf("<a href=\"a&amp;b&#39;c\">"), ElementsAre("a&b'c"));
}

TEST(Links, WhatIsNoLinkIsNotFound) {
    EXPECT_THAT(LinksOf(""), ElementsAre());
    EXPECT_THAT(LinksOf("href"), ElementsAre());
    EXPECT_THAT(LinksOf("<a data-href=\"x\">"), ElementsAre());
    EXPECT_THAT(LinksOf("<a href>x</a> <a href=>"), ElementsAre());
    EXPECT_THAT(LinksOf("<a href=\"not closed"), ElementsAre("not closed"));
}

} // namespace
