// SPDX-License-Identifier: MIT
// Construction of the main window: every component as designed, then the port-selection layout.
#include "form1.h"

#include "colors.h"
#include "fonts.h"
#include "web_server.h"

#include <QDir>

TForm1::TForm1(TApplication& application, Clock& clock, PortMap ports, SettingsStore* settings)
    : TForm(application), SaveDialog1(std::make_unique<TSaveDialog>(application.dialogs())),
      Recorder(clock, *this), m_bench(clock, std::move(ports), "laserpower"),
      m_settingsStore(settings), m_clock(clock) {
    setColor(vcl::fromColorValue(16711808));
    setFont(vclFont(QStringLiteral("MS Sans Serif"), 8));
    move(285, 160);
    m_bench.subscribe(*this);
    // What a listener throws while a tick tells it is shown in the error box after the tick.
    m_bench.guardTicks([this](const std::function<void()>& tick) { continueTick(tick); });

    buildPortSelection();
    buildChart();
    buildCalibrationPanel();
    buildSettingsBar();
    buildMenu();
    orderTabStops();
    // Out of sight until the port is chosen, and so out of Tab's way: Tab goes between the list
    // and OK alone.
    Chart1->hide();
    Panel1->hide();
    // The port is chosen from the keyboard too: the list has the focus, Tab reaches OK.
    ComboBox1->setFocus();

    SaveDialog1->Filter = QStringLiteral("*.bmp|*.bmp");
    SaveDialog1->Title = QStringLiteral("Please input the file name");
    SaveDialog1->OverwritePrompt = true;
    // The designed start folder was a Windows drive; the operator's home is the Linux equivalent.
    SaveDialog1->InitialDir = QDir::homePath();

    bindEvents();
    readKeptSettings();

    setWidth(kPortSelectionWidth);
    setHeight(72);
    setBorderStyle(TFormBorderStyle::bsDialog);
    setCaption(QStringLiteral("Please Select RS232 Port"));
}

void TForm1::bindEvents() {
    OnCloseQuery = [this](TObject* sender, bool& canClose) {
        application().dispatch([&] { FormCloseQuery(sender, canClose); });
    };
    OnClose = [this](TObject* sender, TCloseAction& action) {
        application().dispatch([&] { FormClose(sender, action); });
    };
    OnResize = handler(&TForm1::FormResize);
    Series1->PointText = [this](int index) { return chartPointText(0, index); };
    BitBtn1->OnClick = handler(&TForm1::BitBtn1Click);
    Edit2->OnChange = handler(&TForm1::Edit2Change);
    Edit6->OnChange = handler(&TForm1::Edit6Change);
    Edit7->OnChange = handler(&TForm1::Edit7Change);
    ComboBox3->OnChange = handler(&TForm1::ComboBox3Change);
    Start1->OnClick = handler(&TForm1::Start1Click);
    Pause1->OnClick = handler(&TForm1::Pause1Click);
    Stop1->OnClick = handler(&TForm1::Stop1Click);
    Statistics1->OnClick = handler(&TForm1::Statistics1Click);
    Alignment1->OnClick = handler(&TForm1::Alignment1Click);
    AddMeter1->OnClick = handler(&TForm1::AddMeter1Click);
    Ratio1->OnClick = handler(&TForm1::Ratio1Click);
    WebPage1->OnClick = handler(&TForm1::WebPage1Click);
    Calibration1->OnClick = handler(&TForm1::Calibration1Click);
    Button1->OnClick = handler(&TForm1::Button1Click);
    Button2->OnClick = handler(&TForm1::Button2Click);
    Button3->OnClick = handler(&TForm1::Button3Click);
    Button4->OnClick = handler(&TForm1::Button4Click);
    Button5->OnClick = handler(&TForm1::Button5Click);
    Button6->OnClick = handler(&TForm1::Button6Click);
    Button7->OnClick = handler(&TForm1::Button7Click);
    Open1->OnClick = handler(&TForm1::Open1Click);
    Data1->OnClick = handler(&TForm1::Data1Click);
    Curve1->OnClick = handler(&TForm1::Curve1Click);
    Exit1->OnClick = handler(&TForm1::Exit1Click);
}
