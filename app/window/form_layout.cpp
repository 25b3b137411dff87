// SPDX-License-Identifier: MIT
// The window's components as designed: positions, sizes, texts, colours and fonts.
#include "form1.h"

#include "meter_qcolour.h"
#include "reading_field.h"

#include "anchors.h"
#include "axis_title.h"
#include "colors.h"
#include "fonts.h"
#include "widget_look.h"

#include <QFontMetricsF>
#include <cmath>

namespace {

const QString kSansSerif = QStringLiteral("MS Sans Serif");

// The chart and the settings bar as designed; the window's smallest size holds them at this size.
const QSize kChartSize(532, 318);
const QSize kSettingsBarSize(532, 76);
// Room for the title, the axes' labels and the readouts: 5 % of the designed chart above and on
// the right, 18 % below. Neither the texts nor the readouts grow with the chart, so neither does
// their room.
const QMargins kChartMargins(0, 15, 26, 57);

TEdit* settingsEdit(QWidget* parent, const QString& text, int left, int width) {
    auto* edit = new TEdit(parent);
    edit->setText(text);
    place(edit, left, 43, width, 24);
    setLook(edit, vclFont(kSansSerif, 10, FontStyle::Bold), vcl::clBlack);
    return edit;
}

// The readouts are 12 pt bold (16 px); where a box is too narrow for its longest text in the
// meter's unit ("Min:9999.0mW"), its font is made just small enough to show all of it.
TStaticText* readout(QWidget* parent, const QString& caption, int left, int width, int fontPixels) {
    auto* text = new TStaticText(caption, parent);
    place(text, left, 289, width, 24);
    setAnchors(text, {TAnchorKind::akLeft, TAnchorKind::akBottom});
    setBackground(text, vcl::clYellow);
    QFont font = vclFont(kSansSerif, 12, FontStyle::Bold);
    font.setPixelSize(fontPixels);
    setLook(text, font, vcl::clBlue);
    return text;
}

// The blanks push the word to the far end of the axis, as on the original chart. The title is
// centred, so a chart grown wider takes a blank more for each blank's width it grew by.
QString pointAxisTitle(const QFont& font, int growth) {
    const int blanks =
        90 + int(std::lround(growth / QFontMetricsF(font).horizontalAdvance(QLatin1Char(' '))));
    return QString(blanks, QLatin1Char(' ')) + QStringLiteral("Point");
}

TLabel* label(QWidget* parent, const QString& caption, int left, int top, int width, int height) {
    auto* label = new TLabel(caption, parent);
    place(label, left, top, width, height);
    return label;
}

TButton* button(QWidget* parent, const QString& caption, int left, int top, int width, int height) {
    auto* button = new TButton(caption, parent);
    place(button, left, top, width, height);
    return button;
}

TPanel* separator(QWidget* parent, int left, int top, int width, int height) {
    auto* line = new TPanel(parent);
    line->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    place(line, left, top, width, height);
    return line;
}

} // namespace

void TForm1::buildPortSelection() {
    Panel6 = new TPanel(ClientArea());
    Panel6->setFrameStyle(QFrame::Box | QFrame::Plain);
    place(Panel6, 0, 1, kPortPanelWidth, 42);

    ComboBox1 = new TComboBox(Panel6);
    place(ComboBox1, 17, 9, kPortListWidth, 21);
    // Its size hint then follows the entries, for fitPortList().
    ComboBox1->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_portChoices =
        std::make_unique<PortChoiceList>(*ComboBox1, m_bench.ports(), m_bench.requesterName());
    m_portChoices->onSharedListed = [this](int number) { sharedPortListed(number); };
    m_portChoices->onUnofferedLate = [this](const UnofferedPort& port) { portUnofferedLate(port); };

    BitBtn1 = new TBitBtn(QStringLiteral("OK"), Panel6);
    place(BitBtn1, kOkButtonLeft, 8, 61, 23);
    BitBtn1->setFont(vclFont(QStringLiteral("Times New Roman"), 10));
}

void TForm1::buildChart() {
    Chart1 = new TChart(ClientArea());
    place(Chart1, 315, 1, kChartSize.width(), kChartSize.height());
    Chart1->setTitle(QStringLiteral("  Power Curve"), vclFont(QStringLiteral("Arial"), 16),
                     vcl::clRed);
    Chart1->setBackgroundGradient(vcl::clSilver, vcl::clWhite);
    Chart1->axisRect()->setBackground(Qt::NoBrush);
    Chart1->plotLayout()->setMargins(kChartMargins);

    const QFont axisLabels = vclFont(QStringLiteral("Arial"), 8);
    const QFont axisTitle = vclFont(QStringLiteral("Arial"), 12, FontStyle::Bold);
    // The ratio's axis on the right reads as the power axis does.
    for (QCPAxis* axis : {Chart1->xAxis, Chart1->yAxis, Chart1->yAxis2}) {
        axis->setTickLabelFont(axisLabels);
        axis->setTickLabelColor(vcl::clNavy);
        axis->setLabelFont(axisTitle);
        axis->setLabelColor(vcl::clNavy);
    }
    Chart1->xAxis->setLabel(pointAxisTitle(axisTitle, 0));
    Chart1->xAxis->setSubTicks(false);
    Chart1->xAxis->setTickLengthIn(0);
    Chart1->xAxis->setTickLengthOut(1);
    // Until the meter has told its unit, the axis reads as it was designed.
    Chart1->yAxis->setLabel(powerAxisTitle(PowerUnit::Watt));
    Chart1->legend->setVisible(false);
    Series1 = std::make_unique<TLineSeries>(*Chart1, vcl::clRed);

    max_power_text = readout(Chart1, QStringLiteral(" Max: 0.000W "), 20, 116, 14);
    min_power_text = readout(Chart1, QStringLiteral(" Min:0.000W"), 134, 107, 13);
    aver_power_text = readout(Chart1, QStringLiteral(" Aver: 0.1234W"), 239, 129, 14);
    rmsdev_text = readout(Chart1, QStringLiteral(" RmsDev: ----- "), 366, 150, 15);
    // Above the readouts' left end, left of the point axis' title, in the first meter's colour.
    FiguresOwnerText = label(Chart1, QString(), 20, 272, 240, 16);
    setAnchors(FiguresOwnerText, {TAnchorKind::akLeft, TAnchorKind::akBottom});
    setLook(FiguresOwnerText, vclFont(QStringLiteral("Arial"), 9, FontStyle::Bold),
            qColour(kMeterColours.front()));
    FiguresOwnerText->hide();

    Edit1 = new TEdit(Chart1);
    place(Edit1, 437, 11, 54, 21);
    // The reading stays at the title's right as the chart grows.
    setAnchors(Edit1, {TAnchorKind::akTop, TAnchorKind::akRight});

    Edit3 = newReadingField(Chart1, vcl::clRed);
    Edit3->setText(QStringLiteral("No Connection"));
    place(Edit3, 16, 9, kReadingFieldSize.width(), kReadingFieldSize.height());
    m_benchView = std::make_unique<BenchView>(*Chart1, *Edit3, *Edit1, kChartMargins);
}

void TForm1::buildCalibrationPanel() {
    Panel5 = new TPanel(Chart1);
    place(Panel5, 130, 8, 295, 235);
    setBackground(Panel5, Panel5->palette().color(QPalette::Highlight));
    Panel5->setFont(vclFont(kSansSerif, 10, FontStyle::Bold));
    Panel5->hide();

    Label5 = label(Panel5, QStringLiteral("mW/W   "), 80, 28, 58, 16);
    Label6 = label(Panel5, QStringLiteral("zero% "), 112, 197, 48, 16);
    setTextColor(Label6, vcl::clMaroon);
    Button1 = button(Panel5, QStringLiteral("Close"), 209, 199, 75, 25);
    Button2 = button(Panel5, QStringLiteral("Pzero"), 8, 104, 75, 25);
    Button3 = button(Panel5, QStringLiteral("PCal"), 8, 56, 75, 25);
    Button4 = button(Panel5, QStringLiteral("Temp Zero"), 8, 184, 103, 41);
    Button5 = button(Panel5, QStringLiteral("Save All Para"), 163, 153, 122, 25);
    Button6 = button(Panel5, QStringLiteral("Set"), 224, 58, 57, 25);
    Button7 = button(Panel5, QStringLiteral("Set"), 224, 107, 59, 24);

    Edit4 = new TEdit(Panel5);
    Edit4->setText(QStringLiteral("200"));
    place(Edit4, 14, 24, 60, 24);
    Edit5 = new TEdit(Panel5);
    Edit5->setText(QStringLiteral("cala=1000%"));
    place(Edit5, 121, 58, 99, 24);
    setTextColor(Edit5, vcl::clMaroon);
    Edit9 = new TEdit(Panel5);
    Edit9->setText(QStringLiteral("calb=+0000%"));
    place(Edit9, 121, 106, 99, 24);
    setTextColor(Edit9, vcl::clMaroon);
}

void TForm1::buildSettingsBar() {
    Panel1 = new TPanel(ClientArea());
    place(Panel1, 315, 319, kSettingsBarSize.width(), kSettingsBarSize.height());
    setBackground(Panel1, vcl::fromColorValue(4227327));

    const QFont heading = vclFont(kSansSerif, 10, FontStyle::Bold);
    Label8 = label(Panel1, QStringLiteral("INTERVAL "), 19, 8, 79, 16);
    Label9 = label(Panel1, QStringLiteral("TOTAL TIME"), 143, 8, 90, 16);
    Label10 = label(Panel1, QStringLiteral("TOTAL POINT"), 281, 8, 100, 16);
    Label11 = label(Panel1, QStringLiteral("LEFT TIME"), 429, 8, 78, 16);
    for (TLabel* headingLabel : {Label8, Label9, Label10, Label11}) {
        setLook(headingLabel, heading, vcl::clBlue);
    }

    const QFont unitFont = vclFont(QStringLiteral("宋体"), 12, FontStyle::Bold);
    Label1 = label(Panel1, QStringLiteral("Snd "), 68, 47, 36, 16);
    Label1->setFont(unitFont);
    Label4 = label(Panel1, QStringLiteral("Min "), 487, 46, 36, 16);
    Label4->setFont(unitFont);

    Edit2 = settingsEdit(Panel1, QStringLiteral("60"), 21, 45);
    Edit6 = settingsEdit(Panel1, QStringLiteral("60"), 135, 55);
    Edit7 = settingsEdit(Panel1, QStringLiteral(" 60"), 303, 63);
    Edit8 = settingsEdit(Panel1, QStringLiteral("  ----"), 428, 56);
    Edit8->setReadOnly(true);
    // Nothing can be typed into the time left, so Tab passes it by; a click still selects it.
    Edit8->setFocusPolicy(Qt::ClickFocus);

    ComboBox3 = new TComboBox(Panel1);
    ComboBox3->addItems({QStringLiteral("Snd"), QStringLiteral("Min"), QStringLiteral("Hrs")});
    ComboBox3->setItemIndex(1);
    place(ComboBox3, 192, 43, 50, 24);
    ComboBox3->setFont(vclFont(kSansSerif, 10));

    Panel3 = separator(Panel1, 105, 1, 2, 76);
    Panel4 = separator(Panel1, 265, 1, 2, 76);
    Panel7 = separator(Panel1, 399, 0, 2, 77);
    Panel2 = separator(Panel1, 1, 28, 531, 2);
    setAnchors(Panel2, {TAnchorKind::akLeft, TAnchorKind::akTop, TAnchorKind::akRight});
}

void TForm1::FormResize(TObject* /*Sender*/) {
    // The port selection is a fixed dialog, and the switch to the measurement layout passes
    // through sizes of its own; the layout grows once its designed size is the smallest. All it
    // grows by goes to the chart, with the settings bar across the bottom at its own height.
    if (MinWidth() == 0) {
        return;
    }
    const QSize growth = sizeBeyondMinimum();
    // The title first: the chart draws itself anew as it is resized.
    Chart1->xAxis->setLabel(pointAxisTitle(Chart1->xAxis->labelFont(), growth.width()));
    Chart1->resize(kChartSize + growth);
    Panel1->setGeometry(Panel1->x(), Chart1->geometry().bottom() + 1,
                        kSettingsBarSize.width() + growth.width(), kSettingsBarSize.height());
    m_benchView->layout();
}

void TForm1::buildMenu() {
    MainMenu1 = new TMainMenu(this);
    File1 = MainMenu1->addItem(QStringLiteral("&File"));
    Open1 = File1->addItem(QStringLiteral("&Open..."));
    Open1->setShortCut(QKeySequence::Open);
    AddMeter1 = File1->addItem(QStringLiteral("Add &meter…"));
    AddMeter1->setShortCut(QKeySequence(Qt::CTRL | Qt::Key_M));
    RemoveMeter1 = File1->addItem(QStringLiteral("&Remove meter"));
    RemoveMeter1->setEnabled(false);
    SaveData1 = File1->addItem(QStringLiteral("&Save"));
    Data1 = SaveData1->addItem(QStringLiteral("&Data"));
    Curve1 = SaveData1->addItem(QStringLiteral("&Curve"));
    Calibration1 = File1->addItem(QStringLiteral("&Calibration"));
    Exit1 = File1->addItem(QStringLiteral("&Exit"));
    Start1 = MainMenu1->addItem(QStringLiteral("&Start"));
    Pause1 = MainMenu1->addItem(QStringLiteral("&Pause"));
    Pause1->setEnabled(false);
    Stop1 = MainMenu1->addItem(QStringLiteral("S&top"));
    Stop1->setEnabled(false);
    View1 = MainMenu1->addItem(QStringLiteral("&View"));
    Statistics1 = View1->addItem(QStringLiteral("&Statistics"));
    Alignment1 = View1->addItem(QStringLiteral("&Alignment"));
    Ratio1 = View1->addItem(QStringLiteral("&Ratio…"));
    Ratio1->setEnabled(false);
    WebPage1 = View1->addItem(QStringLiteral("&Web page…"));
    setMenu(MainMenu1);
}

void TForm1::orderTabStops() {
    // The order of the window's design: the chart's fields and the calibration panel, the
    // settings bar from left to right, then the port selection.
    QWidget* const order[] = {Edit1,   Edit3, Button1,   Button2, Button3,   Button4,
                              Button5, Edit4, Edit5,     Edit9,   Button6,   Button7,
                              Edit2,   Edit6, ComboBox3, Edit7,   ComboBox1, BitBtn1};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
        setTabOrder(order[i], order[i + 1]);
    }
}
