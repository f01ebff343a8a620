/*
 * Checks what the About box shows, how its window behaves and which file it reads. Most tests
 * build the form in this process on a fixture binary, call ShowVersion and compare the memo and
 * labels with a row of kListings. The last test instead copies a small probe program, starts it
 * through TProbe, changes the probe's file while it runs and only then lets it open its box. The
 * order there is fixed: read "ready", change the file, send a line, read the listing.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "components/Gradient.h"
#include "platform/ColorResolve.h"
#include "tests/common/Rows.h"
#include "tests/common/TestPalette.h"
#include "ui/about/uAbout.h"

namespace {

// What one fixture must show after ShowVersion. version holds the label's whole text, prefix
// included; when it is empty, ExpectListing expects the label's initial text and an empty result.
struct TListing {
    const char* fixture;
    QStringList lines;
    int memoHeight;
    QString version, comments, productName, companyName;
};

void ExpectListing(TfrmAbout& about, const TListing& c, const QString& result)
{
    // The result is the bare number: mid(13) drops "FileVersion: ", which is 13 characters long,
    // and leaves 1.0.0.0.
    EXPECT_EQ(result, c.version.isEmpty() ? QString() : c.version.mid(13));
    EXPECT_EQ(MemoLines(*about.moInfo), c.lines);
    // The memo grows with its lines: 20 pixels when empty and 44 more for each line, so 2 lines
    // give 108 and 10 give 460.
    EXPECT_EQ(about.moInfo->geometry(), QRect(1, 123, 265, c.memoHeight));
    EXPECT_EQ(about.lblVersion->text(), c.version.isEmpty() ? "lblVersion:" : c.version);
    EXPECT_EQ(about.lblComments->text(), c.comments);
    EXPECT_EQ(about.lblProductName->text(), c.productName);
    EXPECT_EQ(about.lblCompanyName->text(), c.companyName);
}

// Other tests pick rows by index, [0] for FIXTURE_BUILD and [2] for FIXTURE_ALL, so a new row
// belongs at the end.
const TListing kListings[] = {
    {FIXTURE_BUILD,
     {"FileVersion: 1.0.0.0", "ProductVersion: 1.0.0.0"},
     108,
     "FileVersion: 1.0.0.0",
     "",
     "lblProductName",
     "lblCompanyName"},
    {FIXTURE_NONE, {}, 20, "", "", "lblProductName", "lblCompanyName"},
    {FIXTURE_ALL,
     {"Company: Zandor Works", "FileDescription: Fixture with all entries", "FileVersion: 2.3.4.5",
      "InternalName: allentries", "Copyright: (c) 2026 the Zandor developers", "Trademarks: none",
      "OriginalFileName: AllEntries.exe", "ProductName: Zandor", "ProductVersion: 2.3", "Comments: Every entry"},
     460,
     "FileVersion: 2.3.4.5",
     "Every entry",
     "Zandor",
     "Zandor Works"},
    {FIXTURE_COMMENTS, {"Comments: Only a comment"}, 64, "", "Only a comment", "lblProductName", "lblCompanyName"},
};

TEST(About, ListsTheVersionResource)
{
    for (const TListing& c : kListings) {
        SCOPED_TRACE(c.fixture);
        TfrmAbout about(nullptr, c.fixture);
        // Until ShowVersion runs, the memo holds its own name as placeholder text, which the
        // listing must replace, not extend.
        EXPECT_EQ(MemoLines(*about.moInfo), QStringList{"moInfo"});
        const QString result = about.ShowVersion();
        EXPECT_TRUE(about.isVisible());
        EXPECT_TRUE(about.moInfo->updatesEnabled()); // the update bracket is closed
        ExpectListing(about, c, result);
    }
}

// Every call re-reads the program's file: here it is replaced between calls.
TEST(About, EachCallRebuildsTheListingAndKeepsOnlyLabels)
{
    QTemporaryDir dir;
    const QString program = dir.filePath("Zandor");
    ASSERT_TRUE(QFile::copy(FIXTURE_ALL, program));
    TfrmAbout about(nullptr, program);
    about.ShowVersion();
    // The second call on an unchanged file must give the same ten lines; a listing that was
    // appended to would have twenty.
    const QString result = about.ShowVersion();
    ExpectListing(about, kListings[2], result);

    // QFile::copy does not overwrite, so the old program has to go first.
    ASSERT_TRUE(QFile::remove(program));
    ASSERT_TRUE(QFile::copy(FIXTURE_BUILD, program));
    // The comments label is the exception: it showed "Every entry" before, and the row's empty
    // text says that it must now be cleared.
    TListing carried = kListings[0];
    carried.productName = "Zandor"; // labels whose entries are gone keep their texts
    carried.companyName = "Zandor Works";
    ExpectListing(about, carried, about.ShowVersion());
}

TEST(About, WindowAsCreated)
{
    TfrmAbout about(nullptr, FIXTURE_BUILD);
    EXPECT_EQ(about.windowTitle(), "About box: + EurekaLog  (64 Bit)");
    EXPECT_FALSE(about.isVisible());
    EXPECT_EQ(about.pos(), QPoint(440, 187));
    EXPECT_EQ(about.size(), QSize(273, 300));
    // Equal minimum and maximum sizes mean that the user cannot resize the box.
    EXPECT_EQ(about.minimumSize(), about.maximumSize());
    EXPECT_FALSE(about.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(about.windowFlags() & Qt::WindowCloseButtonHint);
    // An open About box must not keep the program running once the main window has closed.
    EXPECT_FALSE(about.testAttribute(Qt::WA_QuitOnClose));
    EXPECT_EQ(about.lblAuthor->text(), "by: the Zandor team");
    // The credit must end inside the panel's bevels, not under them.
    EXPECT_LE(about.lblAuthor->geometry().right(), about.pnlAbout->width() - 4);

    const QImage picture = about.ProgramIcon->pixmap().toImage();
    EXPECT_EQ(picture.size(), QSize(120, 120));
    EXPECT_TRUE(picture.hasAlphaChannel());
    EXPECT_EQ(about.ProgramIcon->geometry(), QRect(8, 32, 74, 64));
}

TEST(About, StackingAndClipping)
{
    TfrmAbout about(nullptr, FIXTURE_ALL);
    about.ShowVersion(); // ten lines: the memo reaches far below the panel
    QWidget* panel = about.pnlAbout;
    // The memo starts at y 123 and is 460 high, so it also covers this point; getting the button
    // back shows that it is stacked above the memo.
    EXPECT_EQ(panel->childAt(100, 285), about.OKButton);
    EXPECT_EQ(panel->childAt(100, 200), about.moInfo->viewport());
    EXPECT_EQ(panel->childAt(20, 10), about.lblProductName); // the label lies on the gradient
    EXPECT_EQ(panel->childAt(20, 60), about.ProgramIcon);
    // visibleRegion is in the memo's own coordinates; adding its position makes it comparable with
    // the panel's height.
    const QRect shown = about.moInfo->visibleRegion().boundingRect().translated(about.moInfo->pos());
    EXPECT_LE(shown.bottom(), panel->height() - 1);

    // The gradient shows between the labels: row 88 + y of its 240.
    about.setPalette(TestPalette());
    // The colours depend on the palette, so it is set before the grab. At y 20 the expected row is
    // 108 of 240.
    const QImage image = about.grab().toImage();
    const QColor from = FixedColorToQColor(clMoneyGreen), to = FixedColorToQColor(clCream);
    EXPECT_EQ(image.pixelColor(255, 20), GradientRowColor(from, to, 88 + 20, 240));
}

TEST(About, HidesOnOkAndCloseWhileTheSimulationTicks)
{
    int ticks = 0;
    QTimer cycle;
    cycle.setInterval(10);
    QObject::connect(&cycle, &QTimer::timeout, [&] { ++ticks; });
    cycle.start();
    // The simulation's timer still fires: bounded, so a stalled loop fails.
    const auto ticksGoOn = [&] {
        // Compares with the count at the time of the call, so ticks from an earlier stage cannot
        // satisfy a later check.
        const int before = ticks;
        return QTest::qWaitFor([&] { return ticks > before; }, 5000);
    };

    TfrmAbout about(nullptr, FIXTURE_BUILD);
    about.ShowVersion();
    EXPECT_TRUE(about.isVisible());
    // A modal box would block input to the main window while it is open.
    EXPECT_FALSE(about.isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(ticksGoOn()) << "no tick while the box is shown";

    QTest::mouseClick(about.OKButton, Qt::LeftButton);
    EXPECT_FALSE(about.isVisible());
    EXPECT_TRUE(ticksGoOn()) << "no tick after OK";

    // The box is hidden here, so this also checks that showing it again keeps the place it was
    // moved to.
    about.move(500, 300);
    EXPECT_EQ(about.ShowVersion(), "1.0.0.0");
    EXPECT_TRUE(about.isVisible());
    // Showing again rebuilds the listing: still two lines, not four.
    EXPECT_EQ(MemoLines(*about.moInfo).size(), 2);
    about.ShowVersion(); // already visible: stays where it is
    EXPECT_EQ(about.pos(), QPoint(500, 300));

    EXPECT_TRUE(about.close()); // the close box
    EXPECT_FALSE(about.isVisible());
    EXPECT_TRUE(ticksGoOn()) << "no tick after the close box";
}

} // namespace

// OK is the default button: Return and Enter press it wherever the focus is,
// except in the memo, which takes Return itself. Tab leaves the memo for OK.
TEST(About, ReturnPressesOkUnlessTheMemoTakesItAndTabLeavesTheMemo)
{
    const struct {
        const char* name;
        const char* focus; // "memo", "OK" or none
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool hidden;
        const char* memoEnd; // what the memo's text ends with
    } cases[] = {
        {"Return on OK", "OK", Qt::Key_Return, Qt::NoModifier, true, "1.0.0.0"},
        {"Enter on OK", "OK", Qt::Key_Enter, Qt::KeypadModifier, true, "1.0.0.0"},
        {"Return with no focus", nullptr, Qt::Key_Return, Qt::NoModifier, true, "1.0.0.0"},
        {"Enter with no focus", nullptr, Qt::Key_Enter, Qt::KeypadModifier, true, "1.0.0.0"},
        {"Return in the memo", "memo", Qt::Key_Return, Qt::NoModifier, false, "\n"},
        {"Tab in the memo", "memo", Qt::Key_Tab, Qt::NoModifier, false, "1.0.0.0"},
    };
    ForEachRow(cases, [&](const auto& c) {
        TfrmAbout about(nullptr, FIXTURE_BUILD);
        about.ShowVersion();
        // The key is sent to the window, not to a widget, so the window must be active for the
        // focus to count.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&about)) << c.name;
        QWidget* focus = !c.focus                       ? nullptr
                         : std::string(c.focus) == "OK" ? static_cast<QWidget*>(about.OKButton)
                                                        : about.moInfo;
        if (focus) {
            focus->setFocus();
            ASSERT_TRUE(focus->hasFocus()) << c.name;
        } else if (QApplication::focusWidget()) {
            // Showing the window may have given some widget the focus, so the rows without focus
            // have to clear it.
            QApplication::focusWidget()->clearFocus();
        }
        // A typed character has to land at the end of the text, where memoEnd looks for it.
        about.moInfo->moveCursor(QTextCursor::End);
        // Going through the window handle lets Qt choose the receiver as it does for a real key,
        // default button included.
        QTest::keyClick(about.windowHandle(), c.key, c.modifiers);
        EXPECT_EQ(about.isHidden(), c.hidden) << c.name;
        EXPECT_TRUE(about.moInfo->toPlainText().endsWith(QString::fromUtf8(c.memoEnd))) << c.name;
        if (c.key == Qt::Key_Tab) {
            EXPECT_TRUE(about.OKButton->hasFocus()) << c.name;
        }
    });
}

namespace {

// A running copy of the probe, started from exact path bytes.
class TProbe {
public:
    // The child gets one pipe as stdin and another as stdout. If a pipe or the spawn fails, FPid
    // stays or becomes -1 and Line reports "(no output)".
    explicit TProbe(const std::string& path)
    {
        // Close-on-exec keeps the original pipe ends out of the child; only the copies on 0 and 1
        // survive. Otherwise the child would hold the write end of its own stdin and never see it
        // end.
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        char* args[] = {const_cast<char*>(path.c_str()), nullptr};
        if (posix_spawn(&FPid, path.c_str(), &actions, nullptr, args, environ) != 0)
            FPid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]), ::close(out[1]);
        // The parent has just closed the child's ends, so the child's exit shows as end of file on
        // FOut instead of a read that blocks forever.
        FIn = ::fdopen(in[1], "w"), FOut = ::fdopen(out[0], "r");
    }
    ~TProbe()
    {
        // FIn is closed before the wait: a probe still waiting for its line then reads end of file
        // and exits. The other order would wait for it forever.
        if (FIn)
            std::fclose(FIn);
        if (FOut)
            std::fclose(FOut);
        if (FPid > 0)
            ::waitpid(FPid, nullptr, 0);
    }
    // Blocks until the child prints a line or exits. The substitute text makes a failed start show
    // up as a plain mismatch in the comparison.
    std::string Line()
    {
        char buf[1024] = {};
        if (FPid <= 0 || !std::fgets(buf, sizeof buf, FOut))
            return "(no output)";
        std::string line(buf);
        if (!line.empty() && line.back() == '\n')
            line.pop_back();
        return line;
    }
    // The stream to a pipe is buffered, so without the flush the probe would go on waiting. Call
    // it only after "ready" has been read, which proves that the pipes are open.
    void Go() { std::fputs("go\n", FIn), std::fflush(FIn); }

private:
    pid_t FPid = -1;
    FILE* FIn = nullptr;
    FILE* FOut = nullptr;
};

bool CopyFile(const std::string& from, const std::string& to)
{
    std::error_code ec;
    std::filesystem::copy_file(from, to, ec);
    // The owner needs execute permission for the copy to be started as a program.
    std::filesystem::permissions(to, std::filesystem::perms::owner_all, ec);
    return !ec;
}

} // namespace

// The box lists the running program's own resource, whatever has become of
// the file it was started from.
TEST(About, ListsTheRunningProgramWhateverBecameOfItsFile)
{
    const struct {
        const char* name;
        const char* folder; // bytes, not necessarily UTF-8
        // Runs while the probe waits. The "replaced" row copies to a second name and renames it
        // over the first, so the path leads to a new file while the running program keeps its old
        // one.
        std::function<void(const std::string& program)> change;
    } cases[] = {
        {"unchanged", "plain", [](const std::string&) {}},
        {"deleted", "plain", [](const std::string& p) { ::unlink(p.c_str()); }},
        {"replaced", "plain",
         [](const std::string& p) { CopyFile(FIXTURE_ALL, p + ".new"), std::rename((p + ".new").c_str(), p.c_str()); }},
        {"moved", "plain", [](const std::string& p) { std::rename(p.c_str(), (p + "-moved").c_str()); }},
        {"non-UTF-8 folder", "caf\xe9-\xff", [](const std::string&) {}},
    };
    ForEachRow(cases, [&](const auto& c) {
        QTemporaryDir dir;
        // The folder is joined as bytes, since a name with \xe9 and \xff is not valid UTF-8 and
        // would not survive a QString.
        const std::string folder = QFile::encodeName(dir.path()).toStdString() + "/" + c.folder;
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0) << c.name;
        const std::string program = folder + "/Zandor";
        ASSERT_TRUE(CopyFile(ABOUT_PROBE, program)) << c.name;
        TProbe probe(program);
        // "ready" proves that the program is loaded and its form built, so the change that follows
        // meets a running process.
        ASSERT_EQ(probe.Line(), "ready") << c.name;
        c.change(program);
        probe.Go();
        // Each row expects the probe's own two entries; reading the replaced file by its path
        // would list the ten of FIXTURE_ALL.
        EXPECT_EQ(probe.Line(), "FileVersion: 1.0.0.0|ProductVersion: 1.0.0.0") << c.name;
    });
}
