#include "MainUniHVQForm.h"

#include "app/FormStorage.h"
#include "app/OfficeLookup.h"
#include "platform/Error.h"
#include "store/DataModule.h"
#include "ui_MainUniHVQForm.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPainter>
#include <QSvgRenderer>

namespace hvq
{

namespace
{

constexpr int kDecorativePictureMinWidth = 1100;
constexpr int kRightMargin = 10;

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

} // namespace

TMainUniHVQForm::TMainUniHVQForm(MainWindowOptions options, QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::MainUniHVQForm>()), m_options(std::move(options))
{
    ui->setupUi(this);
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
    QPalette header = ui->Panel1->palette();
    header.setColor(QPalette::Window, QColor(0xED, 0xED, 0xED));
    ui->Panel1->setPalette(header);
    ui->ButtonConnect->setFocus();
    ui->btnSamplename->setDefaultAction(ui->actSamplename);
    ui->btnDelObject->setDefaultAction(ui->actDelObject);
    ui->btnDelRekord->setDefaultAction(ui->actDelRekord);
    for (QToolButton *b : {ui->btnSamplename, ui->btnDelObject, ui->btnDelRekord})
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ui->jvdbGrHobjects->setContextMenuPolicy(Qt::ActionsContextMenu);
    ui->jvdbGrHobjects->addActions({ui->actSamplename, ui->actChart});
    ui->jvdbGrHresults->setContextMenuPolicy(Qt::ActionsContextMenu);
    ui->jvdbGrHresults->addAction(ui->actDelRekord);
    ui->PageControl1->setContextMenuPolicy(Qt::ActionsContextMenu);
    ui->PageControl1->addAction(ui->actDelRekord);
    ui->Splitter1->setStretchFactor(0, 0);
    ui->Splitter1->setStretchFactor(1, 1);
    ui->Splitter1->setSizes({617, 1411 - 617 - 7});
    loadPictures();

    Timer1.setObjectName(QStringLiteral("Timer1"));
    Timer1.setParent(this);
    Timer1.setInterval(3000);
    connect(&Timer1, &QTimer::timeout, this, &TMainUniHVQForm::Timer1Timer);
}

TMainUniHVQForm::~TMainUniHVQForm() = default;

void TMainUniHVQForm::loadPictures()
{
    static const char *const banners[] = {"en", "pl", "de", "fr", "es", "ru", "it"};
    QLabel *const labels[] = {ui->imgEN, ui->imgPL, ui->imgDE, ui->imgFR,
                              ui->imgES, ui->imgRU, ui->imgIT};
    for (int i = 0; i < 7; ++i)
        labels[i]->setPixmap(
            renderPicture(QStringLiteral(":/images/banners/%1.svg").arg(QLatin1String(banners[i])),
                          labels[i]->size()));
    for (const QString &header :
         {QStringLiteral(":/images/header/header.svg"), QStringLiteral(":/images/header.svg")}) {
        if (QFile::exists(header)) {
            ui->Image1->setPixmap(renderPicture(header, ui->Image1->size()));
            break;
        }
    }
}

void TMainUniHVQForm::showError(const QString &text) const
{
    if (m_options.showError) {
        m_options.showError(text);
        return;
    }
    QMessageBox::critical(const_cast<TMainUniHVQForm *>(this), windowTitle(), text);
}

bool TMainUniHVQForm::requireStarted(StartupStep step) const
{
    if (m_lastStep >= step)
        return true;
    showError(tr("This action is not available because the program did not start completely. "
                 "Correct the error shown at start and start the program again."));
    return false;
}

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
    restoreSettings();
    runStartup();
}

void TMainUniHVQForm::runStartup()
{
    Database::setBusyHook([](bool busy) {
        if (busy)
            QGuiApplication::setOverrideCursor(Qt::BusyCursor);
        else
            QGuiApplication::restoreOverrideCursor();
    });
    const auto processEvents = [] { QCoreApplication::processEvents(); };
    const std::pair<StartupStep, std::function<void()>> steps[] = {
        {StartupStep::ProgramPath,
         [&] {
             m_programPath = m_options.programPath.isEmpty()
                                 ? QCoreApplication::applicationDirPath()
                                 : m_options.programPath;
             if (!m_programPath.endsWith(QLatin1Char('/')))
                 m_programPath += QLatin1Char('/');
         }},
        {StartupStep::Database,
         [&] {
             auto data = std::make_unique<DataModule>();
             data->connect(m_programPath + QStringLiteral("HVQBASE.fb"));
             m_data = std::move(data);
         }},
        {StartupStep::Link, [] {}},
        {StartupStep::MeterFlag, [&] { FlagaJest = false; }},
        {StartupStep::Species, [&] { m_species.load(m_programPath, processEvents); }},
        {StartupStep::Tables, [&] { m_data->openTables(); }},
        {StartupStep::Lists, [&] { RefreshObiekty(QString()); }},
        {StartupStep::Language, [] {}},
        {StartupStep::Office,
         [&] {
             IsOpenOffExport = officeCalcAvailable();
             IsExcelExport = officeCalcAvailable();
         }},
    };
    for (const auto &[step, run] : steps) {
        try {
            run();
        } catch (const Error &e) {
            showError(e.text());
            return;
        } catch (const std::exception &e) {
            showError(QString::fromLocal8Bit(e.what()));
            return;
        }
        m_lastStep = step;
        if (step == StartupStep::Tables)
            Timer1.start();
    }
}

void TMainUniHVQForm::RefreshObiekty(const QString &clause)
{
    if (m_data)
        m_data->RefreshObiekty(clause);
}

void TMainUniHVQForm::RefreshWyniki(const QString &clause)
{
    if (m_data)
        m_data->RefreshWyniki(clause);
}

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

void TMainUniHVQForm::FormResize()
{
    ui->Image1->setVisible(width() > kDecorativePictureMinWidth);
    const int right = ui->Panel1->width() - kRightMargin;
    ui->BitBtn1->move(right - ui->BitBtn1->width(), ui->BitBtn1->y());
}

void TMainUniHVQForm::restoreSettings()
{
    const QString file =
        m_options.settingsFile.isEmpty() ? FormStorage::defaultFile() : m_options.settingsFile;
    const FormStorage::Values v = FormStorage(file).read();
    if (v.normPos)
        setGeometry(*v.normPos);
    if (v.showCmd == 3)
        setWindowState(windowState() | Qt::WindowMaximized);
    if (v.dataOd)
        ui->dtpDataOd->setDate(*v.dataOd);
    if (v.dataDo)
        ui->dtpDataDo->setDate(*v.dataDo);
    if (v.panel8Width) {
        const QList<int> sizes = ui->Splitter1->sizes();
        const int total = sizes.value(0) + sizes.value(1);
        ui->Splitter1->setSizes({*v.panel8Width, std::max(1, total - *v.panel8Width)});
    }
}

void TMainUniHVQForm::saveSettings() const
{
    const QString file =
        m_options.settingsFile.isEmpty() ? FormStorage::defaultFile() : m_options.settingsFile;
    FormStorage::Values v;
    v.showCmd = isMaximized() ? 3 : isMinimized() ? 2 : 1;
    v.normPos = normalGeometry().isValid() ? normalGeometry() : geometry();
    v.dataOd = ui->dtpDataOd->date();
    v.dataDo = ui->dtpDataDo->date();
    v.panel8Width = ui->Panel8->width();
    FormStorage(file).write(v);
}

void TMainUniHVQForm::closeEvent(QCloseEvent *event)
{
    saveSettings();
    FormClose();
    event->accept();
}

void TMainUniHVQForm::FormClose()
{
    Timer1.stop();
}

} // namespace hvq
