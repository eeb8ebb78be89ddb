// Fetches from an HTTP server, and from an HTTPS server.

#include <fstream>
#include <string>

#include <gmock/gmock.h>

#include "patchkeeper/network/OnNetwork.hpp"

namespace {

namespace fs = std::filesystem;
using patchkeeper_test::goodPassword;
using patchkeeper_test::MakeTestBundle;
using testing::AllOf;
using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

constexpr int port = 8080;

constexpr const char* configuration = R"(
ServerName 127.0.0.1
Listen 127.0.0.1:8080
Listen 127.0.0.1:8443
Mutex pthread
LoadModule mpm_event_module /usr/lib/apache2/modules/mod_mpm_event.so
LoadModule authn_core_module /usr/lib/apache2/modules/mod_authn_core.so
LoadModule authn_file_module /usr/lib/apache2/modules/mod_authn_file.so
LoadModule authz_core_module /usr/lib/apache2/modules/mod_authz_core.so
LoadModule authz_user_module /usr/lib/apache2/modules/mod_authz_user.so
LoadModule auth_basic_module /usr/lib/apache2/modules/mod_auth_basic.so
LoadModule alias_module /usr/lib/apache2/modules/mod_alias.so
LoadModule dir_module /usr/lib/apache2/modules/mod_dir.so
LoadModule autoindex_module /usr/lib/apache2/modules/mod_autoindex.so
LoadModule mime_module /usr/lib/apache2/modules/mod_mime.so
LoadModule rewrite_module /usr/lib/apache2/modules/mod_rewrite.so
LoadModule env_module /usr/lib/apache2/modules/mod_env.so
LoadModule ratelimit_module /usr/lib/apache2/modules/mod_ratelimit.so
LoadModule socache_shmcb_module /usr/lib/apache2/modules/mod_socache_shmcb.so
LoadModule ssl_module /usr/lib/apache2/modules/mod_ssl.so
PidFile "${BASE}/apache.pid"
ErrorLog "${BASE}/server.log"
CustomLog "${BASE}/requests.log" "%m %U %>s range=%{Range}i if-range=%{If-Range}i"
DocumentRoot "${BASE}/served"
TypesConfig /dev/null
AddType text/html .html
<Directory "${BASE}/served">
  Options Indexes
  Require all granted
</Directory>
<Location "/private">
  AuthType Basic
  AuthName "updates"
  AuthBasicProvider file
  AuthUserFile "${BASE}/users"
  Require valid-user
</Location>
<Location "/slow">
  SetOutputFilter RATE_LIMIT
  SetEnv rate-limit 200
</Location>
RewriteEngine on
RewriteCond %{REQUEST_METHOD} HEAD
RewriteRule ^/only-get - [R=405]
Redirect /moved http://127.0.0.1:8080/updates
Redirect /to-tls https://127.0.0.1:8443/updates
Redirect /to-plain http://127.0.0.1:8080/updates
RedirectMatch ^/round /round
<VirtualHost 127.0.0.1:8443>
  SSLEngine on
  SSLCertificateFile "${BASE}/server.pem"
</VirtualHost>
)";

class Http : public patchkeeper_test::OnNetwork {
protected:
    Http() {
        MakeCertificate("127.0.0.1");
        directory_.Write("apache.conf",
                         "Define BASE " + directory_.Path().string() + configuration);
        directory_.Write("users", "fetcher:{SHA}AnxQQdgr7huYOOgxl2sRnLeRXp4=\n"); // goodPassword
    }

    void StartServer() {
        Start({"/usr/sbin/apache2", "-X", "-f", At("apache.conf").string()}, port);
    }
    // For a server with that address, by an authority that nobody knows: itself.
    void MakeCertificate(const std::string& address) const {
        const std::string file = At("server.pem").string();
        const auto result = patchkeeper_test::Shell(
            "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 "
            "-subj /CN=test -addext subjectAltName=IP:" +
            address + " -keyout " + file + ".key -out " + file + ".crt && cat " + file + ".crt " +
            file + ".key > " + file);
        ASSERT_EQ(result.exitCode, 0) << result.errors;
    }
    void TrustServer() const {
        directory_.Write("root/patchkeeper.conf", "allow_unsigned = true\nca_file = " +
                                                      At("server.pem.crt").string() + '\n');
    }
    static std::string AsFetcher(const std::string& path) {
        return "--http 127.0.0.1 fetcher '" + std::string(goodPassword) + "' '" + path + "'";
    }
    static std::string AsNobody(const std::string& path) {
        return "--http 127.0.0.1 '' '' '" + path + "'";
    }
    void SetElementManager(const std::string& url) const {
        directory_.Write("root/patchkeeper.conf", "allow_unsigned = true\nem_url = " + url + "\n");
    }
};

TEST_F(Http, BundleIsFetchedByNobody) {
    const auto bundle = MakeTestBundle(Served() / "updates/a b.tar.gz");
    StartServer();
    Output("--setinprogress");
    EXPECT_EQ(Output(AsNobody(":8080/updates/a b.tar.gz") + " false"), "");
    ExpectHeld(bundle);
    const std::string bytes = std::to_string(fs::file_size(bundle));
    EXPECT_EQ(Output("--status"),
              "2\t100 %, " + bytes + " of " + bytes + " bytes: demo 1.0 has been taken in\n");
}

TEST_F(Http, BundleIsFetchedWithCredentials) {
    const auto bundle = MakeTestBundle(Served() / "private/a.tar.gz");
    StartServer();
    ExpectFailure(AsNobody(":8080/private/a.tar.gz"), 19,
                  "http://127.0.0.1:8080/private/a.tar.gz cannot be fetched: the user name or the "
                  "password is not accepted");
    ExpectFailure("--http 127.0.0.1 fetcher wrong :8080/private/a.tar.gz", 19,
                  "http://127.0.0.1:8080/private/a.tar.gz cannot be fetched: the user name or the "
                  "password is not accepted");
    EXPECT_EQ(Output(AsFetcher(":8080/private/a.tar.gz")), "");
    ExpectHeld(bundle);
    ExpectNoPassword();
}

TEST_F(Http, DirectoryGivesItsBundles) {
    MakeTestBundle(Served() / "two/b.tar.gz", {.name = "second"});
    MakeTestBundle(Served() / "two/a #1&.tar.gz", {.name = "first"});
    MakeTestBundle(Served() / "two/deeper/c.tar.gz", {.name = "third"});
    directory_.Write("served/two/readme", "no bundle");
    StartServer();
    for (const char* path : {":8080/two", ":8080/two/"}) {
        EXPECT_EQ(Output(AsNobody(path)), "") << path;
    }
    EXPECT_EQ(Output("--cache"), "first\t1.0\tA demo\t6\t-\tAvailable\n"
                                 "second\t1.0\tA demo\t6\t-\tAvailable\n");
}

TEST_F(Http, LinksOfAPageCountAsLongAsTheyStayOnTheServer) {
    const auto bundle = MakeTestBundle(Served() / "elsewhere/a.tar.gz");
    directory_.Write("served/page.html",
                     "<a href='http://127.0.0.2:8080/x.tar.gz'>x</a> <a href=mailto:x>x</a>"
                     "<a HREF = \"/elsewhere/a.tar.gz#top\">a</a>"
                     "<a href=elsewhere/../elsewhere/a.tar.gz>a</a>");
    StartServer();
    EXPECT_EQ(Output(AsNobody(":8080/page.html")), "");
    ExpectHeld(bundle);
}

TEST_F(Http, OneBadLinkKeepsNoOtherOut) {
    const auto bundle = MakeTestBundle(Served() / "b.tar.gz");
    directory_.Write("served/page.html", "<a href=a.tar.gz>a</a><a href=b.tar.gz>b</a>");
    StartServer();
    ExpectFailure(AsNobody(":8080/page.html"), 19,
                  "1 of 2 bundles could not be taken in: http://127.0.0.1:8080/a.tar.gz cannot be "
                  "fetched: there is nothing on the server");
    ExpectHeld(bundle);
}

TEST_F(Http, NothingThereHasItsCodes) {
    fs::create_directory(Served() / "empty");
    StartServer();
    ExpectFailure(AsNobody(":8080/empty/"), 23,
                  "there is no update bundle in http://127.0.0.1:8080/empty/");
    ExpectFailure(AsNobody(":8080/none.tar.gz"), 19,
                  "http://127.0.0.1:8080/none.tar.gz cannot be fetched: there is nothing on the "
                  "server");
}

TEST_F(Http, FileThatIsNoBundleIsRefusedAndNothingIsKept) {
    directory_.Write("served/text", "no bundle");
    StartServer();
    ExpectFailureLike(AsNobody(":8080/text"), 19,
                      StartsWith("patchkeeper: http://127.0.0.1:8080/text"));
    EXPECT_TRUE(fs::is_empty(Root() / "bundles"));
}

TEST_F(Http, ServerThatAnswersNoQuestionsIsFetchedFromToo) {
    MakeTestBundle(Served() / "only-get/a.tar.gz", {.name = "first"});
    const auto large = ServeLargeBundle("only-get/large");
    StartServer();
    EXPECT_EQ(Output(AsNobody(":8080/only-get/")), "");
    EXPECT_EQ(Output(AsNobody(":8080/only-get/large")), "");
    EXPECT_EQ(Output("--cache"), "first\t1.0\tA demo\t6\t-\tAvailable\n"
                                 "demo\t1.0\tA demo\t600000\t-\tAvailable\n");
    directory_.Write("root/patchkeeper.conf", "allow_unsigned = true\nsize_limit = 1000\n");
    ExpectFailure(AsNobody(":8080/only-get/large"), 19,
                  "http://127.0.0.1:8080/only-get/large has " +
                      std::to_string(fs::file_size(large)) +
                      " bytes, more than the 1000 of size_limit");
}

TEST_F(Http, RedirectIsFollowedWithinTheProtocolOnly) {
    const auto bundle = MakeTestBundle(Served() / "updates/a.tar.gz");
    TrustServer();
    StartServer();
    ExpectFailureLike(AsNobody(":8080/to-tls/a.tar.gz"), 19,
                      HasSubstr("http://127.0.0.1:8080/to-tls/a.tar.gz cannot be fetched: Protocol "
                                "\"https\" "));
    ExpectFailureLike(AsNobody(":8443/to-plain/a.tar.gz") + " true", 20,
                      HasSubstr("https://127.0.0.1:8443/to-plain/a.tar.gz cannot be fetched: "
                                "Protocol \"http\" "));
    ExpectFailureLike(AsNobody(":8080/round/a.tar.gz"), 19,
                      HasSubstr("Maximum (5) redirects followed"));
    EXPECT_EQ(Output("--cache"), "");
    EXPECT_EQ(Output(AsNobody(":8080/moved/a.tar.gz")), "");
    ExpectHeld(bundle);
}

TEST_F(Http, ServerThatIsNotThereIsAFailure) {
    const auto refused = [](const std::string& scheme) {
        return StartsWith("patchkeeper: " + scheme +
                          "://127.0.0.1:8080/a.tar.gz cannot be fetched: Failed to connect to "
                          "127.0.0.1 port 8080");
    };
    ExpectFailureLike(AsNobody(":8080/a.tar.gz"), 19, refused("http"));
    ExpectFailureLike(AsNobody(":8080/a.tar.gz") + " true", 20, refused("https"));
    ExpectFailureLike("--http no-such-host.invalid '' '' a.tar.gz", 19,
                      HasSubstr("Could not resolve host: no-such-host.invalid"));
}

TEST_F(Http, ProxyOfTheEnvironmentIsNotAsked) {
    const auto bundle = MakeTestBundle(Served() / "a.tar.gz");
    StartServer();
    const auto result =
        InShell("export http_proxy=http://127.0.0.1:9; patchkeeper " + AsNobody(":8080/a.tar.gz"));
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    ExpectHeld(bundle);
}

TEST_F(Http, ProgressOfASlowServerIsSeen) {
    const auto bundle = ServeLargeBundle("slow/large.tar.gz");
    StartServer();
    patchkeeper_test::Running fetch(Root(),
                                    {"--http", "127.0.0.1", "", "", ":8080/slow/large.tar.gz"});
    EXPECT_GE(PercentsOf(fetch).size(), 5U);
    EXPECT_EQ(fetch.Wait(), 0);
    ExpectHeld(bundle);
}

TEST_F(Http, PasswordIsOnNobodysCommandLineWhileItFetches) {
    constexpr const char* password = "in this test only"; // others may run meanwhile
    ServeLargeBundle("slow/watched.tar.gz");
    StartServer();
    patchkeeper_test::Running fetch(
        Root(), {"--http", "127.0.0.1", "fetcher", password, ":8080/slow/watched.tar.gz"});
    WaitUntilSomeIsThere(fetch);
    int seen = 0;
    for (const auto& process : fs::directory_iterator("/proc")) {
        const std::string words = patchkeeper_test::Contents(process.path() / "cmdline");
        EXPECT_THAT(words, Not(HasSubstr(password))) << process.path();
        seen += words.find(":8080/slow/watched.tar.gz") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(fetch.Wait(), 0);
}

TEST_F(Http, FullDiskKeepsNothing) {
    const auto bundle = ServeLargeBundle();
    StartServer();
    Output("prune"); // makes the database
    const auto result = InShell("ulimit -f 200; patchkeeper " + AsNobody(":8080/large.tar.gz"));
    EXPECT_EQ(result.exitCode, 19);
    EXPECT_EQ(result.errors,
              "patchkeeper: " + Partial().string() + " cannot be written: File too large.\n");
    EXPECT_TRUE(fs::is_empty(Root() / "bundles"));
    EXPECT_EQ(Output(AsNobody(":8080/large.tar.gz")), "");
    ExpectHeld(bundle);
}

TEST_F(Http, ProgramWithoutTheNetworkModuleSaysSo) {
    fs::create_directory(At("bin"));
    fs::copy_file(PATCHKEEPER_PROGRAM, At("bin/alone"));
    const auto result = InShell(At("bin/alone").string() + " " + AsNobody("a.tar.gz"));
    EXPECT_EQ(result.exitCode, 19);
    EXPECT_THAT(result.errors, StartsWith("patchkeeper: the network libraries cannot be loaded: "
                                          "libpatchkeeper_network.so"));
}

TEST_F(Http, FetchThatWasCutOffIsContinued) {
    const auto bundle = ServeLargeBundle("slow/large.tar.gz");
    const std::uint64_t left = CutOffAndFetchAgain(
        {"--http", "127.0.0.1", "", "", ":8080/slow/large.tar.gz"}, 19, [&] { StartServer(); });
    EXPECT_THAT(Log(), HasSubstr("GET /slow/large.tar.gz 206 range=bytes=" + std::to_string(left) +
                                 "- if-range=\\\""));
    ExpectHeld(bundle);
}

TEST_F(Http, ContinuedCopyThatTurnsOutBadIsFetchedAnew) {
    const auto bundle = ServeLargeBundle("slow/large.tar.gz");
    bool isSecond = false;
    CutOffAndFetchAgain({"--http", "127.0.0.1", "", "", ":8080/slow/large.tar.gz"}, 19, [&] {
        if (isSecond) { // as when the machine has lost some of it
            std::fstream(Partial(), std::ios::in | std::ios::out | std::ios::binary)
                .seekp(100'000)
                .write("lost", 4);
        }
        StartServer();
        isSecond = true;
    });
    EXPECT_THAT(Log(), testing::ContainsRegex("GET [^ ]* 206 .*\nGET [^ ]* 200 range=- "));
    ExpectHeld(bundle);
}

TEST_F(Http, ChangedFileIsFetchedAnew) {
    ServeLargeBundle("slow/large.tar.gz");
    bool isSecond = false;
    CutOffAndFetchAgain({"--http", "127.0.0.1", "", "", ":8080/slow/large.tar.gz"}, 19, [&] {
        if (isSecond) {
            MakeTestBundle(Served() / "slow/large.tar.gz",
                           {.text = "other, " + patchkeeper_test::Noise(600'000)});
        }
        StartServer();
        isSecond = true;
    });
    EXPECT_THAT(Log(), Not(HasSubstr(" 206 ")));
    ExpectHeld(Served() / "slow/large.tar.gz");
}

TEST_F(Http, AnotherFetchBeginsAnewAndPruneRemovesWhatIsLeft) {
    ServeLargeBundle("slow/large.tar.gz");
    const auto other = MakeTestBundle(Served() / "a.tar.gz");
    const auto cutOff = [&] {
        StartServer();
        patchkeeper_test::Running fetch(Root(),
                                        {"--http", "127.0.0.1", "", "", ":8080/slow/large.tar.gz"});
        WaitUntilSomeIsThere(fetch);
        KillServer();
        EXPECT_EQ(fetch.Wait(), 19);
        EXPECT_TRUE(fs::exists(Partial()));
    };
    cutOff();
    EXPECT_EQ(Output("prune"), "What had been fetched of http://127.0.0.1:8080/slow/large.tar.gz "
                               "has been removed.\n");
    EXPECT_TRUE(fs::is_empty(Root() / "bundles"));
    cutOff();
    StartServer();
    EXPECT_EQ(Output(AsNobody(":8080/a.tar.gz")), "");
    ExpectHeld(other);
}

TEST_F(Http, LargerThanTheLimitIsRefusedBeforeItIsFetched) {
    const auto bundle = ServeLargeBundle();
    directory_.Write("root/patchkeeper.conf", "allow_unsigned = true\nsize_limit = 1000\n");
    StartServer();
    ExpectFailure(AsNobody(":8080/large.tar.gz"), 19,
                  "http://127.0.0.1:8080/large.tar.gz has " +
                      std::to_string(fs::file_size(bundle)) +
                      " bytes, more than the 1000 of size_limit");
    EXPECT_THAT(Log(), Not(HasSubstr("GET ")));
    EXPECT_TRUE(fs::is_empty(Root() / "bundles"));
}

TEST_F(Http, CertificateIsChecked) {
    const auto bundle = MakeTestBundle(Served() / "a.tar.gz");
    StartServer();
    const std::string command = AsNobody(":8443/a.tar.gz") + " true";
    ExpectFailureLike(command, 20,
                      AllOf(StartsWith("patchkeeper: https://127.0.0.1:8443/a.tar.gz cannot be "
                                       "fetched: "),
                            HasSubstr("self-signed certificate")));
    EXPECT_EQ(Log(), "");
    TrustServer();
    EXPECT_EQ(Output(command), "");
    ExpectHeld(bundle);
}

TEST_F(Http, CertificateOfAnotherServerIsRefused) {
    MakeCertificate("127.0.0.2");
    MakeTestBundle(Served() / "a.tar.gz");
    TrustServer();
    StartServer();
    ExpectFailureLike(AsFetcher(":8443/a.tar.gz") + " true", 20,
                      HasSubstr("no alternative certificate subject name matches"));
    EXPECT_EQ(Log(), "");
}

TEST_F(Http, ProblemOfTheSettingsHasTheCodeOfTheProtocol) {
    directory_.Write("root/patchkeeper.conf", "colour = red\n");
    for (const auto& [flag, code] : {std::pair(" false", 19), std::pair(" true", 20)}) {
        const auto result = Run(AsNobody(":8080/a.tar.gz") + flag);
        EXPECT_EQ(result.exitCode, code);
        EXPECT_THAT(result.errors, EndsWith("colour: there is no such item.\n"));
    }
}

TEST_F(Http, ElementManagersUrlMayBeAnyServer) {
    const auto bundle = MakeTestBundle(Served() / "private/a.tar.gz");
    StartServer();
    SetElementManager("http://fetcher:s3cr3t%20pass@127.0.0.1:8080/private/");
    EXPECT_EQ(Output("--em"), "");
    ExpectHeld(bundle);
    SetElementManager("http://fetcher:wrong-one@127.0.0.1:8080/private/");
    ExpectFailure("--em", 14,
                  "http://127.0.0.1:8080/private/ cannot be fetched: the user name or the password "
                  "is not accepted");
    fs::create_directory(Served() / "empty");
    SetElementManager("http://127.0.0.1:8080/empty/");
    ExpectFailure("--em", 23, "there is no update bundle in http://127.0.0.1:8080/empty/");
}

} // namespace
