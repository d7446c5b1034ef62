// The file layer where the platforms differ: names beyond ASCII, saves that
// meet each other, and on Windows the read-only attribute, sharing modes and
// device names.
#include "settings.h"
#include "test_dir.h"
#include "text_file.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <thread>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

#include <gtest/gtest.h>

using namespace tvx;

namespace {

std::string RawBytes(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
} // namespace

// Users keep their vehicle files in folders such as "Züge", and the working
// folder of both programs may lie under a user name with umlauts.
TEST(TextFilePaths, NamesWithUmlautsAreWrittenReplacedAndRead)
{
    TestDir dir;
    const std::filesystem::path folder = dir.Path() / std::filesystem::u8path(u8"Züge von Jürgen");
    std::filesystem::create_directory(folder);
    const std::filesystem::path file = folder / std::filesystem::u8path(u8"Dampflok Ä ß.tfz");

    ASSERT_TRUE(WriteFileAtomically(file, JoinCrLf({ "BR 01", "\xC4rger" })));
    ASSERT_TRUE(WriteFileAtomically(file, JoinCrLf({ "BR 18" })));
    EXPECT_EQ(RawBytes(file), "BR 18\r\n") << "replaced, CR LF as written, nothing translated";
    std::vector<std::string> lines;
    ASSERT_TRUE(ReadTextLines(file, lines, 5));
    EXPECT_EQ(lines, std::vector<std::string> { "BR 18" });

    // The settings file in such a working folder, with a Windows-1252 name.
    StoredDeviceTable table;
    table[3].Name = "Gro\xDF"
                    "e Halle";
    table[3].ComPort = 12;
    ASSERT_TRUE(WriteSettings(folder / SettingsFileName, table));
    StoredDeviceTable read;
    ASSERT_TRUE(ReadSettingsForThrottle(folder / SettingsFileName, read));
    EXPECT_EQ(read[3].Name, table[3].Name);
    EXPECT_EQ(read[3].ComPort, 12);
    EXPECT_EQ(EntriesIn(folder), 2u) << "no temporary file left";
}

// Trelvo and Trelvi both save the names file, and Trelvi reads it meanwhile:
// on either platform each save lands whole and no reader sees a torn file.
TEST(TextFile, ConcurrentSavesOfOneFileNeverMix)
{
    TestDir dir;
    const auto file = dir / "TFZnames0.tnf";
    const std::string a(50000, 'a');
    const std::string b(70000, 'b');
    std::atomic<bool> stop { false };
    std::atomic<int> torn { 0 };
    // A reader beside the writers, as Trelvi reads while Trelvo saves.
    std::thread reader([&] {
        while (!stop) {
            std::string bytes;
            if (ReadFileBytes(file, bytes) && bytes != a && bytes != b)
                ++torn;
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
    });
    auto saver = [&](const std::string& bytes, bool& saved) {
        for (int i = 0; i < 40; ++i)
            saved = WriteFileAtomically(file, bytes) && saved;
    };
    bool savedA = true;
    bool savedB = true;
    std::thread ta(saver, std::cref(a), std::ref(savedA));
    std::thread tb(saver, std::cref(b), std::ref(savedB));
    ta.join();
    tb.join();
    stop = true;
    reader.join();
    EXPECT_TRUE(savedA);
    EXPECT_TRUE(savedB);
    EXPECT_EQ(torn, 0);
    const std::string result = RawBytes(file);
    EXPECT_TRUE(result == a || result == b);
    EXPECT_EQ(EntriesIn(dir.Path()), 1u);
}

// Windows only: read-only and hidden attributes, sharing modes and device names exist there alone.
#ifdef _WIN32

namespace {

// A handle another program holds on a file, with the sharing it allows.
class HeldOpen {
public:
    HeldOpen(const std::filesystem::path& p, DWORD access, DWORD share)
        : handle_(CreateFileW(p.c_str(), access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr))
    {
    }
    ~HeldOpen()
    {
        if (handle_ != INVALID_HANDLE_VALUE)
            CloseHandle(handle_);
    }
    bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_;
};

} // namespace

TEST(TextFileWindows, AReadOnlyFileIsNotReplaced)
{
    TestDir dir;
    const auto file = dir / "Loks.tfz";
    Spit(file, "alt\r\n");
    ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(WriteFileAtomically(file, "neu\r\n"));
    EXPECT_EQ(RawBytes(file), "alt\r\n");
    EXPECT_EQ(EntriesIn(dir.Path()), 1u);
    SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(TextFileWindows, AHiddenFileStaysHidden)
{
    TestDir dir;
    const auto file = dir / "TFZnames3.tnf";
    Spit(file, "alt\r\n");
    ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(WriteFileAtomically(file, "neu\r\n"));
    EXPECT_EQ(RawBytes(file), "neu\r\n");
    EXPECT_NE(GetFileAttributesW(file.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
    EXPECT_EQ(EntriesIn(dir.Path()), 1u);
}

TEST(TextFileWindows, AFileOpenElsewhereKeepsItsOldContents)
{
    TestDir dir;
    const auto file = dir / "Trelvo.ini";
    Spit(file, "alt\r\n");
    // Windows replaces no file while it is open, whatever the reader shares:
    // the save waits a moment, then fails without touching the file.
    for (const DWORD share : { DWORD(FILE_SHARE_READ), DWORD(FILE_SHARE_READ | FILE_SHARE_WRITE),
             DWORD(FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE) }) {
        HeldOpen reader(file, GENERIC_READ, share);
        ASSERT_TRUE(reader.IsOpen());
        EXPECT_FALSE(WriteFileAtomically(file, "neu\r\n")) << share;
        EXPECT_EQ(RawBytes(file), "alt\r\n");
        EXPECT_EQ(EntriesIn(dir.Path()), 1u) << "no temporary file left";
    }
    // Closed before the save gives up: the save goes through.
    std::thread later;
    {
        auto reader = std::make_unique<HeldOpen>(file, GENERIC_READ, FILE_SHARE_READ);
        later = std::thread([r = std::move(reader)]() mutable {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            r.reset();
        });
    }
    EXPECT_TRUE(WriteFileAtomically(file, "neu\r\n"));
    later.join();
    EXPECT_EQ(RawBytes(file), "neu\r\n");
}

TEST(TextFileWindows, DevicesPipesAndFoldersAreRefusedWithoutOpening)
{
    TestDir dir;
    const std::wstring pipeName = L"\\\\.\\pipe\\tvxtest-" + std::to_wstring(GetCurrentProcessId());
    const HANDLE pipe = CreateNamedPipeW(pipeName.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE, 1, 0, 0, 0, nullptr);
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
    const std::filesystem::path refused[]
        = { dir / "NUL", dir / "con", dir / "COM1", dir / "com3.tfz", dir / "Aux .ini", dir / "LPT1", dir / "CONIN$",
              std::filesystem::path(L"\\\\.\\COM1"), std::filesystem::path(pipeName), dir.Path() };
    for (const auto& p : refused) {
        std::vector<std::string> lines { "bleibt" };
        EXPECT_FALSE(ReadTextLines(p, lines, 51)) << p;
        EXPECT_EQ(lines, std::vector<std::string> { "bleibt" });
        std::string bytes;
        EXPECT_FALSE(ReadFileBytes(p, bytes)) << p;
        EXPECT_FALSE(WriteFileAtomically(p, "x\r\n")) << p;
    }
    CloseHandle(pipe);
    // Names that only start like a device are ordinary files.
    for (const char* name : { "COM10", "CONTROL.tfz", "Nulltarif.tfz" }) {
        ASSERT_TRUE(WriteFileAtomically(dir / name, "ja\r\n")) << name;
        std::string bytes;
        EXPECT_TRUE(ReadFileBytes(dir / name, bytes)) << name;
    }
    EXPECT_EQ(EntriesIn(dir.Path()), 3u);
}

TEST(TextFileWindows, LeftoversOfInterruptedSavesAreTakenOver)
{
    TestDir dir;
    const auto file = dir / "Loks.tfz";
    Spit(file, "alt\r\n");
    // What a killed save leaves, here read-only and hidden too.
    Spit(SaveTemporaryPath(file), "halb");
    SetFileAttributesW(SaveTemporaryPath(file).c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
    ASSERT_TRUE(WriteFileAtomically(file, "neu\r\n"));
    EXPECT_EQ(RawBytes(file), "neu\r\n");
    EXPECT_EQ(EntriesIn(dir.Path()), 1u);

    // A folder in the temporary file's place: written in place.
    std::filesystem::create_directory(SaveTemporaryPath(file));
    ASSERT_TRUE(WriteFileAtomically(file, "im Ordner\r\n"));
    EXPECT_EQ(RawBytes(file), "im Ordner\r\n");
    EXPECT_EQ(EntriesIn(dir.Path()), 2u);
}

#endif
