// SPDX-License-Identifier: MIT
// The main window. Component and handler names are the window's designer names (Edit2,
// Button3Click, ...); its members are defined in app/window/form_*.cpp, a file for each
// subsystem they serve. It shows what the bench of meters and the run recorder report.
#pragma once

#include "bench_view.h"
#include "button.h"
#include "chart.h"
#include "clock.h"
#include "combo_box.h"
#include "csv_file.h"
#include "edit.h"
#include "form.h"
#include "kept_settings.h"
#include "label.h"
#include "menu.h"
#include "meter_bench.h"
#include "port_choice_list.h"
#include "port_refusal.h"
#include "power_unit.h"
#include "run_csv_header.h"
#include "run_journal.h"
#include "run_recorder.h"
#include "run_settings.h"
#include "save_dialog.h"
#include "timer.h"
#include "unsaved_points.h"

#include <chrono>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

class AddMeterWindow;
class AlignmentWindow;
class RatioWindow;
class StatisticsWindow;
class WebPageWindow;
class WebServer;

class TForm1 : public TForm, private MeterBench::Listener, private RunRecorder::Listener {
public:
    // Without a settings store the window keeps nothing between runs of the program.
    TForm1(TApplication& application, Clock& clock, PortMap ports,
           SettingsStore* settings = nullptr);
    ~TForm1() override;

    // --- Components ------------------------------------------------------------------------
    TMainMenu* MainMenu1;
    TMenuItem* File1;
    TMenuItem* Open1;
    TMenuItem* AddMeter1;
    TMenuItem* RemoveMeter1;
    TMenuItem* SaveData1;
    TMenuItem* Data1;
    TMenuItem* Curve1;
    TMenuItem* Calibration1;
    TMenuItem* Exit1;
    TMenuItem* Start1;
    TMenuItem* Pause1;
    TMenuItem* Stop1;
    TMenuItem* View1;
    TMenuItem* Statistics1;
    TMenuItem* Alignment1;
    TMenuItem* Ratio1;
    TMenuItem* WebPage1;

    TChart* Chart1;
    std::unique_ptr<TLineSeries> Series1;
    TStaticText* max_power_text;
    TStaticText* min_power_text;
    TStaticText* aver_power_text;
    TStaticText* rmsdev_text;
    // Whose the four readouts above are, while the run on screen has several meters.
    TLabel* FiguresOwnerText;
    TEdit* Edit1;
    TEdit* Edit3;

    TPanel* Panel5;
    TLabel* Label5;
    TLabel* Label6;
    TButton* Button1;
    TButton* Button2;
    TButton* Button3;
    TButton* Button4;
    TButton* Button5;
    TButton* Button6;
    TButton* Button7;
    TEdit* Edit4;
    TEdit* Edit5;
    TEdit* Edit9;

    TPanel* Panel1;
    TLabel* Label8;
    TLabel* Label9;
    TLabel* Label10;
    TLabel* Label11;
    TLabel* Label1;
    TLabel* Label4;
    TEdit* Edit2;
    TEdit* Edit6;
    TComboBox* ComboBox3;
    TEdit* Edit7;
    TEdit* Edit8;
    TPanel* Panel3;
    TPanel* Panel4;
    TPanel* Panel7;
    TPanel* Panel2;

    TPanel* Panel6;
    TComboBox* ComboBox1;
    TBitBtn* BitBtn1;

    std::unique_ptr<TSaveDialog> SaveDialog1;

    // --- Event handlers --------------------------------------------------------------------
    void FormCreate(TObject* Sender);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormResize(TObject* Sender);
    void BitBtn1Click(TObject* Sender);
    void Edit2Change(TObject* Sender);
    void Edit6Change(TObject* Sender);
    void Edit7Change(TObject* Sender);
    void ComboBox3Change(TObject* Sender);
    void Start1Click(TObject* Sender);
    void Pause1Click(TObject* Sender);
    void Stop1Click(TObject* Sender);
    void Statistics1Click(TObject* Sender);
    void Alignment1Click(TObject* Sender);
    void AddMeter1Click(TObject* Sender);
    void Ratio1Click(TObject* Sender);
    void WebPage1Click(TObject* Sender);
    void Calibration1Click(TObject* Sender);
    void Button1Click(TObject* Sender);
    void Button2Click(TObject* Sender);
    void Button3Click(TObject* Sender);
    void Button4Click(TObject* Sender);
    void Button5Click(TObject* Sender);
    void Button6Click(TObject* Sender);
    void Button7Click(TObject* Sender);
    void Open1Click(TObject* Sender);
    void Data1Click(TObject* Sender);
    void Curve1Click(TObject* Sender);
    void Exit1Click(TObject* Sender);

    // --- Operations ------------------------------------------------------------------------
    void ShowMeasurementView();
    void ListSerialPorts();
    void BackToStopped();
    void CountReading(double power, std::int64_t clockMs);
    void ShowMaxMinAver();
    void ShowRmsDev();
    // Says whose the four readouts are while the bench or the run on screen has several meters.
    void showFiguresOwner();
    void ShowCala(double cala);
    void ShowCalb(double calb);

    // --- The bench (form_bench.cpp, form_add_meter.cpp, form_ratio.cpp) ---------------------
    // The meters the window reads, each shown in its readout (Edit3 for the first). The first is
    // the meter on the port chosen at start: the window passes the operator's procedures on to
    // it. Each is held here or joined through the laserpower that holds it.
    MeterBench& meterBench() { return m_bench; }
    const MeterBench& meterBench() const { return m_bench; }
    std::size_t benchMeterCount() const { return m_bench.meterCount(); }
    MeterOnPort& benchMeter(std::size_t meter) { return m_bench.meter(meter); }
    const MeterOnPort& benchMeter(std::size_t meter) const { return m_bench.meter(meter); }
    TEdit& benchReadout(std::size_t meter) { return m_benchView->readout(meter); }
    // The readouts above the chart: each meter's, and the ratio's while one is chosen.
    BenchView& benchView() { return *m_benchView; }
    // The chart's trace of a channel of the run on screen (Series1 for the first), when it has
    // one.
    TLineSeries* channelSeries(std::size_t channel);
    // Starts opening the meter on `portNumber`, held here or joined through its holder, to add it
    // to the bench once opened, and tells whoever asked (File > Add meter, the kept bench) how
    // the opening went. Why not, at once, while a run is under way, with the bench full or the
    // meter on it already.
    std::optional<QString> addBenchMeter(int portNumber);
    // Takes a meter after the first off the bench; nothing while a run is under way.
    void removeBenchMeter(std::size_t meter);
    // Chooses the ratio shown, drawn and recorded, or none; false, nothing changed, while a run
    // is under way or for a ratio not of two different meters of the bench.
    bool setRatio(std::optional<RatioMeters> ratio);
    const std::optional<RatioMeters>& ratio() const { return m_bench.ratio(); }

    // --- The web page (form_web_page.cpp) ---------------------------------------------------
    // Serves the meter's page as chosen, in place of any served before; false, the window saying
    // why, when the choice cannot be served.
    bool serveWebPage(const WebPageChoice& choice);
    void stopWebPage();
    // The address the page is served at, while it is.
    std::optional<QString> webPageUrl() const;

    // --- Acquisition state -----------------------------------------------------------------
    std::uint16_t IntervalSec = 60;
    std::int32_t TimeValue = 60;
    std::int32_t TotalSeconds = 3600;
    std::int32_t TotalPoints = 60;
    std::uint8_t PointsSetByTime = 0;
    std::uint8_t PointsSetByUnit = 0;
    std::uint8_t PointsSetByInterval = 0;
    std::uint8_t TimeSetByPoints = 0;
    // The run under way or the last one: its state, its points with the running time of each in
    // seconds from the first, and their statistics; closing the window releases the points.
    RunRecorder Recorder;

    // --- Calibration state -----------------------------------------------------------------
    double RefPower = 100.0;
    // Save All was chosen here and its answer is awaited.
    bool m_storeAsked = false;

    // --- Export ----------------------------------------------------------------------------
    // The stored points that no data file has taken since they were recorded.
    std::int64_t unsavedPointCount() const;
    // Asks whether the unsaved points may go ("The run's N points have not been saved.
    // <question>", or whose, where a data file took the first meter's alone); true for OK, and
    // their journal is then kept without being told as lost.
    bool giveUpUnsavedPoints(const QString& question);

private:
    // Before the web server, which shows it, so that the server is let go first.
    MeterBench m_bench;

    // --- Meter link (form_polling.cpp, form_port_selection.cpp) ---
    void heard(const BenchEvent& event) override;
    // What every meter of the bench reports, and what the first alone does, the meter the
    // calibration panel works on.
    void meterHeard(std::size_t meter, const MeterReport& report);
    void firstMeterHeard(const MeterEvent& event);
    void readingAccepted(std::size_t meter, const ReadingEvent& reading);
    void gainCalibrated(const GainCalibratedEvent& result);
    void zeroCalibrated(const ZeroCalibratedEvent& result);
    void procedureEnded(const ProcedureEndedEvent& ended);
    void parametersStored(const StoredEvent& stored);
    void linkStateChanged(std::size_t meter, MeterLinkState state);
    void holderChanged(std::size_t meter, const HolderEvent& change);
    void failed(const FailedEvent& failure);
    // Tells the start window's operator why the port chosen was not opened; `fixable` when the
    // operator has a fix to make (permissions, a lock file).
    void refusePort(const QString& why, bool fixable);
    void portOpened();
    void portRefused(int portNumber, const PortOpening& opening);
    void sharedPortListed(int number);
    // Found after the listing, whose explanation did not name it.
    void portUnofferedLate(const UnofferedPort& port);
    void fitPortList();
    // Fills ComboBox1; made with it.
    std::unique_ptr<PortChoiceList> m_portChoices;
    // The port-selection layout as designed, before the port list grows to its longest entry.
    static constexpr int kPortSelectionWidth = 209;
    static constexpr int kPortPanelWidth = 202;
    static constexpr int kPortListWidth = 91;
    static constexpr int kOkButtonLeft = 118;

    // --- Acquisition (form_readouts.cpp, form_recording.cpp, form_run_*.cpp) ---
    void showRunMenu();
    void showTimeLeft();
    // The stability figures, when their window is open.
    void showStatistics();
    StatisticsWindow* m_statisticsWindow = nullptr;
    // The live power for tuning a laser to its peak, when its window is open (form_alignment.cpp).
    // The reading of the bench's meter `meter`, shown when that meter is the window's source.
    void showAlignmentReading(std::size_t meter, double power);
    void showAlignmentRatio();
    void showAlignmentLink();
    // The bench's meters by port, then the ratio when one is chosen.
    QStringList alignmentSourceNames() const;
    int alignmentSourceIndex() const;
    void showAlignmentSources();
    bool alignmentShows(std::size_t source) const;
    // What the window shows, by name: a meter of the bench, or the ratio.
    QString m_alignmentSource;
    AlignmentWindow* m_alignmentWindow = nullptr;
    WebPageWindow& webPageWindow();
    WebPageWindow* m_webPageWindow = nullptr;
    // After the meter it shows, so that it is let go first.
    std::unique_ptr<WebServer> m_webServer;
    void followRunSchedule();
    void finishRun();
    // The traces of the run on screen's channels after the first, each meter's in its colour of
    // `meterColours` (in the run's order), the ratio's on the right axis; Series1 is the first's.
    void showRunChannels(const RunChannels& channels, std::span<const MeterColour> meterColours);
    // Puts row `row` of the run on screen on its channels' traces.
    void traceRow(std::int64_t row);
    std::vector<std::unique_ptr<TLineSeries>> m_channelSeries;
    void pointRecorded() override;
    void runEnded() override;
    void pointsLeftChanged() override;
    QString chartPointText(std::size_t channel, int index) const;
    // The unit list's entry as last accepted, for putting back a refused choice.
    int m_timeUnitIndex = kMinutesUnit;

    // --- The bench (form_bench.cpp, form_add_meter.cpp, form_ratio.cpp) ---
    void benchMeterAdded(std::size_t meter);
    void benchMeterRefused(const MeterRefusedEvent& refused);
    void benchMeterRemoved(std::size_t meter);
    void refuseBenchMeter(int portNumber, const QString& why);
    // Start follows the bench's start gate, looked at again when a meter may have passed it.
    void showStartGate();
    bool m_startGateShown = false;
    void showBenchMenu();
    // The live reading of the bench's meter `meter`, named by its port while the bench has
    // several.
    void showMeterReading(std::size_t meter, double power);
    // Each readout's newest reading again, named or not as the bench now stands.
    void showBenchReadings();
    void showAddMeterOpened(int portNumber);
    void showAddMeterRefused(int portNumber, const QString& why);
    // The ratio's readout, its place among the others and the lists that offer it, as the ratio
    // now stands.
    void showRatio();
    void showRatioReading();
    void showRatioChoice();
    std::optional<RatioChoice> ratioChoice() const;
    // What a run started now records, and its CSV says of its meters.
    RunChannels runChannels() const;
    RunBench bench() const;
    // Why the opening of port `portNumber` did not give the meter, in the words the command line
    // uses; nothing when it did.
    static std::optional<QString> openingRefusal(int portNumber, const PortOpening& opening);
    std::unique_ptr<BenchView> m_benchView;
    AddMeterWindow* m_addMeterWindow = nullptr;
    RatioWindow* m_ratioWindow = nullptr;
    // The run's meters as they were at its start, for the files of a run whose meters have left
    // the bench since.
    RunBench m_runBench;

    // --- Export (form_journal.cpp, form_save_commands.cpp) ---
    // Each run's points go to a journal as they are recorded.
    void putJournalAside();
    void startJournal();
    void journalNewestPoint();
    void syncJournal();
    void journalSaved();
    void stopJournal();
    void tellAbandonedJournals();
    QString dataFileOfFirstMeterQuestion() const;
    // The run on screen's channels, each with its points that no file holds.
    std::vector<UnsavedChannel> unsavedChannels() const;
    RunJournal m_journal;
    // The points every channel of which is in a file; and those of the first channel, which a
    // data file may hold alone.
    std::int64_t m_pointsSaved = 0;
    std::int64_t m_firstChannelSaved = 0;

    // --- A saved run opened (form_open.cpp) ---
    struct OpenedRun {
        // What its file said of the meters and the run's start, for writing it again.
        std::vector<CsvHeaderLine> startHeader;
        // The first meter's.
        PowerUnit unit = PowerUnit::Milliwatt;
        // Its channels' columns, as written again.
        std::vector<std::string> columns;
    };
    // Reads the run in the file and shows it in place of the last run, asking first about that
    // run's unsaved points; throws SavedRunError, the run on screen left as it was.
    void openSavedRun(const QString& path);
    // The unit of the run on screen: its file's, or the meter's for a run recorded here.
    PowerUnit unitOfRunOnScreen() const;
    void showRunUnit();
    std::vector<CsvHeaderLine> csvHeaderOfRunOnScreen() const;
    // The CSV columns of the run on screen's channels after its time and running seconds.
    std::vector<std::string> columnsOfRunOnScreen() const;
    // The meters of the run recorded here that is on screen.
    RunBench runBenchOnScreen() const;
    // The run on screen when it was read from a file; nothing for a run recorded here.
    std::optional<OpenedRun> m_openedRun;
    QString m_openFolder;

    // --- Kept settings (form_settings.cpp) ---
    void readKeptSettings();
    // True when the fields took the four values as they are.
    bool typeRunSettings(const KeptRunSettings& run);
    void preselectKeptPort();
    void restoreKeptWindows();
    void keepSettings();
    // Asks whether the kept bench is opened again when its first meter is the one just opened.
    void offerKeptBench();
    // A meter of the kept bench being opened again came onto the bench or was refused (`refusal`
    // saying why); false for any other meter. Once both of the kept ratio's meters are on the
    // bench it is chosen, and once none is still opening, the refused ones are told in one box.
    bool keptBenchMeterSettled(int portNumber, const std::optional<QString>& refusal);
    struct KeptBenchReopening {
        // The port numbers still opening.
        std::vector<int> opening;
        std::optional<RatioChoice> ratio;
        // "COM4", and why, naming it.
        QStringList refusedPorts;
        QStringList refusals;
    };
    std::optional<KeptBenchReopening> m_keptBenchReopening;
    SettingsStore* m_settingsStore;
    KeptSettings m_kept;

    // --- Window (form_construction.cpp, form_layout.cpp, form_lifecycle.cpp) ---
    void buildPortSelection();
    void buildChart();
    void buildCalibrationPanel();
    void buildSettingsBar();
    void buildMenu();
    void orderTabStops();
    void bindEvents();
    Clock& m_clock;
};
