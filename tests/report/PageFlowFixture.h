/*
 * Builds a small in-memory report for the page-flow tests. Samples is a cursor over a list of
 * samples, and Rows is a cursor over the row count of whichever sample Samples currently stands
 * on, so each sample's rows start again with Rows::first(). Prepared registers both sources, loads
 * kTemplate through a temporary file and prepares the report, after which pages() gives the
 * laid-out result. itemsOf then collects one object's items across all pages.
 */
#pragma once

#include "platform/report/Report.h"

#include <QFile>
#include <QTemporaryDir>
#include <QVector>
#include <gtest/gtest.h>
#include <utility>

// A small report over samples and rows held in memory, for the tests of how
// its pages flow.
namespace hvq::test::pageflow
{

using namespace hvq::report;

// Samples with their rows, in memory; the rows follow the current sample.
struct Sample {
    int number;
    QString name;
    int rows;
};

class Samples : public ReportDataSource
{
public:
    explicit Samples(QVector<Sample> samples) : m_samples(std::move(samples)) {}
    QString name() const override { return QStringLiteral("S"); }
    void first() override { m_at = 0; }
    void next() override { ++m_at; }
    bool eof() const override { return m_at >= m_samples.size(); }
    bool hasField(const QString &field) const override
    {
        return field == QLatin1String("NO") || field == QLatin1String("NAME");
    }
    QVariant value(const QString &field) const override
    {
        // Expects the cursor on a sample, not at eof; any field other than NO yields the name.
        const Sample &s = m_samples[m_at];
        return field == QLatin1String("NO") ? QVariant(s.number) : QVariant(s.name);
    }
    // At the end of the samples this gives 0, so Rows is then empty at once.
    int rowsOfCurrent() const { return eof() ? 0 : m_samples[m_at].rows; }

private:
    QVector<Sample> m_samples;
    int m_at = 0;
};

class Rows : public ReportDataSource
{
public:
    explicit Rows(const Samples &samples) : m_samples(samples) {}
    QString name() const override { return QStringLiteral("R"); }
    void first() override { m_at = 0; }
    void next() override { ++m_at; }
    // Bound to the current sample's row count, so moving Samples changes where Rows ends; for a
    // sample with 3 rows, eof is reached after the third next().
    bool eof() const override { return m_at >= m_samples.rowsOfCurrent(); }
    bool hasField(const QString &field) const override { return field == QLatin1String("V"); }
    // Every field gives the 1-based row position: 1, 2, 3 for a sample with 3 rows.
    QVariant value(const QString &) const override { return m_at + 1; }

private:
    // Only a reference, so the Samples must outlive this Rows.
    const Samples &m_samples;
    int m_at = 0;
};

// A small page: content from 10 to 270 (footer 20 above a margin of 10).
// Title 40; sample heading 40 with its species line below the name; column
// titles 20; rows 20.
inline const QByteArray kTemplate = R"(<?xml version="1.0" encoding="UTF-8"?>
<report version="1">
  <page width="330" height="300" orientation="portrait" left="10" top="10" right="10" bottom="10"/>
  <band kind="ReportTitle" name="Title" height="40">
    <text name="TitleText" left="0" top="0" width="300" height="30" font="Tahoma" size="16">Report</text>
  </band>
  <band kind="MasterData" name="Heading" height="40" source="S">
    <gradient name="Shade" left="0" top="0" width="300" height="40" start="#FFFFFF" end="#D7D7D7" direction="vertical"/>
    <text name="Name" left="0" top="0" width="200" height="20" font="Tahoma" size="16">Sample: [S."NO"] [S."NAME"]</text>
    <text name="Species" left="0" top="20" width="200" height="20" font="Tahoma" size="16">Wheat</text>
  </band>
  <band kind="Header" name="Titles" height="20">
    <text name="TitleV" left="0" top="0" width="100" height="20" font="Tahoma" size="16" frame="all">Value</text>
  </band>
  <band kind="DetailData" name="Row" height="20" source="R">
    <text name="V" left="0" top="0" width="100" height="20" font="Tahoma" size="16" frame="all">[R."V"]</text>
  </band>
  <band kind="PageFooter" name="Footer" height="20">
    <text name="PageNo" left="0" top="0" width="100" height="20" font="Tahoma" size="13" grow-width="true">[Page]</text>
  </band>
</report>
)";

struct Prepared {
    Samples samples;
    // Members are initialised in declaration order, so samples is built before rows binds to it;
    // declaring rows above samples would bind it to an unbuilt object.
    Rows rows{samples};
    Report report;

    explicit Prepared(QVector<Sample> list) : samples(std::move(list))
    {
        report.clear();
        report.addDataSource(samples);
        report.addDataSource(rows);
        // The held definition, as a template file would give it.
        QTemporaryDir dir;
        const QString file = dir.filePath("small.fr3");
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kTemplate);
        f.close();
        report.loadFromFile(file);
        report.prepareReport();
    }
    const PreparedReport &pages() const { return report.preparedReport(); }
};

// Items of one object, with their page numbers (1-based).
inline QVector<std::pair<int, PageItem>> itemsOf(const PreparedReport &r, const QString &object)
{
    QVector<std::pair<int, PageItem>> out;
    // Pages are walked in order and items in their stored order, so the entries come sorted by
    // page, and each page number is p + 1.
    for (int p = 0; p < r.pageCount(); ++p)
        for (const PageItem &i : r.pages[p].items)
            if (i.objectName == object)
                out.append({p + 1, i});
    return out;
}

} // namespace hvq::test::pageflow
