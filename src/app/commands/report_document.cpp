// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/commands/report_document.h"

#include <QBuffer>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <cmath>

#include "app/qt_text.h"
#include "base/lexicon.h"
#include "base/number_format.h"
#include "base/safe_write.h"
#include "plot/bar_chart.h"
#include "plot/line_chart.h"
#include "plot/plot_window.h"

namespace k470::app {

namespace {

// The page is laid out in units of a 96 dpi screen pixel on a page this wide, whatever the device's
// resolution, so that the plot controls draw with the proportions they have on screen.
constexpr double kPageUnits = 720.0;
constexpr int kTitlePixels = 22;
constexpr int kHeadingPixels = 15;
constexpr int kTextPixels = 11;
constexpr int kFooterHeight = 24;
constexpr int kChartHeadingPixels = 13;
constexpr int kChartHeadingHeight = 38;
// The plot controls draw their right frame and last labels a little beyond their width.
constexpr int kChartRightRoom = 24;

QFont sans(int pixels, bool bold = false) {
    QFont f(QStringLiteral("Sans"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(pixels);
    f.setBold(bold);
    // Without ligatures, so that names copied or searched in the PDF keep their letters ("fi" stays two).
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}

QString isoText(const CalendarTime& t) {
    return qs(IsoDateTimeText(t));
}

QString dbText(double level) {
    return QString::number(level, 'f', 1) + QStringLiteral(" dB");
}

QString signedDbText(double offset) {
    return (offset >= 0 ? QStringLiteral("+") : QString()) + QString::number(offset, 'f', 2) +
           QStringLiteral(" dB");
}

QString durationText(double seconds) {
    return qs(views::DurationText(seconds));
}

// Axis bounds on multiples of 5 dB around the values, with some room above and below.
std::pair<double, double> decadeBounds(double lo, double hi) {
    return {std::floor((lo - 3.0) / 5.0) * 5.0, std::ceil((hi + 3.0) / 5.0) * 5.0};
}

// Paper colours for a plot control made for the screen.
void onPaper(plot::PlotElement& e) {
    e.background = Qt::white;
    e.frameLight = Qt::white;
    e.frameDark = QColor(0xA0, 0xA0, 0xA0);
}

void drawAt(plot::PlotElement& e, QPainter& painter, QPoint at) {
    painter.save();
    painter.translate(at);
    plot::PlotWindow::DrawElement(e, painter);
    painter.restore();
}

// A chart's heading, on two lines when it is long.
void drawHeading(QPainter& painter, double top, double width, const QString& text) {
    painter.setFont(sans(kChartHeadingPixels, true));
    painter.setPen(Qt::black);
    painter.drawText(QRectF(0, top, width, kChartHeadingHeight - 4),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, text);
}

}  // namespace

ReportDocument::ReportDocument(const views::ReportDocumentData& data, ReportFields fields)
    : data_(data), fields_(std::move(fields)) {
    if (!fields_.made.isValid()) fields_.made = QDateTime::currentDateTime();
    if (fields_.reportNumber.isEmpty()) fields_.reportNumber = reportNumberOf(fields_.made);
}

QString ReportDocument::pageFooter(int page) {
    return tr("Page %1 of %2").arg(page).arg(kPageCount);
}

QString ReportDocument::reportNumberOf(const QDateTime& made) {
    return made.toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

QString ReportDocument::figureText(double level) const {
    const views::ReportReference& r = data_.reference;
    if (!r.linearFigures) return dbText(level);
    return qs(views::LinearValueText(views::LinearValue(level, r.value), r.unit)) + QStringLiteral(" (") +
           dbText(level) + QLatin1Char(')');
}

QString ReportDocument::standardsText() const {
    using S = views::ReportStandard;
    QStringList names;
    for (S s : data_.standards) switch (s) {
            case S::SoundLevelMeter:
                names << tr("IEC 61672-1 class 1 (sound levels, frequency and time weightings)");
                break;
            case S::BandFilters:
                names << tr("IEC 61260-1 class 1 (octave and 1/3-octave bands)");
                break;
            case S::VibrationMeter:
                names << tr("ISO 8041-1 (human vibration meter, frequency weightings)");
                break;
            case S::WholeBody:
                names << tr("ISO 2631-1 (whole-body vibration)");
                break;
            case S::HandArm:
                names << tr("ISO 5349-1 (hand-transmitted vibration)");
                break;
            case S::InfrasoundG:
                names << tr("ISO 7196 (G weighting of infrasound)");
                break;
        }
    if (!names.isEmpty()) return names.join(QStringLiteral("; "));
    if (data_.reference.quantity == views::ReportQuantity::ElectricField)
        return tr("none: electric field strength in V/m");
    if (data_.reference.quantity == views::ReportQuantity::MagneticField)
        return tr("none: magnetic field strength in A/m");
    return tr("none");
}

QString ReportDocument::calibrationOffsetsText() const {
    const bool channels = std::any_of(data_.calibrationOffsets.begin(), data_.calibrationOffsets.end(),
                                      [](const views::ReportCalibrationOffset& o) { return o.channel > 0; });
    QStringList parts;
    for (const views::ReportCalibrationOffset& o : data_.calibrationOffsets) {
        QString who = qs(formatHex8(o.vin));
        if (channels) who += QLatin1Char(' ') + tr("channel %1").arg(o.channel + 1);
        parts << tr("%1: %2 (%3 records)").arg(who, signedDbText(o.offsetDb)).arg(o.records);
    }
    return parts.isEmpty() ? tr("none recorded") : parts.join(QStringLiteral("; "));
}

QString ReportDocument::calibrationLogText() const {
    QStringList parts;
    for (const views::ReportCalibrationNote& c : data_.calibrationLog) {
        QString text = tr("%1, channel %2: calibrator %3, sensitivity %4")
                           .arg(isoText(c.date))
                           .arg(c.channel + 1)
                           .arg(dbText(c.levelDb), QString::number(c.sensitivity, 'g', 6));
        if (c.driftDb) text += tr(", drift %1").arg(signedDbText(*c.driftDb));
        parts << text;
    }
    return parts.isEmpty() ? tr("no calibration on the days of the measurement")
                           : parts.join(QStringLiteral("; "));
}

QString ReportDocument::recordsText() const {
    const views::ReportPeriod& p = data_.period;
    const QString count = QString::number(data_.summary.recordCount);
    if (p.unknownIntervals > 0 || !p.shortestInterval)
        return tr("%1, interval not known for %2 of them").arg(count).arg(p.unknownIntervals);
    if (*p.shortestInterval == *p.longestInterval)
        return tr("%1, of %2 each").arg(count, durationText(*p.shortestInterval));
    return tr("%1, intervals from %2 to %3")
        .arg(count, durationText(*p.shortestInterval), durationText(*p.longestInterval));
}

QList<QStringList> ReportDocument::titleRows() const {
    QStringList files;
    for (const std::string& f : data_.fileNames) files << qs(f);
    QStringList vins;
    for (uint32_t v : data_.vins) vins << qs(formatHex8(v));
    const views::ReportPeriod& p = data_.period;
    QString period = tr("not dated");
    QString duration =
        p.shortestInterval ? tr("measured: %1").arg(durationText(p.measuredSeconds)) : tr("not known");
    if (p.start && p.end) {
        period = isoText(*p.start) + QStringLiteral(" – ") + isoText(*p.end);
        duration = durationText(*p.spanSeconds());
        if (p.shortestInterval)
            duration += QStringLiteral(" (") + tr("measured: %1").arg(durationText(p.measuredSeconds)) +
                        QLatin1Char(')');
    }
    return {
        {tr("Report number"), fields_.reportNumber},
        {tr("Report date"), fields_.made.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
        {tr("Project"), fields_.project},
        {tr("Site"), fields_.site},
        {tr("Operator"), fields_.operatorName},
        {tr("Files"), files.join(QStringLiteral(", "))},
        {tr("Instrument"), qs(data_.typeName)},
        {tr("VIN"), vins.join(QStringLiteral(", "))},
        {tr("Standards"), standardsText()},
        {tr("Levels"), qs(data_.reference.text)},
        {tr("Calibration offsets"), calibrationOffsetsText()},
        {tr("Calibration log"), calibrationLogText()},
        {tr("Measurement period"), period},
        {tr("Duration"), duration},
        {tr("Records"), recordsText()},
    };
}

QList<QStringList> ReportDocument::summaryRows() const {
    QList<QStringList> rows;
    for (const views::ReportFigure& f : data_.summary.figures) {
        const QString level = qs(f.plan.levelName);
        QString definition;
        switch (f.plan.role) {
            case views::FigureRole::EnergyAverage:
                definition = tr("energy average of the records' %1 over the measurement period").arg(level);
                break;
            case views::FigureRole::Maximum:
                definition = tr("largest %1 of the records").arg(level);
                break;
            case views::FigureRole::Peak:
                definition = tr("largest %1 of the records").arg(level);
                break;
        }
        rows.append({qs(f.plan.symbol), figureText(f.level) + QStringLiteral(" — ") + definition});
    }
    return rows;
}

QList<QStringList> ReportDocument::statisticsRows() const {
    const views::ReportSummary& s = data_.summary;
    QList<QStringList> rows;
    rows.append({tr("Level"), qs(data_.levelSymbol) + QStringLiteral(" — ") + qs(data_.levelName)});
    // What the levels are taken over: the records and, when they share it, their length.
    const views::ReportPeriod& p = data_.period;
    const bool oneLength =
        p.shortestInterval && p.shortestInterval == p.longestInterval && p.unknownIntervals == 0;
    const QString length = oneLength ? durationText(*p.shortestInterval) : QString();
    QString basis = s.recordCount == 1 ? tr("over one record") : tr("over %1 records").arg(s.recordCount);
    if (oneLength)
        basis = s.recordCount == 1 ? tr("over one record of %1").arg(length)
                                   : tr("over %1 records of %2 each").arg(s.recordCount).arg(length);
    rows.append(
        {tr("Basis"),
         tr("%1; LN interpolated over the sorted values (the level exceeded by N % of them)").arg(basis)});
    rows.append({tr("Minimum"), figureText(s.levelMinimum)});
    rows.append({tr("Maximum"), figureText(s.levelMaximum)});
    for (const views::ReportPercentile& ln : s.percentiles)
        rows.append({QStringLiteral("L%1").arg(ln.percent), figureText(ln.level)});
    return rows;
}

bool ReportDocument::Paint(QPagedPaintDevice& device) const {
    QPainter painter;
    if (!painter.begin(&device)) return false;
    const double scale = device.width() / kPageUnits;
    const double height = device.height() / scale;
    for (int page = 1; page <= kPageCount; ++page) {
        if (page > 1 && !device.newPage()) return false;
        painter.save();
        painter.scale(scale, scale);
        if (page == 1)
            paintFirstPage(painter, kPageUnits);
        else
            paintChartPage(painter, kPageUnits, height - kFooterHeight);
        // The footer: program and version at the left, the report number and page at the right.
        const double top = height - kFooterHeight;
        painter.setPen(QPen(QColor(0x80, 0x80, 0x80), 0.5));
        painter.drawLine(QPointF(0, top), QPointF(kPageUnits, top));
        painter.setPen(Qt::black);
        painter.setFont(sans(kTextPixels));
        const QRectF footer(0, top + 2, kPageUnits, kFooterHeight - 2);
        painter.drawText(footer, Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("k470 %1").arg(QStringLiteral(K470_VERSION)));
        painter.drawText(
            footer, Qt::AlignRight | Qt::AlignVCenter,
            tr("Report %1").arg(fields_.reportNumber) + QStringLiteral("   ") + pageFooter(page));
        painter.restore();
    }
    return painter.end();
}

void ReportDocument::paintFirstPage(QPainter& painter, double width) const {
    painter.setFont(sans(kTitlePixels, true));
    painter.setPen(Qt::black);
    painter.drawText(QRectF(0, 0, width, 34), Qt::AlignLeft | Qt::AlignVCenter, tr("Measurement report"));
    double y = paintTable(painter, 42, width, QString(), titleRows());
    y = paintTable(painter, y + 10, width, tr("Summary"), summaryRows());
    y = paintTable(painter, y + 10, width, tr("Statistics of the chosen level"), statisticsRows());
    paintSignatures(painter, y + 24, width);
}

void ReportDocument::paintChartPage(QPainter& painter, double width, double height) const {
    const int w = static_cast<int>(width) - kChartRightRoom;
    const int third = static_cast<int>(height / 3);
    const int chart = third - kChartHeadingHeight - 8;
    drawHeading(painter, 0, width, timeHistoryTitle());
    paintTimeHistory(painter, QRect(0, kChartHeadingHeight, w, chart));
    QString spectrumTitle = tr("Spectrum");
    if (data_.spectrum)
        spectrumTitle = tr("Spectrum: %1, %2, no frequency weighting (Z), energy average over the records")
                            .arg(qs(data_.spectrum->tableName), qs(data_.spectrum->parameterName));
    drawHeading(painter, third, width, spectrumTitle);
    paintSpectrum(painter, QRect(0, third + kChartHeadingHeight, w, chart));
    drawHeading(painter, 2 * third, width, tr("Distribution: %1").arg(qs(data_.levelSymbol)));
    paintHistogram(painter, QRect(0, 2 * third + kChartHeadingHeight, w, chart));
}

double ReportDocument::paintTable(QPainter& painter, double top, double width, const QString& heading,
                                  const QList<QStringList>& rows) const {
    double y = top;
    painter.setPen(Qt::black);
    if (!heading.isEmpty()) {
        painter.setFont(sans(kHeadingPixels, true));
        painter.drawText(QRectF(0, y, width, 22), Qt::AlignLeft | Qt::AlignVCenter, heading);
        y += 24;
    }
    const QFont label = sans(kTextPixels, true);
    const QFont value = sans(kTextPixels);
    double labelWidth = 0;
    for (const QStringList& row : rows)
        labelWidth = std::max<double>(labelWidth, QFontMetricsF(label).horizontalAdvance(row.value(0)));
    labelWidth += 16;
    for (const QStringList& row : rows) {
        const QRectF valueRect(labelWidth, y, width - labelWidth, 1000);
        // A long value (many file names) wraps onto further lines.
        const QRectF needed = QFontMetricsF(value).boundingRect(valueRect, Qt::TextWordWrap, row.value(1));
        const double rowHeight = std::max(17.0, needed.height() + 3);
        painter.setPen(QPen(QColor(0xD0, 0xD0, 0xD0), 0.5));
        painter.drawLine(QPointF(0, y + rowHeight), QPointF(width, y + rowHeight));
        painter.setPen(Qt::black);
        painter.setFont(label);
        painter.drawText(QRectF(0, y, labelWidth, rowHeight), Qt::AlignLeft | Qt::AlignVCenter, row.value(0));
        painter.setFont(value);
        painter.drawText(QRectF(labelWidth, y, width - labelWidth, rowHeight),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, row.value(1));
        y += rowHeight;
    }
    return y;
}

// Lines for the operator's and the checker's signatures, each with its date.
double ReportDocument::paintSignatures(QPainter& painter, double top, double width) const {
    painter.setFont(sans(kTextPixels));
    painter.setPen(Qt::black);
    double y = top;
    for (const QString& who : {tr("Measured by"), tr("Checked by")}) {
        const double line = y + 26;
        painter.drawText(QRectF(0, y, 120, 26), Qt::AlignLeft | Qt::AlignBottom, who);
        painter.drawLine(QPointF(120, line), QPointF(width * 0.62, line));
        painter.drawText(QRectF(width * 0.65, y, 60, 26), Qt::AlignLeft | Qt::AlignBottom, tr("Date"));
        painter.drawLine(QPointF(width * 0.65 + 60, line), QPointF(width, line));
        y = line + 10;
    }
    return y;
}

QString ReportDocument::timeHistoryTitle() const {
    const QString level = qs(data_.levelSymbol);
    if (data_.summary.recordCount == 1) return tr("Time history: %1 (one record)").arg(level);
    return tr("Time history: %1").arg(level);
}

void ReportDocument::paintTimeHistory(QPainter& painter, QRect place) const {
    const views::ReportTimeHistory& h = data_.history;
    plot::PlotWindow window;
    auto& chart =
        window.Add<plot::LineChart>(QRect(QPoint(0, 0), place.size()), 6, plot::LineChart::ShowLegend);
    onPaper(chart);
    std::vector<plot::Curve> curves = {
        plot::Curve{h.levels, QColor(0x20, 0x40, 0xC0), qs(data_.levelSymbol)}};
    // The summary figures of the plotted table as lines, so that the axis reaches every value the page
    // names beside the curve.
    double lo = data_.summary.levelMinimum, hi = data_.summary.levelMaximum;
    const QColor lineColours[] = {QColor(0x10, 0x90, 0x30), QColor(0xC0, 0x30, 0x20),
                                  QColor(0x80, 0x40, 0xA0)};
    for (size_t i = 0; i < data_.summary.figures.size(); ++i) {
        const views::ReportFigure& f = data_.summary.figures[i];
        if (f.plan.level.table != data_.level.table || f.plan.role == views::FigureRole::Peak) continue;
        curves.push_back(
            {std::vector<double>(h.levels.size(), f.level), lineColours[i % 3], qs(f.plan.symbol)});
        lo = std::min(lo, f.level);
        hi = std::max(hi, f.level);
    }
    chart.SetCurves(std::move(curves));
    chart.SetXValues(h.seconds);
    chart.SetClockOrigin(h.clockOrigin);
    chart.SetTitles(h.clockOrigin ? tr("Time of day") : tr("T[sec]"),
                    tr("L [%1]").arg(qs(data_.reference.text)));
    const auto [bottom, top] = decadeBounds(lo, hi);
    chart.SetYRange(bottom, top);
    chart.Render(0, static_cast<int64_t>(h.levels.size()) - 1, 0.0, 1.0);
    drawAt(chart, painter, place.topLeft());
    if (h.levels.size() == 1) paintOneRecord(painter, chart, place.topLeft());
}

// A line needs two records: the one record is a point in the middle of the plot with its time beside it,
// and the figures are lines across the plot in their curves' colours.
void ReportDocument::paintOneRecord(QPainter& painter, const plot::LineChart& chart, QPoint at) const {
    const QRect area = chart.plotArea().translated(at);
    const auto yOf = [&](double level) { return at.y() + chart.yMap().exactPixelOf(level); };
    const std::vector<plot::Curve>& curves = chart.curves();
    for (size_t i = 1; i < curves.size(); ++i) {
        painter.setPen(QPen(curves[i].colour, 1.0));
        const double y = yOf(curves[i].values.front());
        painter.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
    }
    const QPointF point(area.center().x(), yOf(data_.history.levels.front()));
    painter.setPen(QPen(curves.front().colour, 1.5));
    painter.setBrush(curves.front().colour);
    painter.drawEllipse(point, 4.0, 4.0);
    painter.setBrush(Qt::NoBrush);
    if (data_.period.start) {
        painter.setFont(sans(kTextPixels));
        painter.drawText(QRectF(point.x() + 8, point.y() + 4, 200, 16), Qt::AlignLeft | Qt::AlignTop,
                         isoText(*data_.period.start));
    }
}

void ReportDocument::paintSpectrum(QPainter& painter, QRect place) const {
    plot::PlotWindow window;
    auto& chart = window.Add<plot::BarChart>(QRect(QPoint(0, 0), place.size()));
    onPaper(chart);
    if (data_.spectrum) {
        QStringList labels;
        for (const std::string& l : data_.spectrum->bandLabels) labels << qs(l);
        chart.SetBandLabels(labels);
        chart.SetBands(data_.spectrum->levels, false);
        const auto [lo, hi] =
            std::minmax_element(data_.spectrum->levels.begin(), data_.spectrum->levels.end());
        if (lo != data_.spectrum->levels.end()) {
            const auto bounds = decadeBounds(*lo, *hi);
            chart.SetValueRange(std::max(0.0, bounds.first - 10.0), bounds.second);
        }
    }
    chart.SetAxisTitles(tr("f[Hz]"), tr("L [%1]").arg(qs(data_.reference.text)));
    drawAt(chart, painter, place.topLeft());
}

void ReportDocument::paintHistogram(QPainter& painter, QRect place) const {
    const views::ReportHistogram& h = data_.histogram;
    plot::PlotWindow window;
    auto& chart = window.Add<plot::BarChart>(QRect(QPoint(0, 0), place.size()));
    onPaper(chart);
    // Lower class edges, thinned out so that neighbouring labels keep apart.
    const int count = static_cast<int>(h.percents.size());
    const int every = std::max(1, (count * 44 + place.width() - 1) / std::max(place.width(), 1));
    QStringList labels;
    for (int i = 0; i < count; ++i)
        labels << (i % every == 0 ? QString::number(h.firstEdge + i * h.classWidth, 'g', 4) : QString());
    chart.SetBandLabels(labels);
    chart.SetBands(h.percents, false);
    const double top = h.percents.empty() ? 100.0 : *std::max_element(h.percents.begin(), h.percents.end());
    chart.SetValueRange(0.0, std::min(100.0, std::ceil(top / 10.0 + 0.5) * 10.0));
    chart.SetAxisTitles(tr("L[dB], classes of %1 dB").arg(h.classWidth), tr("Records [%]"));
    drawAt(chart, painter, place.topLeft());
}

Status WriteReportPdf(const std::string& path, const std::vector<std::string>& inputs,
                      const views::ReportDocumentData& data, const ReportFields& fields) {
    if (Status s = refuseOutputOverInput(path, inputs); !s) return s;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(15, 15, 15, 12), QPageLayout::Millimeter);
        writer.setResolution(300);
        writer.setTitle(ReportDocument::tr("Measurement report"));
        writer.setCreator(QStringLiteral("k470 %1").arg(QStringLiteral(K470_VERSION)));
        if (!ReportDocument(data, fields).Paint(writer)) return fail(lexicon().cantWriteFile(path));
    }
    const QByteArray& pdf = buffer.data();
    return WriteFileSafely(path, std::string_view(pdf.constData(), static_cast<size_t>(pdf.size())));
}

}  // namespace k470::app
