/*
 * Lays a report template out into prepared pages by walking its data sources. A one-shot Layouter
 * holds the output pages, the vertical position on the current page and a list of page-number
 * texts waiting for the page count. run places bands in report order; place measures a band's
 * growth from wrapping texts, breaks the page if it does not fit above the footer, then emitBand
 * turns each object into a page item at the current position. Footers are emitted when a page is
 * finished, and texts with page numbers are filled in by resolvePageNumbers after the last page.
 */
#include "ReportLayout.h"

#include "platform/Error.h"
#include "platform/TerminationSignals.h"
#include "platform/lang/Messages.h"
#include "platform/report/DisplayFormatText.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace hvq::report
{

namespace
{

constexpr double kTextGapX = 2; // inner space left and right of a text

class Layouter
{
public:
    // Date and time are formatted once, so every page prints the same moment.
    explicit Layouter(const LayoutInput &input) : m_in(input), m_def(input.definition)
    {
        m_out.templateName = m_def.fileName;
        m_out.preparedAt = input.now;
        m_date = input.dates.date(input.now.date(), QLocale::ShortFormat);
        m_time = input.dates.timeWithoutZone(input.now.time());
        const TemplateBand *footer = m_def.band(BandKind::PageFooter);
        m_footerHeight = footer ? footer->height : 0;
    }

    PreparedReport run()
    {
        // Each band kind is looked up once; a missing band is simply not printed.
        const TemplateBand *title = m_def.band(BandKind::ReportTitle);
        const TemplateBand *master = m_def.band(BandKind::MasterData);
        const TemplateBand *header = m_def.band(BandKind::Header);
        const TemplateBand *detail = m_def.band(BandKind::DetailData);

        startPage();
        if (title)
            place(*title);
        if (master) {
            ReportDataSource &rows = source(*master);
            // The detail cursor is restarted for each master row; a master band alone prints once
            // per row.
            for (rows.first(); !rows.eof(); rows.next()) {
                TerminationSignals::stopPoint();
                if (!detail) {
                    place(*master);
                    continue;
                }
                ReportDataSource &details = source(*detail);
                details.first();
                if (details.eof())
                    continue; // a master row without detail rows is left out
                // The heading is never left alone at the foot of a page: it
                // goes with the column titles and the first row.
                keepTogether(heightOf(*master) + (header ? heightOf(*header) : 0) +
                             heightOf(*detail));
                place(*master);
                if (header)
                    place(*header);
                for (; !details.eof(); details.next())
                    place(*detail);
            }
        } else if (detail) {
            ReportDataSource &details = source(*detail);
            // The header prints only when there is at least one detail row; the loop below
            // restarts the cursor.
            if (header) {
                details.first();
                if (!details.eof())
                    place(*header);
            }
            for (details.first(); !details.eof(); details.next())
                place(*detail);
        }
        // The last page gets its footer here.
        finishPage();
        resolvePageNumbers();
        return std::move(m_out);
    }

private:
    // Page and item are indices, not pointers, because later appends may move items in memory.
    struct Pending {
        int page;
        int item;
        const TemplateObject *object;
    };

    [[noreturn]] void fail(const QString &what) const
    {
        throw Error(messageText(msg::kTemplateProblem).arg(m_def.fileName, what));
    }

    // An unknown source name ends the layout with an error naming the band.
    ReportDataSource &source(const TemplateBand &band) const
    {
        ReportDataSource *s = m_in.source(band.source);
        if (!s)
            fail(QStringLiteral("the band \"%1\" walks the unknown data source \"%2\"")
                     .arg(band.name, band.source));
        return *s;
    }

    double contentTop() const { return m_def.page.margins.top(); }
    double footerTop() const
    {
        // E.g. page height 1100, bottom margin 40 and footer 30 give 1030.
        return m_def.page.size.height() - m_def.page.margins.bottom() - m_footerHeight;
    }

    void startPage()
    {
        Page page;
        page.size = m_def.page.size;
        page.margins = m_def.page.margins;
        page.landscape = m_def.page.landscape;
        m_out.pages.append(std::move(page));
        m_y = contentTop();
        // A page without bands never breaks, so an oversized group is placed on it rather than
        // starting another page.
        m_pageHasBands = false;
    }

    void finishPage()
    {
        // The footer sits at a fixed place above the bottom margin, whatever height the bands
        // reached, and never grows.
        if (const TemplateBand *footer = m_def.band(BandKind::PageFooter))
            emitBand(*footer, footerTop(), {});
    }

    // Starts a new page unless `height` fits on this one. A group taller
    // than the free page goes on a page of its own rather than breaking
    // pages forever.
    void keepTogether(double height)
    {
        if (m_pageHasBands && m_y + height > footerTop()) {
            finishPage();
            startPage();
        }
    }

    void place(const TemplateBand &band)
    {
        // Growth is measured before the fit test, so the grown height decides the page break and
        // the advance.
        const Growth growth = growthOf(band);
        keepTogether(band.height + growth.extra);
        emitBand(band, m_y, growth);
        m_y += band.height + growth.extra;
        m_pageHasBands = true;
    }

    // A data text longer than its field wraps at word boundaries instead of
    // being cut: the band grows by the extra lines, below the longest such
    // text. Objects under it move down; objects reaching past it grow.
    struct Growth {
        double at = 0; // band coordinate of the wrapping text's bottom
        double extra = 0;
    };

    double heightOf(const TemplateBand &band) const { return band.height + growthOf(band).extra; }

    Growth growthOf(const TemplateBand &band) const
    {
        Growth growth;
        // Only data bands grow; title, header and footer keep their height.
        if (!isDataBand(band.kind))
            return growth;
        for (const TemplateObject &object : band.objects) {
            if (!wraps(object))
                continue;
            // Evaluated at the data's current row; page numbers are 0 here, as wrapping texts
            // never use them.
            const double extra =
                wrappedHeight(object, evaluate(object, 0, 0)) - object.rect.height();
            // The largest growth wins, and the band splits below that object.
            if (extra > growth.extra) {
                growth.extra = extra;
                growth.at = object.rect.bottom();
            }
        }
        return growth;
    }

    static bool wraps(const TemplateObject &object)
    {
        // Texts that widen instead and texts waiting for page numbers do not wrap.
        return object.kind == ItemKind::Text && !object.growWidth && !object.usesPageNumbers();
    }

    static bool overflows(const TemplateObject &object, const QString &text)
    {
        const QFontMetricsF metrics(object.style.font());
        return metrics.horizontalAdvance(text) > object.rect.width() - 2 * kTextGapX;
    }

    // E.g. height 20 with text needing 3 lines at spacing 15 gives 20 + 2 × 15 = 50.
    static double wrappedHeight(const TemplateObject &object, const QString &text)
    {
        const double width = object.rect.width() - 2 * kTextGapX;
        if (width <= 0 || !overflows(object, text))
            return object.rect.height();
        const QFontMetricsF metrics(object.style.font());
        // The tall rectangle leaves height unlimited, so only width decides the lines.
        const QRectF needed = metrics.boundingRect(
            QRectF(0, 0, width, 1e6),
            Qt::TextWordWrap | int(object.alignment & Qt::AlignHorizontal_Mask), text);
        // Subtracting 0.01 keeps rounding noise such as 2.004 lines from counting as three.
        const int lines = std::max(
            1, static_cast<int>(std::ceil(needed.height() / metrics.lineSpacing() - 0.01)));
        return object.rect.height() + (lines - 1) * metrics.lineSpacing();
    }

    void emitBand(const TemplateBand &band, double top, const Growth &growth)
    {
        // Numbers every band emission in the report, footers included; all items of one emission
        // share it.
        const int instance = m_bandInstance++;
        Page &page = m_out.pages.last();
        for (const TemplateObject &object : band.objects) {
            PageItem item;
            item.kind = object.kind;
            item.objectName = object.name;
            item.bandName = band.name;
            item.band = band.kind;
            item.dataBand = isDataBand(band.kind);
            item.bandInstance = instance;
            // Band coordinates become page coordinates by the left margin and the band's top.
            item.rect = object.rect.translated(m_def.page.margins.left(), top);
            if (growth.extra > 0) {
                constexpr double kSlack = 0.01;
                // E.g. split at 20 and growth 30: an object at top 20 moves to 50, one from 0 to
                // 40 becomes 0 to 70, objects wholly above stay.
                if (object.rect.top() >= growth.at - kSlack)
                    item.rect.translate(0, growth.extra);
                else if (object.rect.bottom() >= growth.at - kSlack)
                    item.rect.setHeight(item.rect.height() + growth.extra);
            }
            switch (object.kind) {
            case ItemKind::Text:
                item.style = object.style;
                item.alignment = object.alignment;
                item.wordWrap = object.wordWrap;
                item.frame = object.frame;
                item.fill = object.fill;
                if (object.usesPageNumbers()) {
                    // Item index is taken before the append, so it is the position the item gets.
                    m_pending.append({static_cast<int>(m_out.pages.size()) - 1,
                                      static_cast<int>(page.items.size()), &object});
                    page.items.append(std::move(item));
                    continue; // text and event once the page count is known
                }
                item.text = evaluate(object, 0, 0);
                growWidth(object, item);
                // Word wrap is forced only when the band grew and this text needs it.
                if (growth.extra > 0 && wraps(object) && overflows(object, item.text))
                    item.wordWrap = true;
                break;
            case ItemKind::Picture:
                // Only the image is copied; the vector picture is left for the before-print
                // handler to set.
                item.image = object.image;
                item.keepAspect = object.keepAspect;
                break;
            case ItemKind::Gradient:
                item.gradientStart = object.gradientStart;
                item.gradientEnd = object.gradientEnd;
                item.gradientVertical = object.gradientVertical;
                break;
            }
            // Called after every field is set and before the item is stored, so its changes are
            // kept.
            if (m_in.beforePrint)
                m_in.beforePrint(item);
            page.items.append(std::move(item));
        }
    }

    QString evaluate(const TemplateObject &object, int page, int total) const
    {
        QString text;
        for (const TextPart &part : object.parts) {
            switch (part.kind) {
            case TextPart::Kind::Literal:
                text += part.text;
                break;
            case TextPart::Kind::Date:
                text += m_date;
                break;
            case TextPart::Kind::Time:
                text += m_time;
                break;
            case TextPart::Kind::Page:
                text += QString::number(page);
                break;
            case TextPart::Kind::TotalPages:
                text += QString::number(total);
                break;
            case TextPart::Kind::Field: {
                ReportDataSource *s = m_in.source(part.source);
                if (!s)
                    fail(QStringLiteral(
                             "the object \"%1\" (line %2) reads the unknown data source \"%3\"")
                             .arg(object.name)
                             .arg(object.line)
                             .arg(part.source));
                // At the end of the data a field adds nothing and is not checked.
                if (!s->eof() && !s->hasField(part.field))
                    fail(QStringLiteral(
                             "the object \"%1\" (line %2) reads the unknown field \"%3\" of \"%4\"")
                             .arg(object.name)
                             .arg(object.line)
                             .arg(part.field, part.source));
                if (!s->eof())
                    text += displayText(s->value(part.field), object.format);
                break;
            }
            }
        }
        return text;
    }

    static void growWidth(const TemplateObject &object, PageItem &item)
    {
        if (!object.growWidth)
            return;
        const QFontMetricsF metrics(item.style.font());
        // E.g. width 50 and a text advance of 60 need 64, 14 more; right-aligned moves the left
        // edge 14 left, others become 64 wide.
        const double needed = metrics.horizontalAdvance(item.text) + 2 * kTextGapX;
        const double extra = needed - item.rect.width();
        if (extra <= 0)
            return;
        // Right-aligned texts keep their right edge, the others their left.
        if (item.alignment & Qt::AlignRight)
            item.rect.setLeft(item.rect.left() - extra);
        else
            item.rect.setWidth(needed);
    }

    void resolvePageNumbers()
    {
        // Page numbers are 1-based and the total is the final page count.
        const int total = static_cast<int>(m_out.pages.size());
        for (const Pending &p : m_pending) {
            PageItem &item = m_out.pages[p.page].items[p.item];
            item.text = evaluate(*p.object, p.page + 1, total);
            // Widening and the before-print call happen here, only once the text is known.
            growWidth(*p.object, item);
            if (m_in.beforePrint)
                m_in.beforePrint(item);
        }
    }

    // References into the input, so a Layouter must not outlive the LayoutInput it was made from.
    const LayoutInput &m_in;
    const ReportTemplate &m_def;
    PreparedReport m_out;
    QString m_date;
    QString m_time;
    double m_footerHeight = 0;
    double m_y = 0;
    bool m_pageHasBands = false;
    int m_bandInstance = 0;
    QVector<Pending> m_pending;
};

} // namespace

PreparedReport layOutReport(const LayoutInput &input)
{
    // run moves the pages out, so each Layouter is used for one run.
    return Layouter(input).run();
}

} // namespace hvq::report
