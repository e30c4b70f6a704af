// Mail sending: the message record a recording back end receives, the desktop back end's arguments as a
// recording "xdg-email" script on PATH sees them, and the results of its exit statuses.
#include "online/mail_sending.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "test_support/temp_folder.h"

namespace {

// Puts a folder first on PATH for the test's life, and forgets the mail binding before and after.
class MailTest : public test_support::TempFolderTest {
protected:
    // PATH becomes the temporary folder alone, so a lookup through PATH finds just what the test
    // wrote there. A test that never calls Script therefore has no mail program, even on a machine
    // where xdg-email is installed.
    void SetUp() override {
        // getenv gives null when PATH is unset, which a std::string must not be built from. The
        // text is copied because the pointer may go stale once setenv runs.
        const char* path = std::getenv("PATH");
        oldPath = path ? path : "";
        ::setenv("PATH", dir.c_str(), 1);
        // Comes after the change of PATH, so that a program found through the old value cannot
        // carry over into the test.
        DescargaMAPI32();
    }
    // The binding also has to go after tests that installed a back end of their own: those lambdas
    // capture the test's locals by reference, and the locals are gone by now.
    void TearDown() override {
        ::setenv("PATH", oldPath.c_str(), 1);
        DescargaMAPI32();
    }
    // A "xdg-email" that writes each argument on a line of its own into args.txt and exits with status.
    void Script(int status) {
        // The script quotes "$@" so that an argument with spaces stays whole, and uses printf
        // because echo may treat a leading dash or a backslash specially. Its ">" empties args.txt
        // on each run, so the file holds the last send alone. The mode 0755 below is needed for
        // the file to be run as a program.
        const std::string file = P("xdg-email");
        test_support::Spit(file, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + P("args.txt") +
                                     "'\nexit " + std::to_string(status) + "\n");
        ::chmod(file.c_str(), 0755);
    }
    // Cuts the script's record at its newlines. An argument that itself contains a newline comes
    // back as two entries, which the expected lists have to allow for.
    std::vector<std::string> Arguments() {
        std::vector<std::string> out;
        const std::string text = test_support::Slurp(P("args.txt"));
        size_t a = 0;
        // For "--attach\n/x\n", b is 8 and gives "--attach", then a is 9 and b is 11 and gives
        // "/x"; from 12 no newline is found and the loop ends. Text after the last newline would
        // be dropped, but the script ends each argument with one.
        for (size_t b; (b = text.find('\n', a)) != std::string::npos; a = b + 1)
            out.push_back(text.substr(a, b - a));
        return out;
    }
    std::string oldPath;
    DString error;
};

TEST_F(MailTest, WithoutTheMailProgramEverySendFails) {
    // No script was written, so the send fails before any argument matters. The error text names
    // the DLL although a program is what was looked for.
    EXPECT_FALSE(EnviaMail_MAPI("", "", "a@b.cd", "s", "b", "", error, false));
    EXPECT_STREQ(error.c_str(), "Error: File MAPI32.DLL not found");
}

TEST_F(MailTest, TheMessageRecordHoldsWhatWasGiven) {
    std::vector<TMapiMessage> sent;
    // Runs parallel to sent: flags[i] belongs to sent[i].
    std::vector<uint32_t> flags;
    uint32_t logonFlags = 0;
    int logoffs = 0;
    TMapiBackend b;
    // Hands out session 9, an arbitrary value that logoff looks for later. logonFlags is
    // overwritten at each logon, so it shows the last one.
    b.logon = [&](uint32_t f, uintptr_t& s) {
        logonFlags = f;
        s = 9;
        return SUCCESS_SUCCESS;
    };
    b.sendMail = [&](uintptr_t, const TMapiMessage& m, uint32_t f) {
        // Stores a copy, so the record can be examined after the send has returned.
        sent.push_back(m);
        flags.push_back(f);
        return SUCCESS_SUCCESS;
    };
    b.logoff = [&](uintptr_t s) {
        // Counts a logoff only when it brings back the session that logon gave. The total of 2
        // below thus proves both that each send logs off and that the session is passed through
        // unchanged.
        logoffs += s == 9;
        return SUCCESS_SUCCESS;
    };
    SetMapiBackend(b);

    // A file and a subject alone are enough to send: sender, recipient and text are empty here.
    ASSERT_TRUE(EnviaMail_MAPI("", "", "", "Orvandal Files", "", "/data/a.gpx", error, false)) << error.c_str();
    // The opposite case: sender, recipient and text but a null file, with the last argument true
    // to ask for the dialog.
    ASSERT_TRUE(EnviaMail_MAPI("me@x.org", "Me", "you@y.org", "hi", "text", nullptr, error, true)) << error.c_str();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(logonFlags, MAPI_LOGON_UI | MAPI_NEW_SESSION);
    EXPECT_EQ(logoffs, 2);

    const TMapiMessage& onlyFile = sent[0];
    EXPECT_EQ(onlyFile.flags, MAPI_UNREAD | MAPI_RECEIPT_REQUESTED);
    // An empty address gives no recipient entry at all, not an entry with an empty address. The
    // empty sender below is likewise left out.
    EXPECT_TRUE(onlyFile.recips.empty());
    EXPECT_FALSE(onlyFile.originator.has_value());
    ASSERT_EQ(onlyFile.files.size(), 1u);
    EXPECT_STREQ(onlyFile.files[0].pathName.c_str(), "/data/a.gpx");
    // In MAPI, -1 means that the attachment has no set place within the text.
    EXPECT_EQ(onlyFile.files[0].position, -1);
    EXPECT_EQ(flags[0], 0u);

    const TMapiMessage& toSomeone = sent[1];
    ASSERT_EQ(toSomeone.recips.size(), 1u);
    EXPECT_EQ(toSomeone.recips[0].recipClass, MAPI_TO);
    EXPECT_STREQ(toSomeone.recips[0].address.c_str(), "you@y.org");
    // The call has no parameter for the recipient's name, so the record leaves it empty.
    EXPECT_TRUE(toSomeone.recips[0].name.IsEmpty());
    EXPECT_TRUE(toSomeone.files.empty());
    ASSERT_TRUE(toSomeone.originator.has_value());
    EXPECT_EQ(toSomeone.originator->recipClass, MAPI_ORIG);
    EXPECT_STREQ(toSomeone.originator->name.c_str(), "Me");
    EXPECT_STREQ(toSomeone.subject.c_str(), "hi");
    EXPECT_STREQ(toSomeone.noteText.c_str(), "text");
    EXPECT_EQ(flags[1], MAPI_DIALOG);
}

TEST_F(MailTest, AUserWhoCancelsCountsAsSentAndOtherResultsAreNamed) {
    struct Case {
        uint32_t result;
        bool ok;
        const char* error;
    };
    // A cancel counts as success with no error text. Results with a known name are reported by
    // that name, and 17, which has none here, appears as its number.
    for (const Case c :
         {Case{MAPI_USER_ABORT, true, ""}, Case{MAPI_E_FAILURE, false, "Error in MAPISendMail MAPI_E_FAILURE"},
          Case{MAPI_E_ATTACHMENT_NOT_FOUND, false, "Error in MAPISendMail MAPI_E_ATTACHMENT_NOT_FOUND"},
          Case{17, false, "Error in MAPISendMail 17"}}) {
        TMapiBackend b;
        b.logon = [](uint32_t, uintptr_t&) { return SUCCESS_SUCCESS; };
        // Captures c by reference, which holds because the back end is replaced in the next round,
        // or after the loop, before another send is made.
        b.sendMail = [&](uintptr_t, const TMapiMessage&, uint32_t) { return c.result; };
        b.logoff = [](uintptr_t) { return SUCCESS_SUCCESS; };
        SetMapiBackend(b);
        // Cleared so that the text compared below comes from this case and not from the one
        // before.
        error = "";
        EXPECT_EQ(EnviaMail_MAPI("", "", "a@b.cd", "s", "b", "", error, false), c.ok) << c.result;
        EXPECT_STREQ(error.c_str(), c.error);
    }
    TMapiBackend logonFails;
    // The logon fails while sendMail would succeed, so the false result shows that a failed logon
    // stops the send.
    logonFails.logon = [](uint32_t, uintptr_t&) { return uint32_t(3); };
    logonFails.sendMail = [](uintptr_t, const TMapiMessage&, uint32_t) { return SUCCESS_SUCCESS; };
    logonFails.logoff = [](uintptr_t) { return SUCCESS_SUCCESS; };
    SetMapiBackend(logonFails);
    EXPECT_FALSE(EnviaMail_MAPI("", "", "a@b.cd", "s", "b", "", error, false));
    EXPECT_STREQ(error.c_str(), "Error in MAPILogon 3");
    // A back end with no functions set is a different failure from a missing program, and has its
    // own text.
    SetMapiBackend(TMapiBackend{});
    EXPECT_FALSE(EnviaMail_MAPI("", "", "a@b.cd", "s", "b", "", error, false));
    EXPECT_STREQ(error.c_str(), "Error in MAPI32.DLL.");
}

TEST_F(MailTest, TheMailProgramGetsEachTextAsOneArgument) {
    Script(0);
    // The semicolon, quotes, spaces and newline would split or run as commands if the texts
    // reached a shell unquoted.
    ASSERT_TRUE(EnviaMail_MAPI("", "", "friend@mail.example", "walk; rm x", "line one\nline 'two'",
                               P("a b.gpx").c_str(), error, false))
        << error.c_str();
    // "line one" and "line 'two'" are one argument, shown as two entries because the script's
    // record is cut at newlines.
    EXPECT_EQ(Arguments(), (std::vector<std::string>{"--subject", "walk; rm x", "--body", "line one", "line 'two'",
                                                     "--attach", P("a b.gpx"), "friend@mail.example"}));

    // Empty texts drop their options altogether: no --subject, no --body and no address, just the
    // attachment.
    ASSERT_TRUE(EnviaMail_MAPI("", "", "", "", "", P("only.gpx").c_str(), error, false)) << error.c_str();
    EXPECT_EQ(Arguments(), (std::vector<std::string>{"--attach", P("only.gpx")}));
}

TEST_F(MailTest, TheMailProgramsExitStatusGivesTheResult) {
    struct Case {
        int status;
        bool ok;
        const char* error;
    };
    // Status 2 has an error of its own, while 1 and 4 both end as the general failure.
    for (const Case c : {Case{0, true, ""}, Case{2, false, "Error in MAPISendMail MAPI_E_ATTACHMENT_NOT_FOUND"},
                         Case{1, false, "Error in MAPISendMail MAPI_E_FAILURE"},
                         Case{4, false, "Error in MAPISendMail MAPI_E_FAILURE"}}) {
        Script(c.status);
        // Forgets the binding so that each status is tried from a new lookup of the script just
        // written.
        DescargaMAPI32();
        error = "";
        EXPECT_EQ(EnviaMail_MAPI("", "", "a@b.cd", "s", "", "", error, false), c.ok) << c.status;
        EXPECT_STREQ(error.c_str(), c.error) << c.status;
    }
}

} // namespace
