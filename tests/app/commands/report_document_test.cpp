// SPDX-License-Identifier: GPL-3.0-or-later
// The measurement report in the window: "Export report as PDF..." and "Print report..." for the open data
// file with their dialogs answered by the test, the options remembered, and the document painted on a
// printer.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <filesystem>

#include "app/commands/pdf_checks.h"
#include "app/commands/report_commands.h"
#include "app/commands/report_document.h"
#include "app/dialogs/level_choice_lists.h"
#include "app/window/main_window.h"
#include "base/settings_store.h"
#include "data/dos_date_time.h"
#include "export/analysis_fixtures.h"
#include "frame/application_state.h"
#include "frame/calibration_log.h"
#include "frame/commands.h"

namespace k470::app {
namespace {

using test::RecordImage;

constexpr LevelSelection kLaf{2, 3, 1, 0};

class ReportWindowTest : public ::testing::Test {
  protected:
    ReportWindowTest() : store(dir.file("k470.ini")) {
        // Sound level meter records, four at 60 dB and four at 70 dB, two seconds apart.
        std::vector<RecordImage> records;
        for (int i = 0; i < 8; ++i) {
            const CalendarTime t = shiftedBy(CalendarTime{2026, 2, 3, 14, 0, 0}, 2 * i);
            records.push_back(RecordImage(3, 0xABCDEF01, packDosDate(t), packDosTime(t))
                                  .fill(436, static_cast<uint16_t>((i < 4 ? 60 : 70) * 256)));
        }
        test::writeRecords(bin, records);
    }

    std::unique_ptr<MainWindow> openWindow() {
        auto w = std::make_unique<MainWindow>(frame);
        w->showError = [this](const QString& m) { errors << m; };
        w->runDialog = [this](QDialog& d) { return answer(d); };
        w->askSavePath = [this](const QString&, const QString& proposed, const QString&) {
            proposals << proposed;
            return savePath;
        };
        w->OpenPath(QString::fromStdString(bin));
        return w;
    }

    // The options dialog gets the operator and project typed (when given) and is accepted or cancelled;
    // the print dialog sends the pages to a PDF file.
    int answer(QDialog& d) {
        if (auto* options = qobject_cast<ReportOptionsDialog*>(&d)) {
            shownOperator = options->operatorEdit()->text();
            shownTable = options->lists().table()->currentData().toInt();
            if (!typedOperator.isEmpty()) options->operatorEdit()->setText(typedOperator);
            if (!typedProject.isEmpty()) options->projectEdit()->setText(typedProject);
            if (!typedSite.isEmpty()) options->siteEdit()->setText(typedSite);
            options->reportNumberEdit()->setText(typedNumber);
            return acceptOptions ? QDialog::Accepted : QDialog::Rejected;
        }
        if (auto* print = qobject_cast<QPrintDialog*>(&d)) {
            print->printer()->setOutputFormat(QPrinter::PdfFormat);
            print->printer()->setOutputFileName(QString::fromStdString(printed));
            return QDialog::Accepted;
        }
        return QDialog::Rejected;
    }

    test::TempDir dir;
    SettingsStore store;
    ApplicationState frame{store};
    const std::string bin = dir.file("site.bin");
    const std::string printed = dir.file("printed.pdf");
    QStringList errors, proposals;
    QString savePath, typedOperator, typedProject, typedSite, typedNumber, shownOperator;
    int shownTable = -1;
    bool acceptOptions = true;
};

TEST_F(ReportWindowTest, ExportWritesThePdfAddingItsExtensionAndRemembersTheOptions) {
    auto w = openWindow();
    ASSERT_TRUE(w->action(Command::ExportReportPdf)->isEnabled());
    ASSERT_TRUE(w->action(Command::PrintReport)->isEnabled());

    // Cancelling the options writes nothing and asks for no file.
    acceptOptions = false;
    w->Dispatch(Command::ExportReportPdf);
    EXPECT_TRUE(proposals.isEmpty());

    acceptOptions = true;
    typedOperator = QStringLiteral("R. Miller");
    typedProject = QStringLiteral("Night survey");
    typedSite = QStringLiteral("Gate 3");
    typedNumber = QStringLiteral("NS-0042");
    // A calibration on the morning of the measurement, and one of another day that stays out.
    SaveCalibration(store, 0, {CalendarTime{2026, 2, 3, 13, 50, 0}, 94.0, 0.0501, 0.02});
    SaveCalibration(store, 1, {CalendarTime{2026, 1, 30, 9, 0, 0}, 114.0, 0.0499, {}});
    savePath = QString::fromStdString(dir.file("survey"));
    w->Dispatch(Command::ExportReportPdf);
    ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_EQ(proposals.value(0), QString::fromStdString(dir.file("site.pdf")));
    EXPECT_EQ(shownTable, kLaf.table);  // the A-weighted fast level unless told otherwise
    const std::string pdf = dir.file("survey.pdf");
    ASSERT_TRUE(std::filesystem::exists(pdf));
    EXPECT_EQ(store.ReadString("ReportDocument", "Operator", ""), "R. Miller");
    EXPECT_EQ(store.ReadString("ReportDocument", "Site", ""), "Gate 3");

    // The next report proposes what was entered last.
    typedOperator.clear();
    savePath.clear();
    w->Dispatch(Command::ExportReportPdf);
    EXPECT_EQ(shownOperator, QStringLiteral("R. Miller"));

    if (!test::havePoppler()) GTEST_SKIP() << test::kNoPoppler;
    const std::string text = test::pdfText(pdf);
    for (const char* expected : {"67.4 dB", "R. Miller", "Night survey", "Gate 3", "NS-0042", "site.bin",
                                 "Page 1 of 2", "2026-02-03 14:00:00", "2026-02-03 13:50:00, channel 1"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << " is not in\n" << text;
    EXPECT_EQ(text.find("2026-01-30"), std::string::npos) << text;
}

TEST_F(ReportWindowTest, ExportRefusesToWriteOverTheOpenFile) {
    auto w = openWindow();
    const auto before = test::readBytes(bin);
    // A link named like a PDF that leads to the open file.
    const std::string alias = dir.file("alias.pdf");
    std::filesystem::create_symlink(bin, alias);
    savePath = QString::fromStdString(alias);
    w->Dispatch(Command::ExportReportPdf);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0].toStdString(), "Can't write file '" + alias + "'");
    EXPECT_EQ(test::readBytes(bin), before);
}

TEST_F(ReportWindowTest, PrintSendsBothPagesToThePrinter) {
    auto w = openWindow();
    w->Dispatch(Command::PrintReport);
    ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    ASSERT_TRUE(std::filesystem::exists(printed));
    if (!test::havePoppler()) GTEST_SKIP() << test::kNoPoppler;
    const std::vector<long> dark = test::darkPixelsPerPage(printed);
    ASSERT_EQ(dark.size(), 2u);
    for (long d : dark) EXPECT_GT(d, 500);
    EXPECT_NE(test::pdfText(printed).find("Page 2 of 2"), std::string::npos);
}

// A report of two vibration files, built by hand: what each row of page 1 says.
TEST(ReportDocument, RowsNameWhatTheDataHas) {
    views::ReportDocumentData data;
    data.fileNames = {"a.bin", "b.bin"};
    data.vins = {0x1A2B, 0xFFFFFFFF};
    data.standards = views::ReportStandards(4);
    data.reference = views::ReferenceOf(4);
    data.calibrationOffsets = {{0x1A2B, 0, 0.25, 3}, {0xFFFFFFFF, 0, -0.5, 2}};
    data.calibrationLog = {{0, CalendarTime{2026, 3, 5, 7, 58, 0}, 94.0, 0.0501, 0.02}};
    data.period.start = CalendarTime{2026, 3, 5, 8, 0, 0};
    data.period.end = CalendarTime{2026, 3, 5, 9, 30, 0};
    data.period.measuredSeconds = 3600;
    data.period.shortestInterval = data.period.longestInterval = 720;
    data.levelName = "Weighted levels, Leq, Wk";
    data.levelSymbol = "aw (Wk)";
    data.summary.recordCount = 5;
    const auto plans = views::ReportFigurePlans(4, 0);
    data.summary.figures = {{plans[0], 120.0}, {plans[1], 126.0}};
    data.summary.levelMaximum = 121.0;
    data.summary.percentiles = {{10, 120.5}};
    const QDateTime made(QDate(2026, 3, 6), QTime(17, 5, 9));
    const ReportDocument doc(
        data, {QStringLiteral("Op"), QStringLiteral("Dam"), QStringLiteral("Gate 3"), {}, made});
    const auto title = doc.titleRows();
    const auto row = [&title](const char* label) {
        for (const QStringList& r : title)
            if (r.value(0) == QLatin1String(label)) return r.value(1);
        return QStringLiteral("<no row>");
    };
    EXPECT_EQ(row("Report number"), QStringLiteral("20260306-170509"));
    EXPECT_EQ(row("Report date"), QStringLiteral("2026-03-06 17:05:09"));
    EXPECT_EQ(row("Site"), QStringLiteral("Gate 3"));
    EXPECT_EQ(row("Files"), QStringLiteral("a.bin, b.bin"));
    EXPECT_EQ(row("VIN"), QStringLiteral("00001A2B, FFFFFFFF"));
    EXPECT_EQ(
        row("Standards"),
        QStringLiteral(
            "ISO 8041-1 (human vibration meter, frequency weightings); ISO 2631-1 (whole-body vibration)"));
    EXPECT_EQ(row("Levels"), QStringLiteral("dB re 1 µm/s²"));
    EXPECT_EQ(row("Calibration offsets"),
              QStringLiteral("00001A2B: +0.25 dB (3 records); FFFFFFFF: -0.50 dB (2 records)"));
    EXPECT_EQ(row("Calibration log"),
              QStringLiteral(
                  "2026-03-05 07:58:00, channel 1: calibrator 94.0 dB, sensitivity 0.0501, drift +0.02 dB"));
    EXPECT_EQ(row("Measurement period"), QStringLiteral("2026-03-05 08:00:00 – 2026-03-05 09:30:00"));
    EXPECT_EQ(row("Duration"), QStringLiteral("1:30:00 (measured: 1:00:00)"));
    EXPECT_EQ(row("Records"), QStringLiteral("5, of 0:12:00 each"));

    // Vibration figures in m/s² with the level beside: 120 dB re 1 µm/s² is 1 m/s².
    const auto summary = doc.summaryRows();
    ASSERT_EQ(summary.size(), 2);
    EXPECT_EQ(summary[0].value(0), QStringLiteral("aw,T (Wk)"));
    EXPECT_EQ(summary[0].value(1), QStringLiteral("1.00 m/s² (120.0 dB) — energy average of the records' "
                                                  "Weighted levels, Leq, Wk over the measurement period"));
    EXPECT_TRUE(summary[1].value(1).startsWith(QStringLiteral("2.00 m/s² (126.0 dB) — largest")));
    const auto statistics = doc.statisticsRows();
    EXPECT_EQ(statistics.first().value(1), QStringLiteral("aw (Wk) — Weighted levels, Leq, Wk"));
    EXPECT_TRUE(statistics.value(1).value(1).startsWith(
        QStringLiteral("over 5 records of 0:12:00 each; LN interpolated")))
        << statistics.value(1).value(1).toStdString();
    EXPECT_EQ(statistics.last(),
              (QStringList{QStringLiteral("L10"), QStringLiteral("1.06 m/s² (120.5 dB)")}));
    EXPECT_EQ(ReportDocument::pageFooter(1), QStringLiteral("Page 1 of 2"));

    // Without a period's dates, records of unknown length and no calibration data: said so.
    views::ReportDocumentData bare;
    bare.summary.recordCount = 2;
    bare.period.unknownIntervals = 2;
    const ReportDocument undated(bare, {});
    const auto rows = undated.titleRows();
    const auto value = [&rows](const char* label) {
        for (const QStringList& r : rows)
            if (r.value(0) == QLatin1String(label)) return r.value(1);
        return QString();
    };
    EXPECT_EQ(value("Measurement period"), QStringLiteral("not dated"));
    EXPECT_EQ(value("Duration"), QStringLiteral("not known"));
    EXPECT_EQ(value("Records"), QStringLiteral("2, interval not known for 2 of them"));
    EXPECT_EQ(value("Calibration offsets"), QStringLiteral("none recorded"));
    EXPECT_EQ(value("Standards"), QStringLiteral("none"));
    EXPECT_FALSE(value("Report number").isEmpty());
}

TEST(ReportDocument, PdfExtensionIsAddedWhenMissing) {
    EXPECT_EQ(WithPdfExtension(QStringLiteral("/tmp/a")), QStringLiteral("/tmp/a.pdf"));
    EXPECT_EQ(WithPdfExtension(QStringLiteral("/tmp/a.PDF")), QStringLiteral("/tmp/a.PDF"));
    EXPECT_EQ(WithPdfExtension(QStringLiteral("/tmp/a.txt")), QStringLiteral("/tmp/a.txt.pdf"));
}

}  // namespace
}  // namespace k470::app
