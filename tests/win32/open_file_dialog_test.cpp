// SPDX-License-Identifier: MIT
// The real open-file dialog, answered from a second thread the way a user answers it.
#include "win32/open_file_dialog.h"

#include "win32/utf.h"
#include "win32_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>

namespace trevanic::win32 {
namespace {

constexpr int kFilterBox = 0x470;   // cmb1: the file-type list
constexpr int kFileNameBox = 0x47C; // cmb13: the file name field

// Polls up to 200 times at 50 ms apart, about ten seconds, for a visible window of the standard
// dialog class with this title. It returns null if none appears, so the answering thread gives up
// instead of waiting forever.
HWND WaitForDialog(const wchar_t* title) {
    for (int tries = 0; tries < 200; ++tries) {
        HWND dialog = FindWindowW(L"#32770", title);
        if (dialog && IsWindowVisible(dialog))
            return dialog;
        Sleep(50);
    }
    return nullptr;
}

// Waits for the dialog, notes which filter it shows, then types a name and confirms, or cancels.
class DialogUser {
public:
    // The thread starts in the constructor so it is already waiting when Open blocks the test
    // thread in the dialog's modal loop. The destructor joins it, so the thread cannot outlive the
    // scope that owns the object.
    explicit DialogUser(std::wstring fileName) : fileName_(std::move(fileName)) {
        thread_ = std::thread([this] { Answer(); });
    }
    ~DialogUser() { thread_.join(); }

    // Written by the answering thread before it posts the closing command. Open returns only after
    // the dialog closes, so the value is ready by then.
    std::wstring shownFilter;
    std::atomic<bool> found{false};

private:
    void Answer() {
        HWND dialog = WaitForDialog(L"Select file");
        if (!dialog)
            return;
        found = true;
        HWND filters = GetDlgItem(dialog, kFilterBox);
        // CB_GETCURSEL gives the index of the filter the dialog preselected. CB_GETLBTEXT copies
        // that entry's text into a 128-character buffer.
        const auto selected = SendMessageW(filters, CB_GETCURSEL, 0, 0);
        wchar_t text[128] = L"";
        SendMessageW(filters, CB_GETLBTEXT, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(text));
        shownFilter = text;
        // An empty name means cancel. Open then returns no file, as the hex-filter test expects.
        if (fileName_.empty()) {
            PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
            return;
        }
        // The commands are posted rather than sent, so this thread never blocks on the dialog's
        // own thread.
        SetDlgItemTextW(dialog, kFileNameBox, fileName_.c_str());
        PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    }

    std::wstring fileName_;
    std::thread thread_;
};

class OpenFileDialogTest : public ::testing::Test {
protected:
    testing::ScratchFolder folder;
    OpenFileDialog dialog;
};

TEST_F(OpenFileDialogTest, ReturnsTheChosenFileInUtf8FromTheInitialFolder) {
    // The non-ASCII characters in the name make the result pass through wide-to-UTF-8 conversion,
    // in both the path and the title.
    const std::wstring name = L"Pr\u00FCfung \u2713 master_v2.bin";
    std::ofstream(folder.Path() / name) << "firmware";
    std::optional<ChosenFile> chosen;
    std::wstring shownFilter;
    {
        DialogUser user(name);
        // Filter index 2 should preselect "File Bin", and index 1 "File Hex", as the next test
        // shows.
        chosen = dialog.Open({folder.Utf8(), 2, "Select file"});
        shownFilter = user.shownFilter; // read once the user is done
    }
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->fullPath, folder.Utf8() + "\\" + Narrow(name));
    EXPECT_EQ(chosen->title, Narrow(name));
    EXPECT_EQ(Narrow(shownFilter), "File Bin ( *.bin )");
}

TEST_F(OpenFileDialogTest, ShowsTheHexFilterForFilterIndexOne) {
    std::wstring shownFilter;
    {
        DialogUser user(L"");
        EXPECT_FALSE(dialog.Open({folder.Utf8(), 1, "Select file"}));
        shownFilter = user.shownFilter;
    }
    EXPECT_EQ(Narrow(shownFilter), "File Hex ( *.hex )");
}

TEST(DialogFilter, ListsEachFilterAndItsPatternBetweenNuls) {
    // std::size counts the literal's closing NUL too, so the expected text ends in two NULs: the
    // written one and the terminator.
    const wchar_t expected[] = L"File Hex ( *.hex )\0*.hex\0File Bin ( *.bin )\0*.bin\0";
    EXPECT_EQ(DialogFilter(), std::wstring(expected, std::size(expected)));
}

} // namespace
} // namespace trevanic::win32
