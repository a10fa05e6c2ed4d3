// Speed of the trend chart window for a sample with 5,000 marked results,
// one every 30 minutes (about 104 days): the time from "Chart" to a drawn
// window (points read from the result list, series filled, view reset,
// window shown and painted) and the time of one redraw after a zoom or move
// button. Prints the median and the worst of a few runs of each step.

#include "output/ChartData.h"
#include "output/QCustomPlotInclude.h"
#include "output/TWykresForm.h"
#include "platform/Fonts.h"
#include "platform/lang/LangManEngine.h"
#include "store/DataModule.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "support/Measure.h"

using namespace hvq;

namespace
{

constexpr int kResults = 5000;
constexpr int kRuns = 9;

// Fills the copy in one transaction of its own: the program commits every
// statement, which would take minutes here.
void fill(const QString &connectionName)
{
    QSqlDatabase db = QSqlDatabase::database(connectionName);
    db.transaction();
    QSqlQuery sample(db);
    if (!sample.exec(QStringLiteral(
            "insert into OBIEKTY (IDOB, IDDEV, IDO_INDEV, NAZWA_DEV, NAZWA_LONG, OPIS, REZI1, "
            "REZI2) values (1, 22, 1, '', 'Wheat', 'Field 4', 1, 1)")))
        qFatal("%s", qPrintable(sample.lastError().text()));
    QSqlQuery result(db);
    result.prepare(QStringLiteral("insert into WYNIKI (IDWYN, IDOB, DATACZAS, DANE1, DANE2, DANE3, "
                                  "REZI1, FLAGI, DANE5) values (?, 1, ?, ?, 20.5, 0, 1, 0, 0)"));
    const QDateTime start(QDate(2025, 3, 1), QTime(6, 0));
    for (int r = 1; r <= kResults; ++r) {
        result.addBindValue(r);
        result.addBindValue(start.addSecs(static_cast<qint64>(r) * 30 * 60));
        result.addBindValue(10.0 + (r * 37 % 150) / 10.0);
        if (!result.exec())
            qFatal("%s", qPrintable(result.lastError().text()));
    }
    db.commit();
    QSqlQuery(db).exec(QStringLiteral("set generator GEN_IDOB to 1"));
    QSqlQuery(db).exec(QStringLiteral("set generator GEN_IDWYN to %1").arg(kResults));
}

template <typename Step> void measure(const char *what, Step &&step, int runs = kRuns)
{
    bench::measure(what, std::forward<Step>(step), runs);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registerTahoma();

    QTemporaryDir dir;
    const QString file = bench::freshDatabase(dir);
    DataModule data;
    data.connect(file);
    data.openTables();
    fill(QSqlDatabase::connectionNames().front());
    data.RefreshObiekty(QString());
    std::printf("sample with %d marked results, %d in the list\n", kResults,
                data.FDQWyniki.rowCount());

    LangManEngine engine;
    QWidget mainWindow;
    mainWindow.resize(1411, 662);
    mainWindow.show();
    TWykresForm chart(engine, &mainWindow);
    QCustomPlot &plot = *chart.Chart1();

    // As actChartExecute, with the modal loop replaced by show and paint.
    measure("open: points, series, reset, window shown and painted", [&] {
        chart.showContent(currentSampleChart(data), QStringLiteral("Moisture"));
        chart.show();
        chart.repaint();
        QCoreApplication::processEvents();
        chart.hide();
        QCoreApplication::processEvents();
    });
    measure("  of which: the points taken from the open result list",
            [&] { (void)currentSampleChart(data); });

    chart.showContent(currentSampleChart(data), QStringLiteral("Moisture"));
    chart.show();
    QCoreApplication::processEvents();
    const auto press = [&](const char *name) {
        chart.button(name)->click();
        plot.repaint();
    };
    bool in = true;
    measure("zoom in / out, redrawn (last 30 days, ~1,440 points)", [&] {
        press(in ? "BitBtn2" : "BitBtn3");
        in = !in;
    });
    chart.RescaleAxis();
    bool right = true;
    measure("move right / left, redrawn", [&] {
        press(right ? "BitBtn7" : "BitBtn5");
        right = !right;
    });
    chart.RescaleAxis();
    for (int i = 0; i < 8; ++i)
        chart.button("BitBtn3")->click(); // zoom out until all 5,000 points show
    std::printf("view now spans %.0f days\n", plot.xAxis->range().size() / kSecondsPerDay);
    measure("move up / down, all 5,000 points in view, redrawn", [&] {
        press(right ? "BitBtn6" : "BitBtn8");
        right = !right;
    });
    measure("chart as a 680 x 400 vector picture (for printing)",
            [&] { (void)chart.chartPicture(QSize(680, 400)); });
    return 0;
}
