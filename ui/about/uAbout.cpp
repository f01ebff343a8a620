#include "ui/about/uAbout.h"

#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <cstdlib>
#include <utility>

#include "components/Gradient.h"
#include "platform/ColorResolve.h"
#include "base/Colors.h"
#include "platform/Fonts.h"
#include "platform/Graphics.h"
#include "platform/VersionInfo.h"

TfrmAbout* frmAbout = nullptr;

namespace {
std::function<TfrmAbout*()>& AboutBoxMaker()
{
    static std::function<TfrmAbout*()> maker;
    return maker;
}
} // namespace

TfrmAbout* AboutBox()
{
    if (!frmAbout && AboutBoxMaker())
        frmAbout = AboutBoxMaker()();
    return frmAbout;
}

void SetAboutBoxMaker(std::function<TfrmAbout*()> maker) { AboutBoxMaker() = std::move(maker); }

// The picture lives in this static library's resources, which are linked in
// only when initialised by name.
static void InitAboutResources() { Q_INIT_RESOURCE(uAbout); }

namespace {

constexpr int kBitness = 64;

// Liberation Sans has the metrics of the sans serif fonts the form names.
const std::string Liberation = "Liberation Sans";

TFontSettings Sans(int pixels, bool bold = false)
{
    return {.Name = "MS Sans Serif", .PixelSize = pixels, .Bold = bold, .Fallback = Liberation};
}

void SetColor(QWidget* w, QPalette::ColorRole role, TColor color)
{
    QPalette p = w->palette();
    p.setColor(role, ColorToQColor(color, p));
    w->setPalette(p);
}

// A label sizes itself to its text and keeps its left and top. Version
// strings are untrusted: always plain text, never rich text.
void SetCaption(QLabel* label, const QString& text)
{
    label->setText(text);
    label->adjustSize();
}

QLabel* MakeLabel(QWidget* parent, const QString& name, QPoint at, const QFont& font, TColor textColor,
                  bool transparent, TColor color = clMoneyGreen)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    SetColor(label, QPalette::WindowText, textColor);
    SetColor(label, QPalette::Window, color);
    label->setAutoFillBackground(!transparent);
    label->move(at);
    SetCaption(label, name);
    return label;
}

// The white panel with a soft edge, a lowered outer and a raised inner bevel.
class TAboutPanel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QPalette& pal = palette();
        const QColor light = ColorToQColor(clBtnHighlight, pal), shadow = ColorToQColor(clBtnShadow, pal);
        p.fillRect(rect(), FixedColorToQColor(clWhite));
        QRect r = BevelLine(p, rect(), ColorToQColor(cl3DLight, pal), shadow);
        r = BevelLine(p, r, shadow, light);
        BevelLine(p, r, light, shadow);
    }
};

} // namespace

QStringList MemoLines(const QPlainTextEdit& memo)
{
    const QString text = memo.toPlainText();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

TfrmAbout::TfrmAbout(QWidget* parent, const QString& exeName)
    : QWidget(parent), FExePath(exeName.isEmpty() ? kRunningImage : QFile::encodeName(exeName).toStdString())
{
    InitAboutResources();
    SetupWindow();
    CreateControls();
    PJVersionInfo = std::make_unique<TPJVersionInfo>(FExePath);
    FormCreate(this);
}

TfrmAbout::~TfrmAbout() = default;

void TfrmAbout::SetupWindow()
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("About box:"));
    setAttribute(Qt::WA_QuitOnClose, false); // the program ends with its main window alone
    setFont(MakeFont(Sans(11)));
    SetColor(this, QPalette::Window, clMoneyGreen);
    setAutoFillBackground(true);
    move(440, 187);
    setFixedSize(273, 300); // AutoSize: the client area fits the panel
}

// Created in the order of the form resource, which is also the stacking
// order: the memo and the button end up above every graphic control.
void TfrmAbout::CreateControls()
{
    pnlAbout = new TAboutPanel(this);
    pnlAbout->setGeometry(0, 0, 273, 300);

    gradient = new TAbGradient(pnlAbout);
    gradient->setGeometry(2, -88, 265, 240);
    gradient->SetGradSettings({clMoneyGreen, clCream, gsHorizontal1, false});
    CreateHeadline();
    CreateListing();
}

// The labels and the picture, graphic controls that lie on the gradient.
void TfrmAbout::CreateHeadline()
{
    lblComments =
        MakeLabel(pnlAbout, QStringLiteral("lblComments:"), {88, 58}, MakeFont(Sans(12, true)), clBlack, true);
    lblVersion =
        MakeLabel(pnlAbout, QStringLiteral("lblVersion:"), {88, 32}, MakeFont(Sans(13, true)), clWindowText, false);
    lblProductName = MakeLabel(pnlAbout, QStringLiteral("lblProductName"), {8, 4},
                               MakeFont({.Name = "Arial", .PixelSize = 19, .Fallback = Liberation}), clNavy, true);

    ProgramIcon = new QLabel(pnlAbout);
    ProgramIcon->setPixmap(QPixmap(QStringLiteral(":/about/AboutPicture.png")));
    ProgramIcon->setScaledContents(true); // stretched: the aspect ratio is not kept
    ProgramIcon->setGeometry(8, 32, 74, 64);

    lblCompanyName = MakeLabel(
        pnlAbout, QStringLiteral("lblCompanyName"), {88, 77},
        MakeFont({.Name = "Mathematica7Mono", .PixelSize = 19, .Italic = true, .Fallback = "DejaVu Sans Mono"}),
        clWindowText, false);
    lblAuthor = MakeLabel(
        pnlAbout, QStringLiteral("lblAuthor"), {148, 102},
        MakeFont({.Name = "@Arial Unicode MS", .PixelSize = 11, .Bold = true, .Italic = true, .Fallback = Liberation}),
        clBlue, true);
    SetCaption(lblAuthor, QStringLiteral("by: the Zandor team"));
}

void TfrmAbout::CreateListing()
{
    moInfo = new QPlainTextEdit(QStringLiteral("moInfo"), pnlAbout);
    moInfo->setGeometry(1, 123, 265, 147);
    moInfo->setFont(MakeFont(Sans(11, true)));
    SetColor(moInfo, QPalette::Text, clWindowText);
    moInfo->setLineWrapMode(QPlainTextEdit::NoWrap);
    moInfo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    moInfo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    moInfo->setLayoutDirection(Qt::LeftToRight);
    moInfo->setTabChangesFocus(true); // the memo takes Return, not Tab

    OKButton = new QPushButton(QStringLiteral("OK"), pnlAbout);
    OKButton->setGeometry(2, 276, 264, 18);
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(OKButton); });
    setTabOrder(moInfo, OKButton);
}

void TfrmAbout::FormCreate(TObject*)
{
    setWindowTitle(windowTitle() + QStringLiteral(" + EurekaLog "));
    setWindowTitle(windowTitle() + QStringLiteral(" (") + QString::number(kBitness) + QStringLiteral(" Bit)"));
}

QString TfrmAbout::ShowVersion()
{
    // The file-name part, looked up beside the program: for the running
    // image that is the image again.
    PJVersionInfo->SetFileName(QFile::decodeName(FExePath.substr(FExePath.rfind('/') + 1).c_str()));
    moInfo->setUpdatesEnabled(false); // BeginUpdate: no repaint until the listing is complete
    moInfo->clear();
    FillListing();
    SizeMemo();
    moInfo->setUpdatesEnabled(true);
    FOpened = true;
    if (!isVisible())
        show();
    return PJVersionInfo->FileVersion();
}

void TfrmAbout::FillListing()
{
    const TPJVersionInfo& v = *PJVersionInfo;
    const QString fileVersion = QStringLiteral("FileVersion: ");
    SetCaption(lblComments, v.Comments());
    const struct {
        QString prefix, value;
        QLabel* label;
        QString labelText;
    } rows[] = {
        {QStringLiteral("Company: "), v.CompanyName(), lblCompanyName, v.CompanyName()},
        {QStringLiteral("FileDescription: "), v.FileDescription(), nullptr, {}},
        {fileVersion, v.FileVersion(), lblVersion, fileVersion + v.FileVersion()},
        {QStringLiteral("InternalName: "), v.InternalName(), nullptr, {}},
        {QStringLiteral("Copyright: "), v.LegalCopyright(), nullptr, {}},
        {QStringLiteral("Trademarks: "), v.LegalTrademarks(), nullptr, {}},
        {QStringLiteral("OriginalFileName: "), v.OriginalFileName(), nullptr, {}},
        {QStringLiteral("ProductName: "), v.ProductName(), lblProductName, v.ProductName()},
        {QStringLiteral("ProductVersion: "), v.ProductVersion(), nullptr, {}},
        {QStringLiteral("Comments: "), v.Comments(), nullptr, {}}, // its label was set above
    };
    for (const auto& row : rows) {
        if (row.value.isEmpty())
            continue;
        if (row.label)
            SetCaption(row.label, row.labelText);
        moInfo->appendPlainText(row.prefix + row.value);
    }
}

// 4·N·h + 20 in two steps, as the memo's height has always been set; the
// panel does not limit it and clips what lies below its edge.
void TfrmAbout::SizeMemo()
{
    const int h = std::abs(moInfo->font().pixelSize());
    const int twoNh = 2 * int(MemoLines(*moInfo).size()) * h;
    moInfo->resize(moInfo->width(), twoNh);
    moInfo->resize(moInfo->width(), moInfo->height() + twoNh + 20);
}

void TfrmAbout::keyPressEvent(QKeyEvent* e)
{
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && OKButton->isEnabled()) {
        OKButton->click();
        return;
    }
    QWidget::keyPressEvent(e);
}

void TfrmAbout::OKButtonClick(TObject*)
{
    close(); // a non-modal window closes by hiding
}
