/*
 * The main window builds its designed widgets, then its language objects, report, export, chart,
 * meter-choice and download controllers, in an order where each piece finds the ones it uses. On
 * first show it restores the saved settings and runs the startup steps in order, keeping the last
 * completed step in m_lastStep. Every data action goes through requireStarted, which refuses
 * during a download and until the step it needs has run. A change of language reaches the
 * messages, date pickers, grid texts and meter list through languageChanged connections. Closing
 * stops the download, saves the settings once, and either closes or hides until
 * downloadEndedWhileClosing.
 */
#include "MainUniHVQForm.h"
#include "platform/lang/Messages.h"

#include "app/BesideTheWindow.h"
#include "app/ChartController.h"
#include "app/DownloadController.h"
#include "app/ExportController.h"
#include "app/FormStorage.h"
#include "app/HeaderLayout.h"
#include "app/MeterChoiceController.h"
#include "app/OfficeLookup.h"
#include "app/ProgramSession.h"
#include "app/WindowMessages.h"
#include "meter/MeterSession.h"
#include "output/MeasurementReport.h"
#include "output/ReportExports.h"
#include "output/TWykresForm.h"
#include "output/TfrxPreviewForm.h"
#include "platform/Clock.h"
#include "platform/Error.h"
#include "platform/TerminationSignals.h"
#include "platform/lang/DateTexts.h"
#include "platform/lang/DesignedLexicon.h"
#include "platform/lang/LangFlagsCombo.h"
#include "platform/lang/LangManClient.h"
#include "platform/lang/LangManEngine.h"
#include "platform/lang/LanguageNumber.h"
#include "store/DataModule.h"
#include "store/Database.h"
#include "store/HistoryImport.h"
#include "store/LongStep.h"
#include "ui/dialogs/TFormEditName.h"
#include "ui/dialogs/TFormKontakt.h"
#include "ui/dialogs/TInfoForm.h"
#include "ui/dialogs/TProgresForm.h"
#include "ui/dialogs/TPytForm.h"
#include "ui/grids/GridColumns.h"
#include "ui/grids/GridsController.h"
#include "ui/grids/ScreenPlacement.h"
#include "ui_MainUniHVQForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QProgressBar>
#include <QStyle>
#include <QSvgRenderer>
#include <QTabBar>
#include <QThread>
#include <cstdio>

namespace hvq
{

namespace
{

// FormResize hides the header picture at this window width or narrower.
constexpr int kDecorativePictureMinWidth = 1100;
// Lexicon item that showIdentity puts in the meter name label.
constexpr int kLexiconMeterName = 12;

// Returns a null pixmap when the resource cannot be parsed; otherwise the SVG is drawn scaled onto
// a transparent pixmap of the given size.
QPixmap renderPicture(const QString &resource, QSize size)
{
    QSvgRenderer renderer(resource);
    if (!renderer.isValid())
        return {};
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    return pixmap;
}

// The confirmation window's message numbers.
constexpr int kConfirmDeleteRecords = 1;
// describeDeletion describes the current sample only for this number; kConfirmDeleteRecords makes
// it count marked results instead.
constexpr int kConfirmDeleteObject = 2;

// Passed to loadSpecies so the window keeps handling events while species are loaded.
void letEventsRun()
{
    QCoreApplication::processEvents();
}

} // namespace

// The order matters: setupUi creates every ui pointer; the language combo must exist before the
// report, whose language lambda reads it; createDialogs needs the report; connectActions needs
// m_download.
TMainUniHVQForm::TMainUniHVQForm(ProgramSession &session, MainWindowOptions options,
                                 QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::MainUniHVQForm>()), m_options(std::move(options)),
      m_session(session), m_data(session.data())
{
    ui->setupUi(this);
    m_meterSelector = new MeterSelector(ui->Panel8);
    ui->panel8Layout->insertWidget(0, m_meterSelector);
    // The window font is set before the captions copy it and change only weight and size.
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(16);
    setFont(font);
    QFont caption = ui->Label1->font();
    caption.setBold(true);
    caption.setPixelSize(15);
    ui->Label1->setFont(caption);
    QFont start = ui->ButtonConnect->font();
    start.setBold(true);
    ui->ButtonConnect->setFont(start);
    for (QDateTimeEdit *picker : {ui->dtpDataOd, ui->dtpDataDo})
        picker->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
    // Colours through palettes: a style sheet would cut the font inheritance.
    QPalette header = ui->Panel1->palette();
    header.setColor(QPalette::Window, QColor(0xED, 0xED, 0xED));
    ui->Panel1->setPalette(header);
    for (QFrame *toolbar : {ui->Panel9, ui->Panel4}) {
        QPalette p = toolbar->palette();
        p.setColor(QPalette::Window, QColor(0xCC, 0xE7, 0xF8));
        toolbar->setPalette(p);
        toolbar->setAutoFillBackground(true);
    }
    for (QLabel *label : {ui->Label1, ui->Label3, ui->Label4, ui->Label5, ui->Label6, ui->LabNazwa,
                          ui->LabSN, ui->LabFV}) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, Qt::white);
        label->setPalette(p);
    }

    ui->btnSamplename->setDefaultAction(ui->actSamplename);
    ui->btnDelObject->setDefaultAction(ui->actDelObject);
    ui->btnDelRekord->setDefaultAction(ui->actDelRekord);
    ui->btnExportTable->setDefaultAction(ui->actExportTable);
    ui->actExportTable->setIcon(QIcon(QStringLiteral(":/images/icons/table.svg")));
    for (QToolButton *b :
         {ui->btnSamplename, ui->btnDelObject, ui->btnDelRekord, ui->btnExportTable})
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ui->actSamplename->setIcon(QIcon(QStringLiteral(":/images/icons/edit.svg")));
    ui->actDelObject->setIcon(QIcon(QStringLiteral(":/images/icons/delete.svg")));
    ui->actDelRekord->setIcon(QIcon(QStringLiteral(":/images/icons/delete.svg")));
    ui->actChart->setIcon(QIcon(QStringLiteral(":/images/icons/chart.svg")));
    ui->jvdbGrHobjects->setContextMenuPolicy(Qt::ActionsContextMenu);
    ui->jvdbGrHobjects->addActions({ui->actSamplename, ui->actChart, ui->actExportTable});
    ui->jvdbGrHresults->setContextMenuPolicy(Qt::ActionsContextMenu);
    ui->jvdbGrHresults->addAction(ui->actDelRekord);
    ui->PageControl1->setContextMenuPolicy(Qt::ActionsContextMenu);
    ui->PageControl1->addAction(ui->actDelRekord);
    ui->Splitter1->setStretchFactor(0, 0);
    ui->Splitter1->setStretchFactor(1, 1);
    // First pane 617, second 1411 - 617 - 7 = 787; restoreSettings may replace these with the
    // stored width.
    ui->Splitter1->setSizes({617, 1411 - 617 - 7});
    // The banners are rendered at the labels' designed sizes, so this follows setupUi.
    loadPictures();

    createLanguagePieces();
    m_report = std::make_unique<MeasurementReport>(m_data, ProgramPath(),
                                                   [this] { return GetActLangNbr(); });
    m_report->setSpeciesNamer(speciesNamer());
    m_exports = std::make_unique<ReportExports>(*m_report, m_data);
    m_exportWork = std::make_unique<ExportController>(*this);
    m_chartWork = std::make_unique<ChartController>(*this);
    m_meterChoice = std::make_unique<MeterChoiceController>(*this);
    createDialogs();
    m_download = new DownloadController(*this);
    connectActions();
    setKeyboardOrder();
    createSizeLimits();
    raiseBanner(0); // the design language's until start-up restores the stored one

    Timer1.setObjectName(QStringLiteral("Timer1"));
    Timer1.setParent(this);
    Timer1.setInterval(3000);
    // Every 3 s Timer1Timer blanks the meter identity unless FlagaJest is set; the timer starts in
    // runStartup.
    connect(&Timer1, &QTimer::timeout, this, &TMainUniHVQForm::Timer1Timer);
    ui->ButtonConnect->setFocus();
}

// The long-step runner set in runStartup captures this window, so it is cleared first, before any
// member it reaches is destroyed.
TMainUniHVQForm::~TMainUniHVQForm()
{
    setLongStepRunner({});
    setMessageTranslator({});
    // A download still under way ends before the objects it works with.
    if (m_download)
        m_download->stopForClose(-1);
}

DataModule &TMainUniHVQForm::data() const
{
    return m_data;
}

const SpeciesTable &TMainUniHVQForm::species() const
{
    return m_session.species();
}

MeterSession *TMainUniHVQForm::meter() const
{
    return m_session.meter();
}

void TMainUniHVQForm::createLanguagePieces()
{
    // Every language object is parented to the window, which deletes them.
    m_langEngine = new LangManEngine(this);
    m_langEngine->setObjectName(QStringLiteral("LangManEngine1"));
    m_lexicon = new DesignedLexicon(*m_langEngine, this);
    m_lexicon->setObjectName(QStringLiteral("DesignedLexicon1"));
    m_langCombo = new LangFlagsCombo(*m_langEngine, ui->Panel1);
    m_langCombo->setObjectName(QStringLiteral("LangFlagsCombo1"));
    m_langCombo->resize(LangFlagsCombo::kDesignSize);
    m_langCombo->setClickHandler([this] { return LangFlagsCombo1ChangeLanguage(); });
    m_qtTranslation = new QtTranslation(*m_langEngine, this);
    // The program's own messages follow the language too.
    useMessagesOf(*m_langEngine);
    // Connected before applyLanguageToDates in createDialogs, so the messages switch first.
    connect(m_langEngine, &LangManEngine::languageChanged, this, [this] {
        useMessagesOf(*m_langEngine);
        // A meter without a serial number is named in the language.
        if (m_lastStep >= StartupStep::Lists)
            m_meterChoice->fill();
    });
    m_qtTranslation->setObjectName(QStringLiteral("QtTranslation"));
}

// The language number is read at each naming, so names follow later language changes.
SpeciesNamer TMainUniHVQForm::speciesNamer() const
{
    return hvq::speciesNamer(m_session.species(), [this] { return GetActLangNbr(); });
}

// Called once in createDialogs after m_grids exists, and again on every language change.
void TMainUniHVQForm::applyLanguageToDates()
{
    const QLocale names = languageLocale(m_langEngine->currentIso());
    for (QDateTimeEdit *picker : {ui->dtpDataOd, ui->dtpDataDo}) {
        picker->setLocale(names);
        // The regional pattern stays; only the names follow the language.
        picker->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
    }
    // The grids receive the same locale and a fresh namer.
    m_grids->setLanguageTexts(names, speciesNamer());
}

// m_report must already exist, since its before-print hook is set here.
void TMainUniHVQForm::createDialogs()
{
    // In the order the program has always created its windows.
    m_editName = new TFormEditName(*m_langEngine, this);
    m_wykres = new TWykresForm(*m_langEngine, this);
    m_wykres->setPrintChart([this](bool ToJPG) { PrintChart(ToJPG); });
    m_report->frxReport1.setBeforePrint(
        [this](report::PageItem &item) { frxReport1BeforePrint(item); });
    m_progress = new TProgresForm(*m_langEngine, this);
    m_pyt = new TPytForm(*m_langEngine, this);
    m_info = new TInfoForm(this);
    m_kontakt = new TFormKontakt(
        ProgramPath(), [this] { return GetActLangNbr(); }, this);

    GridsCallbacks callbacks;
    // Filling the confirmation's subject from the current data before exec; only a result of 1
    // counts as yes.
    callbacks.confirm = [this](int message) {
        m_pyt->NumerKomunikatu = message;
        describeDeletion(message);
        return m_pyt->exec() == 1;
    };
    // Any dialog result other than 1 returns no name, and the caller keeps the old one.
    callbacks.askName = [this](QPoint topLeft, const QString &current) -> std::optional<QString> {
        m_editName->move(topLeft);
        m_editName->Edit1()->setText(current);
        if (m_editName->exec() != 1)
            return std::nullopt;
        return m_editName->Edit1()->text();
    };
    callbacks.showError = [this](const QString &text) { showError(text); };
    callbacks.nameEntrySize = [this] { return m_editName->size(); };
    m_grids = new GridsController(m_data, *ui->jvdbGrHobjects, *ui->jvdbGrHresults,
                                  std::move(callbacks), this);
    // Needs m_grids, so it follows its creation.
    applyLanguageToDates();
    connect(m_langEngine, &LangManEngine::languageChanged, this,
            &TMainUniHVQForm::applyLanguageToDates);

    // The window's own texts, then the grid titles and the window's
    // messages, all translated at every change of language.
    m_langClient = new LangManClient(*m_langEngine, this);
    const auto add = [this](const QString &key, const DbGrid::TitleSetter &setter,
                            const QString &design) { m_langClient->addEntry(key, setter, design); };
    ui->jvdbGrHobjects->registerTitles(add);
    ui->jvdbGrHresults->registerTitles(add);
    // Built after the grid titles are registered with the same client.
    m_texts = std::make_unique<WindowMessages>(*m_langClient);
}

// Valid only after createDialogs has made m_texts.
QString TMainUniHVQForm::message(const char *key) const
{
    return m_texts->text(key);
}

ImportTexts TMainUniHVQForm::importTexts() const
{
    return m_texts->importTexts(*m_lexicon);
}

// Every action that reads or changes data checks requireStarted with the Lists step; the contact
// button needs no startup.
void TMainUniHVQForm::connectActions()
{
    connect(ui->ButtonConnect, &QPushButton::clicked, this, &TMainUniHVQForm::ButtonConnectClick);
    connect(m_meterSelector, &MeterSelector::meterChosen, this, &TMainUniHVQForm::selectMeter);
    connect(m_meterSelector, &MeterSelector::nameRequested, this, &TMainUniHVQForm::nameMeter);
    connect(ui->BitBtn1, &QPushButton::clicked, this, &TMainUniHVQForm::BitBtn1Click);
    connect(ui->btnSelectDate, &QPushButton::clicked, this, &TMainUniHVQForm::btnSelectDateClick);
    connect(ui->btnRaport, &QPushButton::clicked, this, &TMainUniHVQForm::btnRaportClick);
    connect(ui->btnExportPDF, &QPushButton::clicked, this, &TMainUniHVQForm::btnExportPDFClick);
    connect(ui->btnExportXLS, &QPushButton::clicked, this, &TMainUniHVQForm::btnExportXLSClick);
    connect(ui->actSamplename, &QAction::triggered, this, [this] {
        if (requireStarted(StartupStep::Lists))
            m_grids->actSamplenameExecute();
    });
    connect(ui->actDelObject, &QAction::triggered, this, [this] {
        if (requireStarted(StartupStep::Lists))
            m_grids->actDelObjectExecute();
    });
    // Both the button and the menu reach actChartExecute, so both get its check.
    connect(ui->JvBitBtn1, &QPushButton::clicked, ui->actChart, &QAction::trigger);
    connect(ui->actChart, &QAction::triggered, this, &TMainUniHVQForm::actChartExecute);
    connect(ui->actExportTable, &QAction::triggered, this, &TMainUniHVQForm::actExportTableExecute);
    connect(ui->actDelRekord, &QAction::triggered, this, [this] {
        if (requireStarted(StartupStep::Lists))
            m_grids->actDelRekordExecute();
    });
    // The keys of the focused grid: Delete asks the grid's own deletion, F2
    // names the current sample.
    connect(ui->jvdbGrHobjects, &DbGrid::deleteKey, ui->actDelObject, &QAction::trigger);
    // The results grid's Delete goes through actDelRekord, which checks the startup step.
    connect(ui->jvdbGrHresults, &DbGrid::deleteKey, ui->actDelRekord, &QAction::trigger);
    connect(ui->jvdbGrHobjects, &DbGrid::renameKey, this, [this] {
        if (requireStarted(StartupStep::Lists))
            m_grids->actSamplenameFromKeyboard();
    });
}

void TMainUniHVQForm::createSizeLimits()
{
    // The combo is placed at y 10 before HeaderLayout reads its position.
    m_langCombo->move(m_langCombo->x(), 10);
    HeaderLayout::Pieces pieces;
    // The banners' dark part, right of their instructions, begins at the
    // red stroke, x 600 at the report buttons' height.
    pieces.leftLimit = 598;
    pieces.block = {ui->btnRaport, ui->btnExportPDF,  ui->JvBitBtn1, ui->btnExportXLS,
                    ui->Shape1,    ui->btnSelectDate, ui->Label5,    ui->Label6,
                    ui->dtpDataOd, ui->dtpDataDo};
    pieces.fixed = {ui->Label1, ui->LabNazwa, ui->Label3, ui->LabSN, ui->Label4, ui->LabFV};
    pieces.values = {ui->LabNazwa, ui->LabSN, ui->LabFV};
    pieces.rightAnchored = {m_langCombo, ui->BitBtn1};
    m_header = std::make_unique<HeaderLayout>(std::move(pieces));
    // The window's layout keeps it at least this wide, and high enough for
    // the titles and a few rows of each grid.
    ui->Panel1->setMinimumWidth(m_header->minimumWidth());
    // Height example with a row height of 20, frame width 1 and a 17-pixel scroll bar: (3 + 1) *
    // 20 + 2 + 17 = 99, the extra row being the titles.
    constexpr int kRowsAlwaysShown = 3;
    for (DbGrid *grid : {ui->jvdbGrHobjects, ui->jvdbGrHresults})
        grid->setMinimumHeight(
            (kRowsAlwaysShown + 1) * DbGrid::kRowHeight + 2 * grid->frameWidth() +
            grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid));
}

// Only ever narrows columns. Example: available 500, own columns 30, 300 and 300: total 630, fixed
// 30, scale 470 / 600 ≈ 0.78, so columns 1 and 2 become 235 each, 500 in all.
void TMainUniHVQForm::fitSampleColumns()
{
    DbGrid &grid = *ui->jvdbGrHobjects;
    // Room for the scroll bar, which comes with the rows.
    const int available = grid.width() - 2 * grid.frameWidth() -
                          grid.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &grid);
    // The sample's own columns show whole; the statistics after them keep
    // their widths and are scrolled to.
    const int own = std::min(grid.columnCount(), kSampleOwnColumns);
    int total = 0;
    for (int c = 0; c < own; ++c)
        total += grid.columnWidth(c);
    const int fixed = grid.columnWidth(0); // the mark column keeps its width
    // Already fitting, or nothing left to scale over: a zero or negative scale would collapse the
    // columns.
    if (total <= available || total <= fixed || available <= fixed)
        return;
    const double scale = double(available - fixed) / double(total - fixed);
    for (int c = 1; c < own; ++c)
        grid.setColumnWidth(c, int(grid.columnWidth(c) * scale));
}

void TMainUniHVQForm::setKeyboardOrder()
{
    // Tab walks the controls as they are read: the header's buttons and
    // fields, then each grid after its toolbar; a grid is one stop.
    QWidget *const order[] = {
        ui->ButtonConnect,  ui->btnRaport,     ui->btnExportPDF,   ui->JvBitBtn1,
        ui->btnExportXLS,   ui->btnSelectDate, ui->dtpDataOd,      ui->dtpDataDo,
        ui->BitBtn1,        m_langCombo,       ui->btnSamplename,  ui->btnDelObject,
        ui->jvdbGrHobjects, ui->btnDelRekord,  ui->btnExportTable, ui->jvdbGrHresults};
    // Each control is chained to the next, so Tab follows the array.
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    // One page only: its tab is no stop.
    ui->PageControl1->tabBar()->setFocusPolicy(Qt::NoFocus);
    ui->PageControl1->setFocusPolicy(Qt::NoFocus);
}

// The subject is cleared first so a description from an earlier question never shows for a new
// one.
void TMainUniHVQForm::describeDeletion(int message)
{
    m_pyt->clearSubject();
    // An empty sample set leaves the subject cleared.
    if (message == kConfirmDeleteObject && !m_data.FDQObiekty.isEmpty()) {
        const DataSet &samples = m_data.FDQObiekty;
        m_pyt->describeSample(samples.value(QStringLiteral("REZI1")).toString(),
                              samples.value(QStringLiteral("NAZWA_LONG")).toString().trimmed(),
                              samples.value(QStringLiteral("OPIS")).toString());
    } else if (message == kConfirmDeleteRecords) {
        const DataSet &results = m_data.FDQWyniki;
        const int markColumn = results.fieldIndex(QStringLiteral("REZI1"));
        int marked = 0;
        // A row counts as marked when its REZI1 value is 1 or more.
        for (int row = 0; row < results.rowCount(); ++row)
            marked += results.valueAt(row, markColumn).toInt() >= 1 ? 1 : 0;
        m_pyt->describeMarkedResults(marked);
    }
}

void TMainUniHVQForm::loadPictures()
{
    // Same order as raiseBanner's array, which indexes it by language number.
    static const char *const banners[] = {"en", "pl", "de", "fr", "es", "ru", "it"};
    QLabel *const labels[] = {ui->imgEN, ui->imgPL, ui->imgDE, ui->imgFR,
                              ui->imgES, ui->imgRU, ui->imgIT};
    // Seven entries in both arrays.
    for (int i = 0; i < 7; ++i)
        labels[i]->setPixmap(
            renderPicture(QStringLiteral(":/images/banners/%1.svg").arg(QLatin1String(banners[i])),
                          labels[i]->size()));
    ui->Image1->setPixmap(
        renderPicture(QStringLiteral(":/images/header/header.svg"), ui->Image1->size()));
}

// A showError set in the options replaces the message box entirely.
void TMainUniHVQForm::showError(const QString &text) const
{
    if (m_options.showError) {
        m_options.showError(text);
        return;
    }
    // QMessageBox needs a non-const parent.
    QMessageBox::critical(const_cast<TMainUniHVQForm *>(this), windowTitle(), text);
}

// During a download it refuses silently; before the needed step it shows the not-started message.
bool TMainUniHVQForm::requireStarted(StartupStep step) const
{
    // Nothing that reads or changes the data or the link runs inside a
    // download (its buttons are disabled; this stops calls made otherwise).
    if (m_download && m_download->isBusy())
        return false;
    if (m_lastStep >= step)
        return true;
    showError(messageText(msg::kNotStarted));
    return false;
}

Clock &TMainUniHVQForm::clock() const
{
    // Falls back to the system clock when the options give none.
    return m_options.clock ? *m_options.clock : systemClock();
}

int TMainUniHVQForm::GetActLangNbr() const
{
    // The language number comes from the combo's current item, not from the engine.
    return hvq::GetActLangNbr(m_langCombo->isoCode(m_langCombo->itemIndex()));
}

// showEvent runs on every show; FormShow runs only on the first.
void TMainUniHVQForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TMainUniHVQForm::FormShow()
{
    // restoreSettings first: it sets m_rememberedMeter, which the Tables step uses, and the
    // geometry that fitSampleColumns measures.
    restoreSettings();
    fitSampleColumns();
    runStartup();
}

void TMainUniHVQForm::runStartup()
{
    // A busy signal overrides the cursor, a not-busy one restores it; each true is expected to be
    // paired with a false.
    Database::setBusyHook([](bool busy) {
        // The download's statements on its own thread leave the pointer be.
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            return;
        if (busy)
            QGuiApplication::setOverrideCursor(Qt::BusyCursor);
        else
            QGuiApplication::restoreOverrideCursor();
    });
    // The backup before a schema upgrade runs beside the window.
    setLongStepRunner([this](const std::function<void()> &step, const QString &what) {
        // The step runs while the progress dialog is shown by runBesideTheWindow.
        runBesideTheWindow(*m_progress, step, {}, what);
    });
    // Run in this order; the outcome records how far they got.
    const ProgramSession::StartupSteps steps = {
        {StartupStep::ProgramPath, {}}, // known since the session was made
        {StartupStep::Database, [&] { m_session.openDatabase(); }},
        // The link is used by the download's worker thread only.
        {StartupStep::Link, [&] { m_session.openMeter(clock()); }},
        {StartupStep::MeterFlag, [&] { FlagaJest = false; }},
        {StartupStep::Species, [&] { m_session.loadSpecies(letEventsRun); }},
        {StartupStep::Tables,
         [&] {
             m_session.openTables();
             // The remembered meter is chosen only once the tables are open.
             m_meterChoice->selectRemembered(m_rememberedMeter);
         }},
        {StartupStep::Lists,
         [&] {
             m_session.foldLeftResults();
             // An empty clause is passed on to the data module unchanged.
             RefreshObiekty(QString());
         }},
        {StartupStep::Language, [&] { restoreLanguage(); }},
        {StartupStep::Office,
         [&] {
             // Both export flags come from the same check.
             IsOpenOffExport = officeCalcAvailable();
             IsExcelExport = officeCalcAvailable();
         }},
    };
    // Started before the steps so the identity labels are blanked even if startup fails.
    Timer1.start();
    const StartupOutcome outcome = ProgramSession::runStartup(steps);
    // Stored even after a failure, so actions needing only the completed steps still run.
    m_lastStep = outcome.lastCompleted;
    if (outcome.completed())
        return;
    showError(outcome.error);
    // The window closes through the queue, after this show event finishes; m_endingUnstarted keeps
    // closeEvent from saving settings.
    if (outcome.databaseInUse) {
        m_endingUnstarted = true;
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
}

// The folder is loaded before the combo is set, so its items and iso codes exist for the stored
// position.
void TMainUniHVQForm::restoreLanguage()
{
    m_langEngine->loadFolder(ProgramPath());
    m_langCombo->setItemIndex(m_session.chosenLanguagePosition());
    m_langEngine->switchLanguage(m_langCombo->isoCode(m_langCombo->itemIndex()));
    raiseBanner(GetActLangNbr());
}

// Later raises end on top: the banner first, then the labels, then the controls. Any number above
// 6 raises the last banner, any below 0 the first.
void TMainUniHVQForm::raiseBanner(int languageNumber)
{
    QLabel *const banners[] = {ui->imgEN, ui->imgPL, ui->imgDE, ui->imgFR,
                               ui->imgES, ui->imgRU, ui->imgIT};
    banners[std::clamp(languageNumber, 0, 6)]->raise();
    for (QWidget *w : std::initializer_list<QWidget *>{ui->Shape1, ui->LabFV, ui->LabNazwa,
                                                       ui->LabSN, ui->Label1, ui->Label3,
                                                       ui->Label4, ui->Label5, ui->Label6})
        w->raise();
    // Buttons, pickers and the selector stay above every picture.
    for (QWidget *w : std::initializer_list<QWidget *>{
             ui->ButtonConnect, ui->btnRaport, ui->btnExportPDF, ui->JvBitBtn1, ui->btnExportXLS,
             ui->btnSelectDate, ui->dtpDataOd, ui->dtpDataDo, ui->BitBtn1, m_langCombo})
        w->raise();
}

// Refuses before the Tables step, since the choice is posted to the configuration table; on a
// failed post the error is shown and false returned.
bool TMainUniHVQForm::LangFlagsCombo1ChangeLanguage()
{
    if (!requireStarted(StartupStep::Tables))
        return false;
    try {
        m_data.FDTableKonfig.post({{QStringLiteral("LANG"), m_langCombo->itemIndex()}});
    } catch (const Error &e) {
        showError(e.text());
        return false;
    }
    raiseBanner(GetActLangNbr());
    ui->ButtonConnect->setFocus();
    return true;
}

bool TMainUniHVQForm::selectMeter(int deviceId)
{
    // False both when not started and when the meter choice refuses.
    return requireStarted(StartupStep::Lists) && m_meterChoice->select(deviceId);
}

void TMainUniHVQForm::showDownloadedMeter(int deviceId)
{
    m_meterChoice->showDownloaded(deviceId);
}

void TMainUniHVQForm::nameMeter(int deviceId)
{
    if (requireStarted(StartupStep::Lists))
        m_meterChoice->name(deviceId);
}

void TMainUniHVQForm::RefreshObiekty(const QString &clause)
{
    m_data.RefreshObiekty(clause);
}

void TMainUniHVQForm::RefreshWyniki(const QString &clause)
{
    m_data.RefreshWyniki(clause);
}

// Serial and firmware are shown as Latin-1 text.
void TMainUniHVQForm::showIdentity(const QByteArray &serial, const QByteArray &firmware)
{
    ui->LabFV->setText(QString::fromLatin1(firmware));
    ui->LabSN->setText(QString::fromLatin1(serial));
    ui->LabNazwa->setText(m_lexicon->item(kLexiconMeterName));
}

void TMainUniHVQForm::ButtonConnectClick()
{
    // A second START while one runs would mix two exchanges on one link.
    if (!requireStarted(StartupStep::Lists))
        return;
    m_download->start();
}

// The contact button is left out, so it stays usable during a download.
void TMainUniHVQForm::setDataActionsEnabled(bool enabled)
{
    for (QWidget *w : std::initializer_list<QWidget *>{
             ui->ButtonConnect, ui->btnRaport, ui->btnExportPDF, ui->btnExportXLS, ui->JvBitBtn1,
             ui->btnSelectDate, ui->jvdbGrHobjects, ui->jvdbGrHresults, m_langCombo,
             m_meterSelector})
        w->setEnabled(enabled);
    for (QAction *a :
         {ui->actSamplename, ui->actDelObject, ui->actDelRekord, ui->actChart, ui->actExportTable})
        a->setEnabled(enabled);
}

void TMainUniHVQForm::requestStop()
{
    // As if the user closed every window; a download stops at once, or at
    // its next record while storing.
    m_download->stopForClose(0);
    // closeAllWindows sends this window a close event, which saves settings as usual.
    QApplication::closeAllWindows();
}

void TMainUniHVQForm::BitBtn1Click()
{
    m_kontakt->exec();
}

void TMainUniHVQForm::btnSelectDateClick()
{
    if (requireStarted(StartupStep::Lists))
        m_grids->btnSelectDateClick(ui->dtpDataOd->date(), ui->dtpDataDo->date());
}

void TMainUniHVQForm::actChartExecute()
{
    if (requireStarted(StartupStep::Lists))
        m_chartWork->show();
}

void TMainUniHVQForm::PrintChart(bool ToJPG)
{
    m_chartWork->print(ToJPG);
}

void TMainUniHVQForm::frxReport1BeforePrint(report::PageItem &item) const
{
    m_chartWork->fillChartObject(item);
}

QPrinter &TMainUniHVQForm::chartPrinter()
{
    return m_chartWork->printer();
}

// The blanks are single spaces, not empty strings.
void TMainUniHVQForm::Timer1Timer()
{
    if (FlagaJest)
        return;
    ui->LabFV->setText(QStringLiteral(" "));
    ui->LabSN->setText(QStringLiteral(" "));
    ui->LabNazwa->setText(QStringLiteral(" "));
}

void TMainUniHVQForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    FormResize();
}

// m_header is null until createSizeLimits runs in the constructor, so earlier resize events only
// toggle the picture.
void TMainUniHVQForm::FormResize()
{
    ui->Image1->setVisible(width() > kDecorativePictureMinWidth);
    if (m_header)
        m_header->apply(width());
}

void TMainUniHVQForm::restoreSettings()
{
    const QString file =
        m_options.settingsFile.isEmpty() ? FormStorage::defaultFile() : m_options.settingsFile;
    const FormStorage::Values v = FormStorage(file).read();
    // A placement off every screen (another monitor then, a damaged file)
    // would keep the window out of sight for good: the design one stays.
    // Either one that does not fit its screen (another resolution or scale,
    // a small screen) is fitted onto it; a stored size is kept for the file.
    const QList<QRect> areas = availableScreenAreas();
    // A stored placement counts only if one was read and it shows on some screen.
    const bool stored = v.normPos && isVisibleOnScreens(*v.normPos, areas);
    const QRect wanted = stored ? *v.normPos : geometry();
    if (!areas.isEmpty()) {
        const QSize minimum = minimumSize().expandedTo(minimumSizeHint());
        // The placement is the inside of the window: its frame must fit too.
        const QRect frame = frameGeometry();
        const QRect inside = geometry();
        // Example: frame from (0,0) to (1000,800) and inside from (8,31) to (992,792) give margins
        // 8, 31, 8, 8.
        const QMargins frameWidths(inside.left() - frame.left(), inside.top() - frame.top(),
                                   frame.right() - inside.right(),
                                   frame.bottom() - inside.bottom());
        const QRect area = areaShowing(wanted, areas).marginsRemoved(frameWidths);
        const QRect fitted = fitOntoArea(wanted, area, minimum);
        // With no stored placement, the design geometry is touched only when it had to be fitted.
        if (stored || fitted != wanted)
            setGeometry(fitted);
        // Kept so saveSettings can write back the user's size while the window still has the
        // fitted one.
        if (stored && fitted.size() != wanted.size()) {
            m_userSize = wanted.size();
            m_fittedSize = fitted.size();
        }
    }
    // 3 is the maximized value saveSettings writes.
    if (v.showCmd == 3)
        setWindowState(windowState() | Qt::WindowMaximized);
    if (v.dataOd)
        ui->dtpDataOd->setDate(*v.dataOd);
    if (v.dataDo)
        ui->dtpDataDo->setDate(*v.dataDo);
    m_rememberedMeter = v.meter.value_or(QString());
    if (v.panel8Width) {
        const QList<int> sizes = ui->Splitter1->sizes();
        const int total = sizes.value(0) + sizes.value(1);
        // Example: panes 617 and 787 with a stored width of 500 become 500 and 904; a stored 2000
        // gives 2000 and 1.
        ui->Splitter1->setSizes({*v.panel8Width, std::max(1, total - *v.panel8Width)});
    }
}

void TMainUniHVQForm::saveSettings() const
{
    const QString file =
        m_options.settingsFile.isEmpty() ? FormStorage::defaultFile() : m_options.settingsFile;
    FormStorage::Values v;
    // 3 maximized, 2 minimized, 1 otherwise, matching restoreSettings.
    v.showCmd = isMaximized() ? 3 : isMinimized() ? 2 : 1;
    v.normPos = normalGeometry().isValid() ? normalGeometry() : geometry();
    // A window left at its fitted size keeps the user's stored size in the file, so a smaller
    // screen does not shrink it for good.
    if (m_userSize && v.normPos->size() == m_fittedSize)
        v.normPos->setSize(*m_userSize);
    v.dataOd = ui->dtpDataOd->date();
    v.dataDo = ui->dtpDataDo->date();
    v.panel8Width = ui->Panel8->width();
    // Before the device table was read the remembered choice stands.
    v.meter =
        m_lastStep >= StartupStep::Tables ? m_meterSelector->selectedSerial() : m_rememberedMeter;
    // The window still closes; the user learns that the placement and the
    // marking dates were not kept. Stopping on a signal, nobody may be there
    // to answer a message box: standard error then.
    if (FormStorage(file).write(v))
        return;
    const QString text = messageText(msg::kSettingsNotWritten).arg(QDir::toNativeSeparators(file));
    if (TerminationSignals::received())
        std::fprintf(stderr, "%s\n", qPrintable(text));
    else
        showError(text);
}

void TMainUniHVQForm::closeEvent(QCloseEvent *event)
{
    // A running download is cancelled; the link is freed only once its
    // worker has ended. Storing stops at its next record and commits, which
    // takes a moment; should it take longer, the window goes out of sight at
    // once and closes when the download ends.
    constexpr int kDownloadEndWaitMs = 1000;
    // closeEvent can run twice, once ignored and again from downloadEndedWhileClosing;
    // m_settingsSaved keeps the second from saving again.
    const bool downloadEnded = m_download->stopForClose(kDownloadEndWaitMs);
    if (!m_endingUnstarted && !m_settingsSaved) {
        saveSettings();
        m_settingsSaved = true;
    }
    // Hidden and ignored: downloadEndedWhileClosing repeats the close later.
    if (!downloadEnded) {
        m_closeWhenDownloadEnds = true;
        m_progress->hide();
        hide();
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

void TMainUniHVQForm::downloadEndedWhileClosing()
{
    // Only a close deferred by closeEvent is repeated.
    if (m_closeWhenDownloadEnds)
        close();
}

void TMainUniHVQForm::FormClose()
{
    Timer1.stop();
    m_session.closeMeter(); // an open device stays as it is
}

void TMainUniHVQForm::btnRaportClick()
{
    if (!requireStarted(StartupStep::Lists))
        return;
    // Library errors and standard exceptions while loading are shown, and no preview opens.
    try {
        m_report->loadAndPrepare();
    } catch (const Error &e) {
        showError(e.text());
        return;
    } catch (const std::exception &e) {
        showError(QString::fromLocal8Bit(e.what()));
        return;
    }
    // The preview is a local object, destroyed when this method returns.
    TfrxPreviewForm preview(
        m_report->frxReport1, *m_langEngine, [this](const QString &text) { showError(text); },
        this);
    preview.ShowPreparedReport();
}

void TMainUniHVQForm::btnExportPDFClick()
{
    if (requireStarted(StartupStep::Lists))
        m_exportWork->exportReport();
}

void TMainUniHVQForm::btnExportXLSClick()
{
    if (requireStarted(StartupStep::Lists))
        m_exportWork->exportData();
}

void TMainUniHVQForm::actExportTableExecute()
{
    if (requireStarted(StartupStep::Lists))
        m_exportWork->exportResultsTable();
}

} // namespace hvq
