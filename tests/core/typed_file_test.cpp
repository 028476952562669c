// SPDX-License-Identifier: MIT
#include "files/typed_file.h"

#include "files/firmware_file.h"

#include <gtest/gtest.h>

namespace trevanic {
namespace {

// Each row holds the text typed into the file box on the given platform, the folder remembered
// from the last choice, and what TypedFile and SplitChosenFile should make of them.
struct TypedFileCase {
    Platform platform;
    std::string text;
    std::string lastFolder;
    std::optional<std::string> fullPath; // nothing: the text names no file
    std::string title;
    std::string folder; // as the chosen file is split for the command and the settings
};

// Rows cover full paths, which ignore lastFolder, and bare or relative names, which are joined to
// lastFolder. Nothing comes back for a relative name with no lastFolder, a drive-relative
// "C:a.hex", a path ending in a separator, or blank or empty-quoted text. For example, "a.hex"
// with lastFolder "D:\\" becomes "D:\\a.hex" with no doubled separator and splits to folder "D:".
// On POSIX, "/a.hex" splits to an empty folder.
TEST(TypedFile, TakesAFullPathOrLooksANameUpInTheLastFolder) {
    const Platform W = Platform::Windows;
    const Platform P = Platform::Posix;
    // On Windows, forward slashes come back as backslashes, so "c:/fw/a.hex" gives
    // "c:\\fw\\a.hex". Quotes in the Windows rows and surrounding blanks are stripped.
    const TypedFileCase cases[] = {
        {W, "C:\\fw\\a.hex", "D:\\old", "C:\\fw\\a.hex", "a.hex", "C:\\fw"},
        {W, "C:\\fw\\my fw v2.bin", "", "C:\\fw\\my fw v2.bin", "my fw v2.bin", "C:\\fw"},
        {W, "C:\\a.hex", "D:\\old", "C:\\a.hex", "a.hex", "C:"},
        {W, "c:/fw/a.hex", "", "c:\\fw\\a.hex", "a.hex", "c:\\fw"},
        {W, "\\\\server\\share\\a.hex", "", "\\\\server\\share\\a.hex", "a.hex", "\\\\server\\share"},
        {W, "\"C:\\fw\\a b.hex\"", "", "C:\\fw\\a b.hex", "a b.hex", "C:\\fw"},
        {W, "  C:\\fw\\a.hex\r\n", "", "C:\\fw\\a.hex", "a.hex", "C:\\fw"},
        {W, "a.hex", "D:\\old", "D:\\old\\a.hex", "a.hex", "D:\\old"},
        {W, "a.hex", "D:", "D:\\a.hex", "a.hex", "D:"},
        {W, "a.hex", "D:\\", "D:\\a.hex", "a.hex", "D:"},
        {W, "sub/a.hex", "D:\\old", "D:\\old\\sub\\a.hex", "a.hex", "D:\\old\\sub"},
        {W, "a.hex", "", std::nullopt, "", ""},
        {W, "C:a.hex", "D:\\old", std::nullopt, "", ""},
        {W, "C:\\fw\\", "D:\\old", std::nullopt, "", ""},
        {W, "C:\\fw/", "D:\\old", std::nullopt, "", ""},
        {W, "", "D:\\old", std::nullopt, "", ""},
        {W, "   ", "D:\\old", std::nullopt, "", ""},
        {W, "\"\"", "D:\\old", std::nullopt, "", ""},
        {P, "/home/u/a.hex", "/old", "/home/u/a.hex", "a.hex", "/home/u"},
        {P, "/home/u/my fw v2.bin", "", "/home/u/my fw v2.bin", "my fw v2.bin", "/home/u"},
        {P, "/a.hex", "/old", "/a.hex", "a.hex", ""},
        {P, "/home/ann/Übungen/grün.hex", "", "/home/ann/Übungen/grün.hex", "grün.hex", "/home/ann/Übungen"},
        {P, " /home/u/a.hex\n", "", "/home/u/a.hex", "a.hex", "/home/u"},
        {P, "a.hex", "/home/u", "/home/u/a.hex", "a.hex", "/home/u"},
        {P, "a.hex", "/home/u/", "/home/u/a.hex", "a.hex", "/home/u"},
        {P, "fw/a.hex", "/home/u", "/home/u/fw/a.hex", "a.hex", "/home/u/fw"},
        // A backslash is part of a POSIX name, never a separator.
        {P, "a\\b.hex", "/home/u", "/home/u/a\\b.hex", "a\\b.hex", "/home/u"},
        {P, "a.hex", "", std::nullopt, "", ""},
        {P, "/", "/old", std::nullopt, "", ""},
        {P, "/home/u/", "/old", std::nullopt, "", ""},
        {P, "", "/old", std::nullopt, "", ""},
        {P, " \t", "/old", std::nullopt, "", ""},
    };
    for (const auto& c : cases) {
        const auto file = TypedFile(c.text, c.lastFolder, c.platform);
        // ASSERT stops the test on a mismatch, so the dereference of c.fullPath below runs only
        // when the row expects a file.
        ASSERT_EQ(file.has_value(), c.fullPath.has_value()) << c.text;
        if (!file)
            continue;
        EXPECT_EQ(file->fullPath, *c.fullPath) << c.text;
        EXPECT_EQ(file->title, c.title) << c.text;
        // The split is fed TypedFile's own title and must give it back as fileName, so the two
        // functions agree on where the name starts.
        const FirmwareFile split = SplitChosenFile(file->fullPath, file->title);
        EXPECT_EQ(split.fileFolder, c.folder) << c.text;
        EXPECT_EQ(split.fileName, c.title) << c.text;
    }
}

} // namespace
} // namespace trevanic
