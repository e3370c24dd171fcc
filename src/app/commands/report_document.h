// SPDX-License-Identifier: GPL-3.0-or-later
// The measurement report as a printed document a consultant signs. Page 1: the report number and date,
// project, site and operator, the files, the instrument with its serial numbers and the standards its
// measurements follow, the 0 dB reference, the calibration offsets of the records and the calibrations of
// the period, the measurement period, the summary figures with their definitions, the statistics of the
// chosen level and the signature lines. Page 2: the chosen level over time, the averaged band spectrum and
// the level distribution, drawn by the window's own plot controls. Dates and times are ISO 8601 in every
// language; the pages are numbered and carry the program's version.
#pragma once

#include <QCoreApplication>
#include <QDateTime>
#include <QRect>
#include <QString>
#include <QStringList>
#include <string>

#include "base/result.h"
#include "views/report_document_data.h"

class QPagedPaintDevice;
class QPainter;

namespace k470::plot {
class LineChart;
}

namespace k470::app {

// What the user adds to a report. Without a report number the report takes one from the time it is made
// ("20260608-081500"); without that time, the time the document is made.
struct ReportFields {
    QString operatorName;
    QString project;
    QString site;
    QString reportNumber;
    QDateTime made;
};

class ReportDocument {
    Q_DECLARE_TR_FUNCTIONS(ReportDocument)
  public:
    static constexpr int kPageCount = 2;

    ReportDocument(const views::ReportDocumentData& data, ReportFields fields);

    // Paints every page onto the device (a PDF writer or a printer), starting a new page for each page
    // after the first. False when the device cannot be painted on.
    bool Paint(QPagedPaintDevice& device) const;

    // The rows of the title block, of the summary and of the statistics, label and value, as page 1 shows
    // them.
    QList<QStringList> titleRows() const;
    QList<QStringList> summaryRows() const;
    QList<QStringList> statisticsRows() const;
    // "Page 1 of 2"
    static QString pageFooter(int page);
    // The default report number: the time the report is made, "20260608-081500".
    static QString reportNumberOf(const QDateTime& made);
    // A level as the report writes it: "67.4 dB", or with a linear unit "0.316 m/s² (110.0 dB)".
    QString figureText(double level) const;

  private:
    void paintFirstPage(QPainter& painter, double width) const;
    void paintChartPage(QPainter& painter, double width, double height) const;
    double paintTable(QPainter& painter, double top, double width, const QString& heading,
                      const QList<QStringList>& rows) const;
    double paintSignatures(QPainter& painter, double top, double width) const;
    void paintTimeHistory(QPainter& painter, QRect place) const;
    void paintOneRecord(QPainter& painter, const plot::LineChart& chart, QPoint at) const;
    void paintSpectrum(QPainter& painter, QRect place) const;
    void paintHistogram(QPainter& painter, QRect place) const;
    QString standardsText() const;
    QString calibrationOffsetsText() const;
    QString calibrationLogText() const;
    QString recordsText() const;
    QString timeHistoryTitle() const;

    const views::ReportDocumentData& data_;
    ReportFields fields_;
};

// Writes the report as a PDF file (A4) through the shared safe output: the file appears whole or not at
// all, and never over one of the report's inputs; "-" writes it to standard output. Fails with "Can't
// write file '<path>'".
Status WriteReportPdf(const std::string& path, const std::vector<std::string>& inputs,
                      const views::ReportDocumentData& data, const ReportFields& fields);

}  // namespace k470::app
