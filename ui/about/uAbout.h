#pragma once
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "platform/Events.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class TAbGradient;
class TPJVersionInfo;

// The About box: lists the string entries of the running executable's
// version resource. Created hidden; ShowVersion refills and shows it without
// modality. OK and the close box hide it.
class TfrmAbout : public QWidget {
    Q_OBJECT
public:
    // exeName stands for the running program's full path (the application's
    // ExeName); empty means this process's own image, whatever became of its
    // file. Tests point it at other executables.
    // The box is a window with or without a parent (SetupWindow gives it
    // Qt::Window), and on X11 a parent would not keep it above the main
    // window either (Qt marks only dialogs and tools transient). A parent
    // would delete it, though, and main keeps it on its stack: pass none.
    explicit TfrmAbout(QWidget* parent = nullptr, const QString& exeName = QString());
    ~TfrmAbout() override;
    TfrmAbout(const TfrmAbout&) = delete;
    TfrmAbout& operator=(const TfrmAbout&) = delete;

    // Re-reads the version resource, refills the labels and the memo, shows
    // the window (leaving its place and stacking alone if it is already
    // visible) and returns the FileVersion entry, empty if there is none.
    QString ShowVersion();
    // Whether ShowVersion has filled the listing at least once.
    bool Opened() const { return FOpened; }

    void FormCreate(TObject* Sender);
    void OKButtonClick(TObject* Sender);

    // The components, in the order of declaration.
    QWidget* pnlAbout = nullptr;
    TAbGradient* gradient = nullptr;
    QPlainTextEdit* moInfo = nullptr;
    QPushButton* OKButton = nullptr;
    QLabel* lblComments = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblProductName = nullptr;
    QLabel* ProgramIcon = nullptr;
    QLabel* lblCompanyName = nullptr;
    QLabel* lblAuthor = nullptr;
    std::unique_ptr<TPJVersionInfo> PJVersionInfo;

protected:
    // Return and Enter that no control took press the default button, OK.
    void keyPressEvent(QKeyEvent* e) override;

private:
    void SetupWindow();
    void CreateControls();
    void CreateHeadline();
    void CreateListing();
    void FillListing();
    void SizeMemo();

    std::string FExePath; // bytes, as the system gives them
    bool FOpened = false;
};

// The memo's lines as the listing holds them; none for an empty memo.
QStringList MemoLines(const QPlainTextEdit& memo);

// The About box of the running program; null until it is made.
extern TfrmAbout* frmAbout;

// frmAbout, made first by the maker when there is none yet; null when there
// is no maker either. The program makes its box once its first frame is shown
// (building it before was a fifth of the instructions to that frame), or at
// an earlier Help, about.
TfrmAbout* AboutBox();
// The maker keeps what it makes; an empty one stops further making.
void SetAboutBoxMaker(std::function<TfrmAbout*()> maker);
