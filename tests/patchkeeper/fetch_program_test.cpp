// Fetches from this machine, and what keeps the state small.

#include <filesystem>
#include <string>

#include <gmock/gmock.h>

#include "patchkeeper/OnState.hpp"

namespace {

namespace fs = std::filesystem;
using patchkeeper_test::BundleContent;
using patchkeeper_test::MakeTestBundle;
using patchkeeper_test::Result;
using testing::EndsWith;
using testing::HasSubstr;
using testing::StartsWith;

class Fetch : public patchkeeper_test::OnState {
protected:
    void ExpectFailure(const std::string& arguments, int code, const std::string& sentence) const {
        const Result result = Run(arguments);
        EXPECT_EQ(result.exitCode, code) << arguments;
        EXPECT_EQ(result.output, "") << arguments;
        EXPECT_EQ(result.errors, "patchkeeper: " + sentence + ".\n") << arguments;
    }
    void SetElementManager(const std::string& url) const {
        directory_.Write("root/patchkeeper.conf", "allow_unsigned = true\nem_url = " + url + "\n");
    }
    std::ptrdiff_t HeldFiles() const {
        return std::distance(fs::directory_iterator(Root() / "bundles"), fs::directory_iterator());
    }
};

TEST_F(Fetch, OneBundleIsHeldAndTheStatusSaysSo) {
    const fs::path file = MakeTestBundle(At("demo.tar.gz"));
    const std::string bytes = std::to_string(fs::file_size(file));
    for (const char* option : {"--hd ", "--usb "}) {
        EXPECT_EQ(Output("--setinprogress"), "");
        EXPECT_EQ(Output("--status"), "1\t0 %, 0 of 0 bytes: waiting for the command\n");
        EXPECT_EQ(Output(option + file.string()), "");
        EXPECT_THAT(Output("--status"),
                    StartsWith("2\t100 %, " + bytes + " of " + bytes + " bytes: demo 1.0 "));
    }
    EXPECT_EQ(Output("--cache"), "demo\t1.0\tA demo\t6\t-\tAvailable\n");
    EXPECT_EQ(HeldFiles(), 1);
}

TEST_F(Fetch, RelativePathAndTheElementManagersDirectoryAreFetchedToo) {
    MakeTestBundle(At("em/one.tar.gz"));
    MakeTestBundle(At("em/two.tar.gz"), {.version = "2.0"});
    const Result result = InShell("cd " + At("em").string() + " && patchkeeper --hd one.tar.gz");
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(result.exitCode, 0);
    SetElementManager("file://" + At("em").string());
    EXPECT_EQ(Output("--em"), "");
    EXPECT_THAT(Output("--status"),
                HasSubstr("bytes: demo 1.0 is held already; demo 2.0 has been taken in\n"));
    EXPECT_EQ(Output("--cache"), "demo\t1.0\tA demo\t6\t-\tAvailable\n"
                                 "demo\t2.0\tA demo\t6\t-\tAvailable\n");
}

TEST_F(Fetch, ElementManagersOneBundleIsFetched) {
    SetElementManager("file://" + MakeTestBundle(At("em.tar.gz")).string());
    EXPECT_EQ(Output("--em"), "");
    EXPECT_THAT(Output("--cache"), EndsWith("Available\n"));
}

TEST_F(Fetch, DirectoryGivesItsBundlesAndNothingElse) {
    MakeTestBundle(At("stick/b.tar.gz"), {.name = "second"});
    MakeTestBundle(At("stick/a.tar.gz"), {.name = "first"});
    MakeTestBundle(At("stick/deeper/c.tar.gz"), {.name = "third"});
    directory_.Write("stick/readme.txt", "no bundle");
    fs::create_directory(At("stick/directory.tar.gz"));
    EXPECT_EQ(Output("--usb " + At("stick").string()), "");
    EXPECT_EQ(Output("--cache"), "first\t1.0\tA demo\t6\t-\tAvailable\n"
                                 "second\t1.0\tA demo\t6\t-\tAvailable\n");
}

TEST_F(Fetch, RefusedBundleInADirectoryFailsTheFetchButKeepsNoOtherOut) {
    directory_.Write("stick/a.tar.gz", "no bundle");
    MakeTestBundle(At("stick/b.tar.gz"));
    const Result result = Run("--usb " + At("stick").string());
    EXPECT_EQ(result.exitCode, 22);
    EXPECT_THAT(result.errors, StartsWith("patchkeeper: 1 of 2 bundles could not be taken in: " +
                                          At("stick/a.tar.gz").string()));
    EXPECT_THAT(Output("--status"), StartsWith("-1\t1 of 2 bundles could not be taken in: "));
    EXPECT_EQ(Output("--cache"), "demo\t1.0\tA demo\t6\t-\tAvailable\n");
}

TEST_F(Fetch, BundleWithAFaultIsHeldAsInvalidWithANote) {
    directory_.Write("root/patchkeeper.conf", "");
    const Result result = Run("--hd " + MakeTestBundle(At("demo.tar.gz")).string());
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.errors, "patchkeeper: note: demo 1.0 has been taken in but is not valid: it "
                             "is not signed.\n");
    EXPECT_EQ(Output("--cache"), "demo\t1.0\tA demo\t6\t-\tInvalid\n");
    EXPECT_THAT(Output("--status"), EndsWith("is not valid: it is not signed\n"));
}

TEST_F(Fetch, DirectoryWithoutABundleHasItsCodes) {
    fs::create_directory(At("empty"));
    const std::string sentence = "there is no update bundle in " + At("empty").string();
    ExpectFailure("--usb " + At("empty").string(), 33, sentence);
    ExpectFailure("--hd " + At("empty").string(), 33, sentence);
    SetElementManager("file://" + At("empty").string());
    ExpectFailure("--em", 23, sentence);
    EXPECT_EQ(Output("--status"), "-1\t" + sentence + "\n");
}

TEST_F(Fetch, PathThatIsNotThereHasTheCodeOfTheFetch) {
    const std::string path = At("none").string();
    const std::string sentence = path + " cannot be read: No such file or directory";
    ExpectFailure("--usb " + path, 22, sentence);
    ExpectFailure("--hd " + path, 14, sentence);
    SetElementManager("file://" + path);
    ExpectFailure("--em", 14, sentence);
}

TEST_F(Fetch, SentenceIsOneLineWhateverThePathHolds) {
    const Result result = Run("--hd '/no/such\n\tfile'");
    EXPECT_EQ(result.errors,
              "patchkeeper: /no/such  file cannot be read: No such file or directory.\n");
}

TEST_F(Fetch, FileThatIsNoBundleIsRefusedWithTheCodeOfTheFetch) {
    const std::string path = directory_.Write("text", "no bundle").string();
    for (const auto& [option, code] : {std::pair("--usb ", 22), std::pair("--hd ", 14)}) {
        const Result result = Run(option + path);
        EXPECT_EQ(result.exitCode, code);
        EXPECT_THAT(result.errors, StartsWith("patchkeeper: " + path));
        EXPECT_THAT(result.errors, testing::Not(HasSubstr("/incoming")));
    }
    EXPECT_EQ(HeldFiles(), 0);
    EXPECT_EQ(Output("--cache"), "");
}

TEST_F(Fetch, SizeLimitOfTheSettingsHolds) {
    const fs::path file = MakeTestBundle(At("demo.tar.gz"));
    directory_.Write("root/patchkeeper.conf", "size_limit = 100\n");
    ExpectFailure("--hd " + file.string(), 14,
                  file.string() + " has " + std::to_string(fs::file_size(file)) +
                      " bytes, more than the 100 of size_limit");
}

TEST_F(Fetch, ElementManagerThatIsNotSetOrNotOfferedEndsTheMark) {
    Output("--setinprogress");
    const std::string notSet = "em_url is not set in " + (Root() / "patchkeeper.conf").string();
    ExpectFailure("--em", 14, notSet);
    EXPECT_EQ(Output("--status"), "-1\t" + notSet + "\n");
    SetElementManager("gopher://user:secret@10.0.0.1/updates/");
    Output("--setinprogress");
    const std::string notOffered =
        "em_url: the URL begins with none of file:///, http://, https://, ftp:// and smb://";
    ExpectFailure("--em", 14, notOffered);
    EXPECT_EQ(Output("--status"), "-1\t" + notOffered + "\n");
}

TEST_F(Fetch, MarkOfACommandThatIsRefusedReadsAsFailed) {
    const struct {
        const char* arguments;
        int exitCode;
        const char* status;
    } rows[] = {
        {"--ftp user:secret@10.0.0.1 u p f", 11,
         "-1\tthe server's address is neither an IP address nor a host name\n"},
        {"--http 10.0.0.1 u p f maybe", 2,
         "-1\t--http: what follows the path is neither true nor false\n"},
        {"--apply demo 1.0", 15, "-1\tdemo 1.0 is not held on this machine\n"},
        {"--rback demo 1.0", 16, "-1\tdemo 1.0 is not applied\n"},
        {"--hd", 2, "-1\tthe command line of --hd was wrong\n"},
    };
    for (const auto& row : rows) {
        Output("--setinprogress");
        EXPECT_EQ(Run(row.arguments).exitCode, row.exitCode);
        EXPECT_EQ(Output("--status"), row.status);
    }
}

TEST_F(Fetch, WrongListLeavesTheMarkAlone) {
    Output("--setinprogress");
    EXPECT_EQ(Run("--cache 1").exitCode, 2);
    EXPECT_THAT(Output("--status"), StartsWith("1\t"));
}

TEST_F(Fetch, SecondMarkIsRefused) {
    Output("--setinprogress");
    ExpectFailure("--setinprogress", 12, "an operation has been announced and has not begun yet");
}

TEST_F(Fetch, ForgottenBundleIsGoneAndMayComeAgain) {
    Take({});
    Take({.version = "2.0"});
    EXPECT_EQ(Output("forget demo 1.0"), "");
    EXPECT_EQ(Output("--cache"), "demo\t2.0\tA demo\t6\t-\tAvailable\n");
    EXPECT_EQ(HeldFiles(), 1);
    Take({.text = "other\n"});
    EXPECT_EQ(HeldFiles(), 2);
}

TEST_F(Fetch, ScheduledBundleIsNotForgotten) {
    Take({});
    Sql("INSERT INTO schedules (bundle, apply_at) SELECT id, 2000000000 FROM bundles");
    ExpectFailure("forget demo 1.0", 12, "demo 1.0 is scheduled");
    EXPECT_EQ(HeldFiles(), 1);
}

TEST_F(Fetch, PruneRemovesWhatNobodyCanApply) {
    for (const char* version : {"1.0", "1.1", "1.2", "0.1", "0.2"}) {
        Take({.version = version});
    }
    Take({.name = "bad"});
    Sql("UPDATE bundles SET faults = 'torn' WHERE name = 'bad'");
    RecordApplied("demo", "1.1");
    Sql("INSERT INTO schedules (bundle, apply_at) SELECT id, 2000000000 FROM bundles WHERE version "
        "= '0.2'");
    EXPECT_EQ(Output("prune"), "demo 1.0 has been removed (Obsolete).\n"
                               "demo 0.1 has been removed (Obsolete).\n"
                               "bad 1.0 has been removed (Invalid).\n");
    EXPECT_EQ(Output("--cache"), "demo\t1.1\tA demo\t6\t-\tApplied\n"
                                 "demo\t1.2\tA demo\t6\t-\tAvailable\n"
                                 "demo\t0.2\tA demo\t6\t-\tObsolete\n");
    EXPECT_EQ(HeldFiles(), 3);
    EXPECT_EQ(Output("prune"), "");
}

TEST_F(Fetch, BundleCommandsUseTheSettings) {
    const std::string file = MakeTestBundle(At("demo.tar.gz")).string();
    EXPECT_EQ(Run("check " + file).exitCode, 0);
    directory_.Write("root/patchkeeper.conf", "");
    const Result unsignedBundle = Run("check " + file);
    EXPECT_EQ(unsignedBundle.exitCode, 12);
    EXPECT_THAT(unsignedBundle.output, HasSubstr("it is not signed"));
    directory_.Write("root/patchkeeper.conf", "colour = red\n");
    EXPECT_THAT(Run("check " + file).errors, HasSubstr("colour: there is no such item"));
}

} // namespace
