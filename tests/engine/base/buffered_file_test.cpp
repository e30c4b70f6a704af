// Tests of TFicheroZVK opening modes, the commit of temporary copies, backups, errors, the read
// window, raw transfers, copies and in-file moves.
#include "base/buffered_file.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <cstdint>
#include <stdexcept>
#include <vector>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/progress_monitor.h"
#include "base/vectors.h"
#include "platform/file_system.h"
#include "test_support/temp_folder.h"

namespace {

using test_support::Exists;
using test_support::Slurp;
using test_support::Spit;
using test_support::TempCopiesBeside;

// 0x112 and 0x12 differ in the 0x100 bit alone, so that bit selects the temporary copy.
constexpr uint32_t kWriteBinTemp = 0x112; // write binary through a temporary copy
constexpr uint32_t kWriteBin = 0x12;
constexpr uint32_t kReadBin = 0x11;

class BufferedFile : public test_support::TempFolderTest {};

// A true result does not prove that the bytes reached the disk, because they may still be
// buffered. Tests about failing writes therefore also check the close. The cast limits a single
// call to what an int32_t can hold.
bool WriteAll(TFicheroZVK& f, const std::string& bytes) {
    return f.GuardaBytes(bytes.data(), static_cast<int32_t>(bytes.size()));
}

TEST_F(BufferedFile, TemporaryCopyLeavesOldFileUntilCommit) {
    std::string p = P("data.bin");
    Spit(p, "old contents");
    TFicheroZVK f;
    ASSERT_TRUE(f.Abre(p.c_str(), kWriteBinTemp));
    ASSERT_TRUE(WriteAll(f, "new"));
    // Flushing first sends the new bytes out of the buffer. Without it, the unchanged target below
    // could merely mean that nothing had been written yet.
    ASSERT_TRUE(f.Flush());
    EXPECT_EQ(Slurp(p), "old contents");
    EXPECT_EQ(TempCopiesBeside(p).size(), 1u);
    DString error;
    // The true argument asks for the commit: the copy takes the place of the target and its
    // temporary name disappears.
    ASSERT_TRUE(f.CierraEx(true, &error)) << error.c_str();
    EXPECT_EQ(Slurp(p), "new");
    EXPECT_TRUE(TempCopiesBeside(p).empty());
}

TEST_F(BufferedFile, CommittedCopyKeepsTheOldPermissions) {
    std::string p = P("private.ini");
    Spit(p, "secret=1");
    // Owner-only access is stricter than the usual default for new files. A copy that replaced the
    // target without taking over its permissions would open the file to others.
    std::filesystem::permissions(p, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    TFicheroZVK f;
    ASSERT_TRUE(f.Abre(p.c_str(), kWriteBinTemp));
    WriteAll(f, "secret=2");
    ASSERT_TRUE(f.Cierra());
    EXPECT_EQ(Slurp(p), "secret=2");
    EXPECT_EQ(std::filesystem::status(p).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(BufferedFile, DiscardedTemporaryCopyLeavesNothingBehind) {
    std::string p = P("data.bin");
    Spit(p, "old");
    TFicheroZVK f;
    ASSERT_TRUE(f.Abre(p.c_str(), kWriteBinTemp));
    WriteAll(f, "garbage");
    // Discarding on request is not a failure, so the close still answers true.
    EXPECT_TRUE(f.CierraEx(false));
    EXPECT_EQ(Slurp(p), "old");
    EXPECT_TRUE(TempCopiesBeside(p).empty());
}

TEST_F(BufferedFile, KilledWriterLeavesOldFileWhole) {
    std::string p = P("track.trk");
    Spit(p, std::string(5000, 'o'));
    // The writer runs in a child process so that it can die without its destructors. _exit skips
    // them, and the parent then looks at what is really on disk.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        TFicheroZVK f;
        if (!f.Abre(p.c_str(), kWriteBinTemp)) _exit(2);
        WriteAll(f, std::string(3000, 'n'));
        // _exit does not empty user-space buffers, so this puts part of the new contents on disk
        // before the death.
        f.Flush();
        _exit(0); // dies half-way: no close, no commit
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Slurp(p), std::string(5000, 'o'));
}

TEST_F(BufferedFile, FailedWriteOfTemporaryCopyNeverReplacesTheOldFile) {
    std::string p = P("settings.ini");
    Spit(p, "precious");
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The file size limit stands in for a full disk.
        signal(SIGXFSZ, SIG_IGN);
        // The limit of 4096 bytes is far below the 100000 written. With SIGXFSZ ignored the write
        // returns an error instead of killing the child, and setting the limit in the child leaves
        // the test process unaffected.
        struct rlimit lim = {4096, 4096};
        setrlimit(RLIMIT_FSIZE, &lim);
        TFicheroZVK f;
        if (!f.Abre(p.c_str(), kWriteBinTemp)) _exit(2);
        // The result is ignored because the failure may show here or at the close. What matters is
        // that CierraEx does not commit.
        WriteAll(f, std::string(100000, 'x'));
        DString error;
        bool closed = f.CierraEx(true, &error);
        // The exit status carries the result to the parent: 0 for a failed close with a text, 3
        // for a close that claimed success, 4 for a failure without a text. Status 2 above means
        // that the open failed.
        _exit(closed ? 3 : (error.strlen() > 0 ? 0 : 4));
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Slurp(p), "precious");
    EXPECT_TRUE(TempCopiesBeside(p).empty());
}

// A writer that leaves by an exception never closes its file: the destructor throws the half-written copy
// away and the old file stays whole, also when the writer had flushed part of it.
TEST_F(BufferedFile, WriterThatThrowsHalfWayKeepsTheOldFile) {
    std::string p = P("walk.gpx");
    Spit(p, "the old walk");
    // The file object lives inside the lambda, so unwinding destroys it before the checks below
    // look at the folder. If the open fails the lambda returns without throwing, and EXPECT_THROW
    // reports that.
    auto writer = [&] {
        TFicheroZVK f;
        if (!f.Abre(p.c_str(), kWriteBinTemp)) return;
        WriteAll(f, "PARTIAL-");
        f.Flush();
        throw std::runtime_error("out of points");
    };
    EXPECT_THROW(writer(), std::runtime_error);
    EXPECT_EQ(Slurp(p), "the old walk");
    EXPECT_TRUE(TempCopiesBeside(p).empty());
}

// Every save makes a new copy with a name of its own, created exclusively: a link planted at the old fixed
// name or anything else beside the target is never written through, and two saves at once never share a copy.
TEST_F(BufferedFile, TemporaryCopyIsANewFileOfItsOwn) {
    std::string p = P("route.rte");
    std::string victim = P("victim.txt");
    Spit(victim, "not yours");
    // Opening this name for writing would follow the link and overwrite victim.txt.
    std::filesystem::create_symlink(victim, p + ".$$$");
    TFicheroZVK a, b;
    ASSERT_TRUE(a.Abre(p.c_str(), kWriteBinTemp));
    ASSERT_TRUE(b.Abre(p.c_str(), kWriteBinTemp));
    std::vector<std::string> copies = TempCopiesBeside(p);
    ASSERT_EQ(copies.size(), 3u); // the planted link (a link, not a file: left alone) and the two copies
    // The planted link is skipped wherever it stands among the first two names, so either of the
    // real copies will do for the name checks.
    std::string mine = copies[0] == "route.rte.$$$" ? copies[1] : copies[0];
    // rfind with position 0 tests for a prefix. The name is the target's, then ".$$$", the process
    // number, a dash and six more characters, which the length check below counts.
    EXPECT_EQ(mine.rfind("route.rte.$$$" + std::to_string(getpid()) + "-", 0), 0u) << mine;
    EXPECT_EQ(mine.size(), std::string("route.rte.$$$-").size() + std::to_string(getpid()).size() + 6);
    WriteAll(a, "first");
    WriteAll(b, "second");
    // Both copies are complete and separate, so each commit replaces the whole target and the
    // later close decides the final contents.
    ASSERT_TRUE(a.Cierra());
    EXPECT_EQ(Slurp(p), "first");
    ASSERT_TRUE(b.Cierra());
    EXPECT_EQ(Slurp(p), "second");
    EXPECT_EQ(Slurp(victim), "not yours");
    EXPECT_EQ(TempCopiesBeside(p), std::vector<std::string>{"route.rte.$$$"});
}

// A save killed half way leaves its copy; the next save of the same file removes it, and removes no copy of a
// writer that still runs, no folder and nothing of another file.
TEST_F(BufferedFile, NextSaveRemovesWhatKilledSavesLeft) {
    std::string p = P("track.trk");
    Spit(p, "old");
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        TFicheroZVK f;
        if (!f.Abre(p.c_str(), kWriteBinTemp)) _exit(2);
        WriteAll(f, std::string(3000, 'n'));
        f.Flush();
        _exit(0); // killed: no close
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // This confirms that the dead child really left a copy. Otherwise the cleanup checked below
    // would have nothing to remove.
    ASSERT_EQ(TempCopiesBeside(p).size(), 1u);
    Spit(p + ".$$$", "an older version's leftover");
    // The folder's name begins like a leftover, so matching names alone is not enough: the cleanup
    // has to leave folders in place.
    std::filesystem::create_directory(p + ".$$$dir");
    // The dead child's number marks this copy as abandoned too, so the different target name is
    // the sole reason to keep it.
    const std::string other = P("other.trk.$$$" + std::to_string(child) + "-abcdef"); // its writer died too
    Spit(other, "another file's");

    TFicheroZVK running; // a save of this process still writing
    ASSERT_TRUE(running.Abre(p.c_str(), kWriteBinTemp));
    // The list is taken after the open, which has already done its cleaning. Two names should
    // remain: the running writer's own copy and the folder.
    const std::vector<std::string> before = TempCopiesBeside(p);
    std::vector<std::string> kept;
    for (const std::string& n : before)
        if (n.rfind("track.trk.$$$" + std::to_string(getpid()) + "-", 0) == 0 || n == "track.trk.$$$dir")
            kept.push_back(n);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(before.size(), 2u) << "the dead writer's copy and the plain leftover went";
    // This second save comes from the same process while the first is still open. Its cleanup must
    // see that the process number belongs to a live writer and spare that copy.
    TFicheroZVK next;
    ASSERT_TRUE(next.Abre(p.c_str(), kWriteBinTemp));
    WriteAll(next, "new");
    ASSERT_TRUE(next.Cierra());
    // The commit used up the copy made by this save, so the folder is back to the two names kept
    // before.
    EXPECT_EQ(TempCopiesBeside(p), kept);
    EXPECT_TRUE(Exists(other));
    // The first save is discarded last, and dropping its copy must not disturb what the second one
    // committed.
    running.CierraEx(false);
    EXPECT_EQ(Slurp(p), "new");
}

TEST_F(BufferedFile, FullDiskIsReportedNotSuccess) {
    // /dev/full can be opened, but writes to it fail as on a full disk. The two modes run the same
    // check with and without the 0x1000 bit, which selects the system back end.
    for (uint32_t mode : {kWriteBin, 0x1012u}) {
        TFicheroZVK f;
        ASSERT_TRUE(f.Abre("/dev/full", mode)) << mode;
        bool wrote = WriteAll(f, std::string(10000, 'x'));
        DString error;
        // The write may answer true while its bytes are still in a buffer, so the close is the
        // last chance to report the loss and must answer false with the text.
        bool closed = f.CierraEx(true, &error);
        EXPECT_FALSE(wrote && closed) << mode;
        EXPECT_FALSE(closed) << mode;
        EXPECT_STREQ(error.c_str(), "Error writing /dev/full file.") << mode;
    }
}

TEST_F(BufferedFile, BackupsKeepTheFirstCopy) {
    std::string p = P("route.rte");
    Spit(p, "v1");
    // The first save backs up "v1". The second finds route.BAK already there and must leave it,
    // although the target then holds "v2".
    for (const char* next : {"v2", "v3"}) {
        TFicheroZVK f;
        ASSERT_TRUE(f.Abre(p.c_str(), kWriteBinTemp | TFicheroZVK::kBakExt));
        WriteAll(f, next);
        ASSERT_TRUE(f.Cierra());
        EXPECT_EQ(Slurp(p), next);
        EXPECT_EQ(Slurp(P("route.BAK")), "v1");
    }
    // Without a temporary copy the backup is taken when the file is opened; 0x200 appends ".BAK".
    TFicheroZVK g;
    // The appended form gives route.rte.BAK, a name not used so far, so it receives the current
    // "v3". It is checked before any write because the backup belongs to the open.
    ASSERT_TRUE(g.Abre(p.c_str(), kWriteBin | TFicheroZVK::kBakAnyade));
    EXPECT_EQ(Slurp(p + ".BAK"), "v3");
    WriteAll(g, "v4");
    ASSERT_TRUE(g.Cierra());
    EXPECT_EQ(Slurp(p), "v4");
}

TEST_F(BufferedFile, ReadOnlyTargetIsRefusedWithItsText) {
    std::string p = P("locked.wpt");
    Spit(p, "keep");
    ASSERT_TRUE(orvan_platform::SetReadOnly(p.c_str()));
    TFicheroZVK f;
    // The temporary mode needs its own check: on POSIX systems a rename over a read-only file
    // depends on the folder's permissions, so the commit could replace the file without an error.
    for (uint32_t mode : {kWriteBin, kWriteBinTemp}) {
        DString error;
        EXPECT_FALSE(f.Abre(p.c_str(), mode, &error));
        EXPECT_EQ(std::string(error.c_str()), "Error writing " + p + " file. Error, file is ReadOnly.");
        EXPECT_FALSE(f.Abierto());
    }
    EXPECT_EQ(Slurp(p), "keep");
    ASSERT_TRUE(orvan_platform::ClearReadOnly(p.c_str()));
    // The same object opens the file once the flag is cleared, so the refusals left no state
    // behind.
    ASSERT_TRUE(f.Abre(p.c_str(), kWriteBin));
    WriteAll(f, "changed");
    ASSERT_TRUE(f.Cierra());
    EXPECT_EQ(Slurp(p), "changed");
}

TEST_F(BufferedFile, SecondOpenFailsAndKeepsTheFirst) {
    std::string a = P("a.bin"), b = P("b.bin");
    TFicheroZVK f;
    ASSERT_TRUE(f.Abre(a.c_str(), kWriteBinTemp));
    DString error;
    EXPECT_FALSE(f.Abre(b.c_str(), kWriteBin, &error));
    EXPECT_STREQ(error.c_str(), " file already oppened.");
    // The refused open must not have touched the file in use, so it still accepts bytes and
    // commits. The second name must not have been created either.
    WriteAll(f, "first");
    ASSERT_TRUE(f.Cierra());
    EXPECT_EQ(Slurp(a), "first");
    EXPECT_FALSE(Exists(b));
}

TEST_F(BufferedFile, MissingFileAndReplacedMessageFormats) {
    std::string p = P("missing.gpx");
    TFicheroZVK f;
    DString error;
    EXPECT_FALSE(f.Abre(p.c_str(), kReadBin, &error));
    EXPECT_EQ(std::string(error.c_str()), "Error: " + p + " File not found");
    // A constructor cannot answer false, so a failed open arrives as a thrown text.
    EXPECT_THROW(TFicheroZVK(p.c_str(), kReadBin), const char*);

    std::string translated = "Fichero %s no encontrado";
    ASSERT_TRUE(TFicheroZVK::SetErrMsgs(translated.c_str(), "Error escribiendo %s."));
    // The new text has the same length and overwrites the string's own buffer. A stored pointer
    // would now show '#' characters in the next message.
    translated.assign(translated.size(), '#'); // the language text goes away; the copy stays
    EXPECT_FALSE(f.Abre(p.c_str(), kReadBin, &error));
    EXPECT_EQ(std::string(error.c_str()), "Fichero " + p + " no encontrado");
    // A replacement that would read other arguments is refused.
    EXPECT_FALSE(TFicheroZVK::SetErrMsgs("%d %s", "%s"));
    // The formats are filled with a single file name, so a second %s would read an argument that
    // was not passed.
    EXPECT_FALSE(TFicheroZVK::SetErrMsgs("%s %s", "%s"));
    // The messages are shared by the whole process. Restoring them keeps later tests that compare
    // the English texts independent of this one.
    ASSERT_TRUE(TFicheroZVK::SetErrMsgs("Error: %s File not found", "Error writing %s file."));
}

TEST_F(BufferedFile, StreamModeWithoutUpdateThrowsAndStaysClosed) {
    std::string p = P("x.bin");
    Spit(p, "abc");
    TFicheroZVK f;
    try {
        f.Abre(p.c_str(), 0x3);
        FAIL() << "no exception";
    } catch (const char* text) {
        EXPECT_STREQ(text, "Error en TFicheroZVK::Abre");
    }
    EXPECT_FALSE(f.Abierto());
    EXPECT_FALSE(f.Abre(p.c_str(), 0x1003)); // the system back end answers false instead
    // Neither the exception nor the false answer may leave the object half open, so it must still
    // be able to open the file normally.
    EXPECT_TRUE(f.Abre(p.c_str(), kReadBin));
    EXPECT_EQ(Slurp(p), "abc");
}

std::string Pattern(size_t n) {
    std::string s(n, 0);
    // The i / 251 term shifts the values by one in each block of 251 bytes, so neighbouring blocks
    // differ. Byte 0 is 0 and byte 65536 is 185, so a read from the wrong 64 KB window does not
    // match by chance.
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>((i * 7 + i / 251) % 251);
    return s;
}

TEST_F(BufferedFile, ReadWindowReloadsAcrossItsEnd) {
    const size_t size = 200 * 1024;
    std::string p = P("big.bin");
    std::string data = Pattern(size);
    Spit(p, data);
    TFicheroZVK f;
    ASSERT_TRUE(f.Abre(p.c_str(), 0x1011));
    EXPECT_EQ(f.FileSize64(), static_cast<int64_t>(size));
    // Reads that straddle the 64 KB window boundaries and the end.
    struct Read {
        int64_t pos;
        // {65530, 12} has six bytes on each side of 65536, and {131070, 4} has two on each side of
        // 131072. Then come exactly one window, a read larger than a window, the last nine bytes
        // and a jump back to the start.
        int32_t n;
    } reads[] = {{0, 16}, {65530, 12}, {131070, 4}, {65536, 65536}, {10, 70000}, {size - 9, 9}, {3, 1}};
    for (const Read& r : reads) {
        std::string buf(static_cast<size_t>(r.n), 0);
        ASSERT_TRUE(f.LeeBytesPos(r.pos, buf.data(), r.n)) << r.pos;
        EXPECT_EQ(buf, data.substr(static_cast<size_t>(r.pos), static_cast<size_t>(r.n))) << r.pos;
        // A positioned read also moves the current place to just after the bytes it returned.
        EXPECT_EQ(f.PosActual64(), r.pos + r.n);
    }
    ASSERT_TRUE(f.Posicionate64(size - 2));
    char two[2];
    EXPECT_FALSE(f.eof());
    ASSERT_TRUE(f.LeeBytes(two, 2));
    // eof() is true as soon as the place reaches the size. It does not wait for a failed read, as
    // C's feof does.
    EXPECT_TRUE(f.eof());
    EXPECT_EQ(f.PosActual64(), static_cast<int64_t>(size));
    EXPECT_FALSE(f.LeeBytes(two, 1));
    // Going back still works after reaching the end.
    ASSERT_TRUE(f.Posicionate64(100));
    EXPECT_FALSE(f.eof());
    EXPECT_EQ(static_cast<unsigned char>(f.fgetc_dir()), static_cast<unsigned char>(data[100]));
    // Positions far past the end, up to the largest one, read nothing (the window's end is not wrapped).
    for (const int64_t far : {int64_t(size) + 1, INT64_MAX - 1, INT64_MAX}) {
        // The result of the move is left open, since the rule tested is that a read from there
        // fails.
        f.Posicionate64(far);
        EXPECT_FALSE(f.LeeBytes(two, 1)) << far;
    }
    ASSERT_TRUE(f.Posicionate64(100));
    EXPECT_EQ(static_cast<unsigned char>(f.fgetc_dir()), static_cast<unsigned char>(data[100]));
}

TEST_F(BufferedFile, SystemFileSeeksAndSizes) {
    std::string p = P("s.bin");
    Spit(p, "0123456789");
    TFicheroZVK f;
    ASSERT_TRUE(f.Abre(p.c_str(), 0x411)); // system back end without window
    // The end itself is a valid place, position 10 of 10 bytes. One byte further is refused in
    // this read mode.
    EXPECT_TRUE(f.Posicionate64(10));
    EXPECT_TRUE(f.eof());
    EXPECT_FALSE(f.Posicionate64(11));
    EXPECT_TRUE(f.Posicionate64(4));
    EXPECT_EQ(f.FileSize64(), 10);
    EXPECT_EQ(f.PosActual64(), 4); // the size query leaves the position
    // The file holds '3' and '2' at these places, not the characters given. Each call still steps
    // the place back by one, from 4 to 2.
    f.Unget('x');
    f.Unget('y');
    EXPECT_EQ(f.PosActual64(), 2);
}

// The system back end reads and writes at a place it keeps itself: moves, reads, writes, growth and
// truncation against a model of the bytes.
TEST_F(BufferedFile, SystemFileReadsAndWritesAtItsOwnPlace) {
    std::string p = P("u.bin");
    Spit(p, "0123456789");
    {
        TFicheroZVK f;
        ASSERT_TRUE(f.Abre(p.c_str(), 0x491)); // system back end, read and update
        char buf[8] = {};
        ASSERT_TRUE(f.Posicionate64(4));
        ASSERT_TRUE(f.GuardaBytes("ab", 2));
        EXPECT_EQ(f.PosActual64(), 6);
        // The read follows the write with no move between them. A C update stream would need one,
        // but here both share a single place, so the bytes at 6 and 7 come back.
        ASSERT_TRUE(f.LeeBytes(buf, 2));
        EXPECT_EQ(std::string(buf, 2), "67");
        EXPECT_FALSE(f.Posicionate64(12)); // past the end of a file not opened for writing
        ASSERT_TRUE(f.Posicionate64(10));
        // Writing at the end makes the file grow from 10 to 13 bytes, although a move past the end
        // was refused just above.
        ASSERT_TRUE(f.GuardaBytes("XYZ", 3));
        EXPECT_EQ(f.FileSize64(), 13);
        EXPECT_EQ(f.PosActual64(), 13); // the size query leaves the place
        ASSERT_TRUE(f.LeeBytesPos(2, buf, 3));
        // Bytes 2 to 4 are "23a" because the earlier write put "ab" over "45".
        EXPECT_EQ(std::string(buf, 3), "23a");
        EXPECT_EQ(f.PosActual64(), 5);
        ASSERT_TRUE(f.Posicionate64(10));
        int32_t leidos = 0;
        // A short read answers false but still delivers what was there. The caller has to use the
        // count, and the place advances by the 3 bytes actually read.
        EXPECT_FALSE(f.LeeTokenBin(buf, 4, nullptr, 0, &leidos)); // three bytes left
        EXPECT_EQ(leidos, 3);
        EXPECT_EQ(std::string(buf, 3), "XYZ");
        EXPECT_EQ(f.PosActual64(), 13);
        ASSERT_TRUE(f.Posicionate64(5));
        // The file is cut at the current place, not at the end of the last write. The five bytes
        // "0123a" remain, and the next write continues after them.
        ASSERT_TRUE(f.SetEndOfFile());
        EXPECT_EQ(f.FileSize64(), 5);
        EXPECT_EQ(f.PosActual64(), 5);
        ASSERT_TRUE(f.GuardaBytes("!", 1));
        ASSERT_TRUE(f.Cierra());
    }
    EXPECT_EQ(Slurp(p), "0123a!");
}

TEST_F(BufferedFile, MoveBytesEndBothWays) {
    const std::string data = Pattern(1000);
    struct Case {
        int64_t shift;
        // A block of 4096 moves the 900 bytes in one go, while 64 needs several overlapping steps.
        // Moving towards the end has to start with the last block, or it would overwrite bytes not
        // yet read. In the last case the shift is larger than a block.
        int32_t block;
    } cases[] = {{-10, 4096}, {-10, 64}, {10, 4096}, {10, 64}, {300, 100}};
    for (const Case& c : cases) {
        std::string p = P("move.bin");
        Spit(p, data);
        {
            TFicheroZVK f;
            ASSERT_TRUE(f.Abre(p.c_str(), 0x91));
            ASSERT_TRUE(f.MoveBytesEnd(100, c.shift, c.block, -1));
            ASSERT_TRUE(f.Cierra());
        }
        std::string got = Slurp(p);
        std::string want = data;
        if (c.shift < 0) {
            // Moving back by 10 puts bytes 100 to 999 at 90 to 989. The size stays 1000 and the
            // ten bytes freed at the end become zero.
            want.replace(90, 900, data.substr(100));
            want.replace(990, 10, std::string(10, '\0'));
        } else {
            // Moving forward makes the file grow by the shift. The gap is not cleared: with a
            // shift of 10, bytes 100 to 109 keep their old values.
            want.resize(1000 + c.shift);
            want.replace(100 + c.shift, 900, data.substr(100));
        }
        EXPECT_EQ(got, want) << c.shift << " " << c.block;
    }
}

TEST_F(BufferedFile, CopyFileDataWithProgressAndCancel) {
    std::string src = P("src.bin"), dst = P("dst.bin");
    std::string data = Pattern(50000);
    Spit(src, data);
    TFicheroZVK in, out;
    ASSERT_TRUE(in.Abre(src.c_str(), kReadBin));
    ASSERT_TRUE(out.Abre(dst.c_str(), kWriteBin));
    DString error;
    // Copying zero bytes succeeds without a monitor and must not move either file, since the full
    // copy below relies on both being at their start.
    EXPECT_TRUE(in.CopyFileData(out, 0, &error, nullptr));
    TMonitorProc monitor;
    ASSERT_TRUE(in.CopyFileData(out, 50000, &error, &monitor));
    EXPECT_EQ(monitor.done.load(), 50000);
    // Both figures are 50000 / 1024 = 48.83 with the same padding, so the final text shows the
    // amount done equal to the total.
    EXPECT_EQ(std::string(monitor.texto.Get().c_str()), "  48.83Kb /   48.83Kb ");
    ASSERT_TRUE(out.Cierra());
    EXPECT_EQ(Slurp(dst), data);

    // The first copy left the source at its end. Going back means that the failure below comes
    // from the stop flag and not from a lack of data.
    ASSERT_TRUE(in.Posicionate64(0));
    TFicheroZVK out2;
    ASSERT_TRUE(out2.Abre(P("dst2.bin").c_str(), kWriteBin));
    TMonitorProc stopped;
    stopped.stop = true;
    EXPECT_FALSE(in.CopyFileData(out2, 50000, &error, &stopped));
    EXPECT_STREQ(error.c_str(), "Operation canceled");
    TFicheroZVK closed;
    // The source was not opened, which must be reported before any transfer is tried, even though
    // the destination is usable.
    EXPECT_FALSE(closed.CopyFileData(out2, 10, &error, nullptr));
    EXPECT_STREQ(error.c_str(), "Error opening files in CopyFileData()");
}

TEST_F(BufferedFile, AppendAddsAtTheEnd) {
    std::string p = P("log.txt");
    Spit(p, "one");
    TFicheroZVK f;
    ASSERT_TRUE(f.Abre(p.c_str(), 0x14));
    WriteAll(f, "two");
    ASSERT_TRUE(f.Cierra());
    EXPECT_EQ(Slurp(p), "onetwo");
}

TEST_F(BufferedFile, FindsFilesIgnoringCase) {
    std::string p = P("Maps.TXT");
    Spit(p, "hello");
    TFicheroZVK f;
    // The path differs from the real file in case and uses a backslash as separator, so both have
    // to be resolved before the file is found.
    ASSERT_TRUE(f.Abre((dir + "\\maps.txt").c_str(), kReadBin));
    char buf[5];
    ASSERT_TRUE(f.LeeBytes(buf, 5));
    EXPECT_EQ(std::string(buf, 5), "hello");
}

TEST_F(BufferedFile, ZipMembersFailCleanlyUntilTheZipModuleIsThere) {
    std::string p = P("a.zip");
    Spit(p, "PK");
    TFicheroZVK f;
    DString error;
    bool opened = f.Abre((p + "!/sub/a.txt").c_str(), kReadBin, &error);
    // Either outcome of the open is accepted. What is fixed is that a failure leaves the object
    // closed and gives a text.
    if (!opened) {
        EXPECT_FALSE(f.Abierto());
        EXPECT_GT(error.strlen(), 0);
    }
}

} // namespace

namespace {

// Stands in for the pack reader: a ".pak" file holds the member "m.txt" at bytes 10..14.
class FakePackReader : public TVirtualFatMultipleFiles {
public:
    bool Smell(const char* path) override {
        std::string p = path;
        // The length test keeps compare from starting before the string's beginning and rejects a
        // path that is just ".pak".
        return p.size() > 4 && p.compare(p.size() - 4, 4, ".pak") == 0;
    }
    bool OpenCachedFile(const char*, const char*, TFicheroZVK&, bool& handled, bool&, DString*) override {
        handled = false; // not cached: the file opens the pack itself
        return false;
    }
    bool Lee_Posiciones(TFicheroZVK&, const char*, const char* member, int64_t& start, int64_t& length, bool&,
                        DString* error) override {
        if (std::string(member) != "m.txt") {
            if (error) *error = "member not in pack";
            return false;
        }
        // TFicheroZVK takes these two values as the member's window in the pack. In the test's
        // 25-byte pack they cover "ABCDE", with ten more bytes after it.
        start = 10;
        length = 5;
        return true;
    }
    void CloseDuplicate(const char*) override { ++duplicates_closed; }
    bool GetFileList(TFicheroZVK& file, const char*, VectorS<TStringNomFitx>& list) override {
        if (!file.Abierto()) return false;
        TStringNomFitx name("m.txt");
        list.Inserta(&name);
        return true;
    }
    void SetKey(const char*, const void*, int32_t) override {}
    int duplicates_closed = 0;
};

TEST_F(BufferedFile, PackMemberPositionsAreRelativeToTheMember) {
    std::string pack = P("data.pak");
    Spit(pack, "0123456789ABCDEabcdefghij");
    FakePackReader reader;
    // The reader is registered for the whole process by its address and lives on this test's
    // stack, so it has to be taken out again before it goes out of scope.
    TFicheroZVK::SetArchivoMultiple(&reader);
    // Both back ends have to apply the member's offset and length themselves, so the same checks
    // run on each.
    for (uint32_t mode : {kReadBin, 0x1011u}) {
        TFicheroZVK f;
        ASSERT_TRUE(f.Abre((pack + "!/m.txt").c_str(), mode)) << mode;
        EXPECT_EQ(f.FileSize64(), 5);
        EXPECT_EQ(f.PosActual64(), 0);
        char buf[5];
        ASSERT_TRUE(f.LeeBytes(buf, 5));
        EXPECT_EQ(std::string(buf, 5), "ABCDE");
        EXPECT_TRUE(f.eof());
        EXPECT_FALSE(f.LeeBytes(buf, 1)) << mode; // never into the next member's bytes
        // Position 3 counts from the member's start, so it is byte 13 of the pack and gives "DE".
        ASSERT_TRUE(f.Posicionate64(3));
        ASSERT_TRUE(f.LeeBytes(buf, 2));
        EXPECT_EQ(std::string(buf, 2), "DE");
    }
    VectorS<TStringNomFitx> members;
    ASSERT_TRUE(TFicheroZVK::GetMultipleFileList(pack.c_str(), members));
    ASSERT_EQ(members.Count(), 1);
    EXPECT_STREQ(members[0]->nom_total(), "m.txt");
    // Smell rejects the ".txt" ending, so no list is asked for.
    EXPECT_FALSE(TFicheroZVK::GetMultipleFileList(P("plain.txt").c_str(), members));
    TFicheroZVK missing;
    DString error;
    EXPECT_FALSE(missing.Abre((pack + "!/other.txt").c_str(), kReadBin, &error));
    // The text set by Lee_Posiciones has to reach the caller unchanged.
    EXPECT_STREQ(error.c_str(), "member not in pack");
    EXPECT_FALSE(missing.Abierto());
    TFicheroZVK::SetArchivoMultiple(nullptr);
}

TEST_F(BufferedFile, DuplicateWithDataReadsOnlyItsMember) {
    std::string pack = P("host.bin");
    Spit(pack, "host file bytes");
    FakePackReader reader;
    TFicheroZVK::SetArchivoMultiple(&reader);
    {
        TFicheroZVK host;
        ASSERT_TRUE(host.Abre(pack.c_str(), 0x411));
        TFicheroZVK dup;
        // The block comes from malloc and is handed over with the call below. The test does not
        // free it afterwards.
        auto* data = static_cast<uint8_t*>(std::malloc(4));
        std::memcpy(data, "wxyz", 4);
        // The duplicate is tied to the open host but serves these four bytes. Its size, end and
        // positions must follow the block, not the longer host file.
        ASSERT_TRUE(dup.CreateDuplicateWithData(host, "host.bin!/d", data, 4));
        EXPECT_EQ(dup.FileSize64(), 4);
        char buf[4];
        ASSERT_TRUE(dup.LeeBytes(buf, 4));
        EXPECT_EQ(std::string(buf, 4), "wxyz");
        EXPECT_TRUE(dup.eof());
        EXPECT_FALSE(dup.LeeBytes(buf, 1));
        ASSERT_TRUE(dup.Posicionate64(1));
        EXPECT_EQ(dup.fgetc_dir(), 'x');
        EXPECT_TRUE(dup.Cierra());
        // Closing the duplicate tells the reader exactly once.
        EXPECT_EQ(reader.duplicates_closed, 1);
        // The borrowed back end is still the host's.
        char h[4];
        ASSERT_TRUE(host.LeeBytesPos(0, h, 4));
        EXPECT_EQ(std::string(h, 4), "host");
    }
    // The inner block has already destroyed both files, so neither can still call the reader when
    // it is taken out.
    TFicheroZVK::SetArchivoMultiple(nullptr);
}

} // namespace
