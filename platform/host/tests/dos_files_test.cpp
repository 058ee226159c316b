// The file calls of the simulated DOS on its sandbox folder: names in any
// case and cut to 8.3, the errors of the handle calls, the file pointer
// and cutting, rename and delete, the handle table, find first and next,
// and the console and null devices.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/host/tests/dos_test_fixture.h"

namespace dostest {
namespace {

namespace fs = std::filesystem;

// Each test drives the INT 21h file calls with registers and with names and buffers in
// testSegment, then checks the returned registers against what the sandbox folder holds. Files can
// be laid down on the host side, behind DOS's back, which gives spellings that DOS itself would
// not create. Most tests are one sequence in which later checks rely on the file pointer, handles
// or files that earlier calls left.
class FilesTest : public DosTest {
protected:
    // Writes straight into the sandbox, so the name keeps its case and may break the 8.3 rule. The
    // stream is a temporary and closes at the end of its statement, so the bytes are on disk
    // before the next DOS call.
    void putHostFile(const std::string& relative, const std::string& bytes) {
        const fs::path path = fs::path(dos->sandbox()) / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    std::vector<std::string> hostNames(const std::string& folder = "") const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(fs::path(dos->sandbox()) / folder)) {
            names.push_back(entry.path().filename().string());
        }
        // A directory iterator promises no order. The sort goes by byte value, so capitals come
        // before small letters.
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(FilesTest, NamesInAnyCaseReachTheOneHostFile) {
    putHostFile("Macros.kvn", "KVN1.0 body");
    putHostFile("Sub/Deep.txt", "deep");
    for (const char* name : {"MACROS.KVN", "macros.kvn", "c:\\MaCrOs.KvN", "C:/macros.kvn", "sub\\..\\macros.kvn"}) {
        // Each spelling is opened afresh, so each read starts at the first byte and returns the
        // whole body.
        const uint16_t handle = openHandle(name);
        EXPECT_EQ(readHandle(handle, 64), "KVN1.0 body") << name;
        closeHandle(handle);
    }
    const uint16_t deep = openHandle("SUB\\DEEP.TXT");
    EXPECT_EQ(readHandle(deep, 64), "deep");
    closeHandle(deep);

    // Create over an existing file in another case cuts that file, and a
    // new file gets DOS's upper-case name, cut to 8.3 as DOS cuts it.
    closeHandle(createHandle("MACROS.KVN"));
    const uint16_t created = createHandle("longfilename.kvnx");
    writeHandle(created, "new");
    closeHandle(created);
    // The host spelling Macros.kvn survives the create, and no second MACROS.KVN stands beside it,
    // as could happen on a host that tells case apart.
    EXPECT_EQ(hostNames(), (std::vector<std::string>{"LONGFILE.KVN", "Macros.kvn", "Sub"}));
    EXPECT_EQ(dos->readFile("macros.kvn"), "");
    EXPECT_EQ(dos->readFile("LONGFILE.KVN"), "new");
    EXPECT_EQ(dos->openFileCount(), 0);
}

TEST_F(FilesTest, OpenAndCreateRefuseWithDosErrorCodes) {
    putHostFile("A.TXT", "a");
    putHostFile("SUB/B.TXT", "b");
    putHostFile("not an 8.3 name.txt", "hidden");
    struct Case {
        uint16_t function;
        const char* name;
        DosError error;
    };
    // The low byte of function 3Dh is the access code: 0 reads, 1 writes, 2 does both, so 3 is
    // refused although A.TXT exists. The name that is not 8.3 also fails with its file present on
    // the host.
    const Case cases[] = {
        {0x3D00, "NOSUCH.TXT", DosError::FileNotFound},
        {0x3D00, "NOSUCH\\A.TXT", DosError::PathNotFound},
        {0x3D00, "A.TXT\\B.TXT", DosError::PathNotFound},     // a file is no folder
        {0x3D00, "D:A.TXT", DosError::PathNotFound},          // only drive C: exists
        {0x3D00, "*.TXT", DosError::PathNotFound},            // wildcards name no file
        {0x3D00, "..\\A.TXT", DosError::PathNotFound},        // nothing above the root
        {0x3D00, "A.B.C", DosError::PathNotFound},
        {0x3D00, "SUB", DosError::AccessDenied},              // a folder
        {0x3D00, "not an 8.3 name.txt", DosError::PathNotFound},
        {0x3D03, "A.TXT", DosError::InvalidAccessCode},
        {0x3C00, "NOSUCH\\NEW.TXT", DosError::PathNotFound},
        {0x3C00, "SUB", DosError::AccessDenied},
        {0x3C00, "", DosError::PathNotFound},
    };
    for (const Case& c : cases) {
        const Registers r = nameCall(c.function, c.name);
        EXPECT_TRUE(carry(r)) << c.name;
        EXPECT_EQ(r.ax, static_cast<uint16_t>(c.error)) << c.name;
    }
    // A refused open or create must not use up a handle.
    EXPECT_EQ(dos->openFileCount(), 0);
}

TEST_F(FilesTest, ReadWriteSeekAndTheZeroLengthWriteThatCuts) {
    const uint16_t handle = createHandle("DATA.BIN");
    writeHandle(handle, "0123456789");
    // Function 42h takes the offset in CX:DX and the origin in AL, 0 for the start and 2 for the
    // end. It returns the new position in DX:AX.
    Registers seek{};
    seek.bx = handle;
    seek.dx = 4;
    EXPECT_FALSE(carry(dosCall(0x4200, seek)));
    // Overwrites 4 and 5 in place: the file becomes 0123XY6789 and stays ten bytes long, which the
    // seek to the end then confirms.
    writeHandle(handle, "XY");
    seek.dx = 0;
    const Registers end = dosCall(0x4202, seek);
    EXPECT_EQ(end.dx, 0);
    EXPECT_EQ(end.ax, 10);
    seek.cx = 0xFFFF;  // -3 from the end
    seek.dx = 0xFFFD;
    // CX:DX is one signed 32-bit number, FFFF:FFFD, so 10 - 3 gives position 7 and the next read
    // finds three bytes.
    EXPECT_EQ(dosCall(0x4202, seek).ax, 7);
    EXPECT_EQ(readHandle(handle, 16), "789");
    EXPECT_EQ(readHandle(handle, 16), "");  // end of file: no error, no bytes
    seek.cx = 0;
    seek.dx = 6;
    dosCall(0x4200, seek);
    writeHandle(handle, "");  // zero bytes: the file ends here
    closeHandle(handle);
    EXPECT_EQ(dos->readFile("data.bin"), "0123XY");

    // Access modes and handles.
    const uint16_t reading = openHandle("DATA.BIN", 0);
    Registers write{};
    write.bx = reading;
    write.cx = 1;
    write.ds = testSegment;
    Registers refused = dosCall(0x4000, write);
    EXPECT_TRUE(carry(refused));
    EXPECT_EQ(refused.ax, static_cast<uint16_t>(DosError::AccessDenied));
    const uint16_t writing = openHandle("DATA.BIN", 1);
    Registers read{};
    read.bx = writing;
    read.cx = 1;
    read.ds = testSegment;
    refused = dosCall(0x3F00, read);
    EXPECT_EQ(refused.ax, static_cast<uint16_t>(DosError::AccessDenied));
    // The pointer starts at 0, so ab replaces 01 and the remaining four bytes stay.
    writeHandle(writing, "ab");  // opening for writing neither cuts nor creates
    closeHandle(writing);
    closeHandle(reading);
    EXPECT_EQ(dos->readFile("DATA.BIN"), "ab23XY");
    Registers closed{};
    // Nothing was opened since this handle was closed, so its number stands for no file and a
    // second close is refused.
    closed.bx = reading;
    refused = dosCall(0x3E00, closed);
    EXPECT_TRUE(carry(refused));
    EXPECT_EQ(refused.ax, static_cast<uint16_t>(DosError::InvalidHandle));
    EXPECT_TRUE(carry(nameCall(0x3D01, "NOSUCH.BIN")));
    EXPECT_FALSE(dos->fileExists("NOSUCH.BIN"));
}

TEST_F(FilesTest, RenameAndDelete) {
    putHostFile("OLD.TXT", "old");
    putHostFile("TAKEN.TXT", "taken");
    dos->makeDirectory("SUB");
    // Function 56h takes the old name in DS:DX and the new one in ES:DI. The new name is stored at
    // 0x100 before nameCall passes the old one.
    auto rename = [&](const std::string& from, const std::string& to) {
        putText(0x100, to);
        Registers r{};
        r.es = testSegment;
        r.di = 0x100;
        return nameCall(0x5600, from, r);
    };
    // The three refused renames come first and must leave OLD.TXT alone, since the fourth moves it
    // into another folder.
    EXPECT_EQ(rename("OLD.TXT", "TAKEN.TXT").ax, static_cast<uint16_t>(DosError::AccessDenied));
    EXPECT_EQ(rename("NOSUCH.TXT", "NEW.TXT").ax, static_cast<uint16_t>(DosError::FileNotFound));
    EXPECT_EQ(rename("OLD.TXT", "NOSUCH\\NEW.TXT").ax, static_cast<uint16_t>(DosError::PathNotFound));
    EXPECT_FALSE(carry(rename("old.txt", "sub\\moved.txt")));
    EXPECT_EQ(dos->readFile("SUB\\MOVED.TXT"), "old");
    EXPECT_FALSE(dos->fileExists("OLD.TXT"));

    EXPECT_EQ(nameCall(0x4100, "OLD.TXT").ax, static_cast<uint16_t>(DosError::FileNotFound));
    EXPECT_EQ(nameCall(0x4100, "SUB").ax, static_cast<uint16_t>(DosError::AccessDenied));
    EXPECT_FALSE(carry(nameCall(0x4100, "taken.txt")));
    EXPECT_FALSE(dos->fileExists("TAKEN.TXT"));

    // Get attributes: how a program asks whether a file is there.
    EXPECT_EQ(nameCall(0x4300, "SUB\\MOVED.TXT").cx, 0x20);
    EXPECT_EQ(nameCall(0x4300, "SUB").cx, 0x10);
    EXPECT_EQ(nameCall(0x4300, "TAKEN.TXT").ax, static_cast<uint16_t>(DosError::FileNotFound));
}

TEST_F(FilesTest, TwentyHandlesAProcessAndTheDevices) {
    putHostFile("A.TXT", "a");
    // Handles 0 to 4 are taken by CON, AUX and PRN.
    std::vector<uint16_t> handles;
    // Twenty handles less the five devices leave fifteen, numbered 5 to 19, so the sixteenth open
    // fails.
    for (int index = 0; index < 15; ++index) handles.push_back(openHandle("A.TXT"));
    EXPECT_EQ(handles.front(), 5);
    EXPECT_EQ(handles.back(), 19);
    const Registers full = nameCall(0x3D00, "A.TXT");
    EXPECT_TRUE(carry(full));
    EXPECT_EQ(full.ax, static_cast<uint16_t>(DosError::TooManyOpenFiles));
    // Frees handle 8 in a full table. It is the only free slot, so the next open must return the
    // same number, and the vector still lists all fifteen open handles for the closing loop.
    closeHandle(handles[3]);
    EXPECT_EQ(openHandle("A.TXT"), handles[3]);

    // CON written through a handle lands in the transcript and on the
    // screen; NUL swallows everything, whatever its folder or extension.
    for (uint16_t handle : handles) closeHandle(handle);
    const uint16_t console = openHandle("CON", 1);
    writeHandle(console, "via CON ");
    writeHandle(1, "via stdout");
    dos->makeDirectory("SUB");
    const uint16_t null = openHandle("SUB\\NUL.TXT", 2);
    writeHandle(null, "lost");
    EXPECT_EQ(readHandle(null, 10), "");
    EXPECT_EQ(dos->output(), "via CON via stdout");
    EXPECT_EQ(pc.screenText(0, 0, 18), "via CON via stdout");
    // The CON and NUL handles are still open here, so the count covers files and leaves devices
    // out.
    EXPECT_EQ(dos->openFileCount(), 0);
}

TEST_F(FilesTest, ConsoleOutputFunctions) {
    Registers character{};
    character.dx = 'A';
    dosCall(0x0200, character);
    // Function 09h prints up to the dollar sign and does not print the sign itself.
    putText(0x10, "text$ignored");
    Registers string{};
    string.ds = testSegment;
    string.dx = 0x10;
    dosCall(0x0900, string);
    Registers direct{};
    direct.dx = '!';
    dosCall(0x0600, direct);
    // With the echo off, the last A still reaches the transcript but not the screen, so the two
    // checks below differ by that letter. takeOutput also empties the transcript.
    dos->setScreenEcho(false);
    dosCall(0x0200, character);
    EXPECT_EQ(dos->takeOutput(), "Atext!A");
    EXPECT_EQ(pc.screenText(0, 0, 8), "Atext!  ");
    EXPECT_EQ(dos->output(), "");
}

TEST_F(FilesTest, FindFirstAndNextWalkOneFolderByPattern) {
    putHostFile("B.KVN", "bb");
    putHostFile("a.kvn", "a");
    putHostFile("C.TXT", "c");
    putHostFile("SUB/D.KVN", "d");
    Registers dta{};
    dta.ds = testSegment;
    dta.dx = 0x400;
    // Sets the disk transfer area to testSegment:0x400. Find first leaves its result and its
    // search state there and find next goes on from it, so nothing may overwrite the area during a
    // walk.
    dosCall(0x1A00, dta);
    auto found = [&](const std::string& pattern, uint16_t attributes) {
        std::vector<std::string> names;
        Registers first{};
        first.cx = attributes;
        // Carry ends the walk, whether no name is left or the first call found none.
        for (Registers r = nameCall(0x4E00, pattern, first); !carry(r); r = dosCall(0x4F00)) {
            // The name lies at offset 0x1E of the transfer area, at most 12 characters and a zero
            // byte. Going through c_str cuts off what follows the zero.
            names.push_back(bytesAt(0x400 + 0x1E, 13).c_str());
        }
        return names;
    };
    // Names come back in upper case, but the order fits the host spelling by byte value: a.kvn
    // follows B.KVN. D.KVN is missing because the search does not enter SUB.
    EXPECT_EQ(found("*.KVN", 0), (std::vector<std::string>{"B.KVN", "A.KVN"}));
    EXPECT_EQ(found("?.*", 0), (std::vector<std::string>{"B.KVN", "C.TXT", "A.KVN"}));
    // Attribute 0x10 asks for folders in addition to ordinary files, which brings in SUB.
    EXPECT_EQ(found("*.*", 0x10), (std::vector<std::string>{"B.KVN", "C.TXT", "SUB", "A.KVN"}));
    EXPECT_EQ(found("sub\\*.kvn", 0), (std::vector<std::string>{"D.KVN"}));
    EXPECT_EQ(found("*", 0), (std::vector<std::string>{}));  // "*" alone: no extension
    nameCall(0x4E00, "B.KVN");
    EXPECT_EQ(pc.readWord(testSegment, 0x400 + 0x1A), 2);  // its size
    EXPECT_EQ(nameCall(0x4E00, "NONE\\*.*").ax, static_cast<uint16_t>(DosError::PathNotFound));
}

TEST_F(FilesTest, FoldersAndCanonicalNames) {
    dos->makeDirectory("WORK");
    dos->makeDirectory("WORK\\DEEP");
    EXPECT_FALSE(carry(nameCall(0x3B00, "work\\deep")));
    EXPECT_EQ(dos->currentDirectory(), "C:\\WORK\\DEEP");
    Registers current{};
    current.ds = testSegment;
    current.si = 0x100;
    EXPECT_EQ(dosCall(0x4700, current).ax, 0x0100);
    // Function 47h gives the path without drive or leading backslash.
    EXPECT_EQ(std::string(bytesAt(0x100, 32).c_str()), "WORK\\DEEP");
    // Function 60h reads the name at DS:SI and writes the full form at ES:DI. Carry is checked
    // first, because after a refusal the buffer may still hold an earlier answer.
    auto trueName = [&](const std::string& name) {
        putText(0, name);
        Registers r{};
        r.ds = r.es = testSegment;
        r.si = 0;
        r.di = 0x200;
        r = dosCall(0x6000, r);
        return carry(r) ? std::string("error") : std::string(bytesAt(0x200, 128).c_str());
    };
    // From C:\WORK\DEEP the two dots lead to C:\WORK, and no FILE.TXT has to exist there.
    EXPECT_EQ(trueName("..\\file.txt"), "C:\\WORK\\FILE.TXT");
    EXPECT_EQ(trueName("\\a\\..\\b.c"), "C:\\B.C");  // worked out from the text alone
    EXPECT_EQ(trueName("d:b.c"), "error");
    // A device name is answered with a forward slash and without the current folder.
    EXPECT_EQ(trueName("con"), "C:/CON");
    // The failed change must leave the current folder as it was, since here.txt is then opened by
    // its bare name in WORK\DEEP.
    EXPECT_EQ(nameCall(0x3B00, "NOSUCH").ax, static_cast<uint16_t>(DosError::PathNotFound));
    putHostFile("WORK/DEEP/HERE.TXT", "here");
    const uint16_t handle = openHandle("here.txt");
    EXPECT_EQ(readHandle(handle, 8), "here");
    closeHandle(handle);
}

}  // namespace
}  // namespace dostest
