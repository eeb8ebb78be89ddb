// Users, TLS and rights as an administrator sets them up: with the program's own commands, and
// wbemcli as the client.
#include "e2e/OverHttp.hpp"

#include "support/ToolDouble.hpp"

#include <gmock/gmock.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>

namespace {

using test_support::ToolAnswer;
using test_support::ToolDouble;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

const std::string identity = "ZNX_SoftwareIdentity";
const std::string update = "ZNX_AvailableSoftwareUpdate";

class Access : public testing::Test {
protected:
    void SetUp() override {
        tool_.PlaysOtherwise(ToolAnswer());
        tool_.Plays("", ToolAnswer().Output("one\t1.0\tJan 2 2026 03:04\t\t0\n"));
        Run("printf 'reading\\n' | " CIMSERVER_PROGRAM " passwd rita --file " + File("passwords"));
        Run("printf 'writing\\n' | " CIMSERVER_PROGRAM " passwd walt --file " + File("passwords"));
        Run(CIMSERVER_PROGRAM " certificate --cert " + File("cert.pem") + " --key " +
            File("key.pem"));
        std::ofstream(File("cimserver.conf"))
            << "simple_auth.password_file = " << File("passwords")
            << "\nhttp_server.SSL_cert = " << File("cert.pem")
            << "\ncimserver.tls_key = " << File("key.pem")
            << "\ncimserver.writers = walt\ncimserver.failure_milliseconds = 1\n";
        server_.emplace(std::vector<std::string>{"--config", File("cimserver.conf"), "--tls-listen",
                                                 "127.0.0.1:0"});
    }

    std::string File(const std::string& name) const { return tool_.Directory() / name; }
    static void Run(const std::string& command) {
        const auto run = e2e::RunAtShell(command);
        EXPECT_EQ(run.exitCode, 0) << run.text;
    }
    /// `who` is `USER:PASSWORD@`, or empty.
    e2e::ClientRun WithTls(const std::string& who, const std::string& operation,
                           const std::string& object, const std::string& words = "",
                           const std::string& option = "-noverify") const {
        return e2e::RunAtShell("wbemcli " + option + " " + operation + " 'https://" + who +
                               "127.0.0.1:" + std::to_string(server_->TlsPort()) +
                               "/root/cimv2:" + object + "' " + words);
    }

    ToolDouble tool_;
    std::optional<test_support::ServerProcess> server_;
};

TEST_F(Access, AUserReadsOverTls) {
    const auto run = WithTls("rita:reading@", "ein", identity);
    EXPECT_EQ(run.exitCode, 0) << run.text;
    EXPECT_THAT(run.text, HasSubstr("/root/cimv2:" + identity + ".InstanceID=\"0\""));
}

TEST_F(Access, TheCertificateThatTheCommandMadeCanBeVerified) {
    const auto run = WithTls("rita:reading@", "ein", identity, "", "-cacert " + File("cert.pem"));
    EXPECT_EQ(run.exitCode, 0) << run.text;
    EXPECT_NE(WithTls("rita:reading@", "ein", identity, "", "").exitCode, 0)
        << "a certificate that nobody vouches for was believed";
}

TEST_F(Access, AHangUpShowsTheNewCertificate) {
    std::filesystem::copy_file(File("cert.pem"), File("old.pem"));
    Run(CIMSERVER_PROGRAM " certificate --replace --cert " + File("cert.pem") + " --key " +
        File("key.pem"));
    const auto isShown = [&](const std::string& file) {
        return WithTls("rita:reading@", "ein", identity, "", "-cacert " + File(file)).exitCode == 0;
    };
    EXPECT_TRUE(isShown("old.pem"));
    kill(server_->Pid(), SIGHUP);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!isShown("cert.pem") && std::chrono::steady_clock::now() < limit) {
    }
    EXPECT_TRUE(isShown("cert.pem"));
    EXPECT_FALSE(isShown("old.pem"));
}

TEST_F(Access, AUserReadsWithoutTlsOnLoopback) {
    const auto run = e2e::RunAtShell(
        "wbemcli ein 'http://rita:reading@127.0.0.1:" + std::to_string(server_->Port()) +
        "/root/cimv2:" + identity + "'");
    EXPECT_EQ(run.exitCode, 0) << run.text;
}

TEST_F(Access, WhoeverIsNoUserIsRefusedAndLogged) {
    EXPECT_THAT(WithTls("", "ein", identity).text, HasSubstr("Username/password required"));
    for (const std::string who : {"rita:wrongword@", "nobody:reading@"}) {
        const auto run = WithTls(who, "ein", identity);
        EXPECT_NE(run.exitCode, 0) << who;
        EXPECT_THAT(run.text, HasSubstr("Invalid username/password")) << who;
    }
    EXPECT_THAT(tool_.CommandLines(), IsEmpty());
    server_->Stop();
    EXPECT_THAT(server_->Log(), HasSubstr("refused user `rita` from 127.0.0.1"));
    EXPECT_THAT(server_->Log(), HasSubstr("refused user `nobody` from 127.0.0.1"));
    EXPECT_THAT(server_->Log(), Not(HasSubstr("wrongword")));
}

TEST_F(Access, AReaderMayCallNoMethodAndSetNothing) {
    const auto call = WithTls("rita:reading@", "cm", update, "GetProgress");
    EXPECT_THAT(call.text, HasSubstr("CIM_ERR_ACCESS_DENIED"));
    EXPECT_THAT(call.text, HasSubstr("rita may only read"));
    EXPECT_THAT(WithTls("rita:reading@", "di", update + ".InstanceID=\"0\"").text,
                HasSubstr("CIM_ERR_ACCESS_DENIED"));
    EXPECT_THAT(tool_.CommandLines(), IsEmpty());
}

TEST_F(Access, AWriterCallsMethods) {
    tool_.Plays("--status", ToolAnswer().Output("1\tHalf of it\n"));
    const auto call = WithTls("walt:writing@", "cm", update, "GetProgress");
    EXPECT_THAT(call.text, HasSubstr("GetProgress: 1, Status (string): Half of it"));
    EXPECT_THAT(tool_.CommandLines(), ElementsAre("/qv/bin/patchkeeper --status"));
}

TEST_F(Access, TheRequestLogNamesTheUser) {
    WithTls("rita:reading@", "ein", identity);
    server_->Stop();
    EXPECT_THAT(server_->Log(), testing::ContainsRegex("127\\.0\\.0\\.1 rita .*" + identity));
    EXPECT_THAT(server_->Log(), Not(HasSubstr("reading")));
}

} // namespace
