/*
 * Builds the county database that every report test starts from, opens it through the data module,
 * and reads back the county lines of laid-out reports. SetUp writes the info row, the state rows
 * and all counties inside one transaction within a scope, so the FixtureDb object is gone before
 * the data module connects to the same file. choice then reads the station and the scores through
 * the data module's connection. countyLines pairs each county name item with the letter and call
 * items that share its band, column and top, and countyNames keeps only the names.
 * RecordedPreviews keeps a copy of each previewed report and notes whether an override cursor was
 * set at that moment.
 */
#include "report_fixture.h"

#include <QApplication>
#include <cmath>

namespace reportstest {

using reports::LaidOutReport;
using reports::PlacedItem;

void ReportFixture::SetUp() {
    {
        testsupport::FixtureDb db(folder.file("county.db"));
        // Every insert below runs between this BEGIN and the COMMIT at the end of the scope, so
        // the rows are committed before the data module opens the file.
        db.exec("BEGIN");
        db.info({{"CALL", "K1ABC/4"},
                 {"Name", "John Smith"},
                 {"address", "12 Main Street"},
                 {"town", "Springfield"},
                 {"country", "U.S.A."},
                 {"email", "k1abc@example.com"},
                 {"ctyT", 3077},
                 {"ctyW", 3},
                 {"ctyC", 5},
                 {"ctyR", 3069},
                 {"LOTW_VALID", "N"}});
        // NY, VT and MT get a map of three keyed counts along with their total, while WY and TX
        // get only a total.
        db.was("NY", "NEW YORK", 62, {{"W", 1}, {"C", 3}, {"R", 58}})
            .was("VT", "VERMONT", 14, {{"W", 1}, {"C", 1}, {"R", 12}})
            .was("MT", "MONTANA", 56, {{"W", 4}, {"C", 4}, {"R", 48}})
            .was("WY", "WYOMING", 23)
            .was("TX", "TEXAS", 254);
        // qso builds the row of a logged county: the date goes under the key "data", the eQSL and
        // LoTW marks default to empty, and UTC is fixed at "12.00".
        auto qso = [](const char* state, const char* w, const char* call, const char* city, const char* band,
                      const char* mode, const char* date, const char* eqsl = "", const char* lotw = "") {
            return QVariantMap{{"state", state}, {"w", w},       {"call", call}, {"city", city}, {"band", band},
                               {"mode", mode},   {"data", date}, {"EQSL", eqsl}, {"LOTW", lotw}, {"UTC", "12.00"}};
        };
        const char* ny = "NEW YORK";
        const char* vt = "VERMONT";
        db.county("NY", "ALBANY", qso(ny, "W", "K2AA", "ALBANY", "20", "SSB", "01/02/2020"))
            .county("NY", "ALLEGANY", qso(ny, "C", "W2BB/P", "BELMONT", "40", "CW", "15/03/2021", "X"))
            .county("NY", "BRONX", qso(ny, "C", "N2CC", "NEW YORK", "17", "PSK31", "02/11/2022", "", "X"))
            .county("NY", "BROOME", qso(ny, "C", "KC2DD", "BINGHAMTON", "80", "RTTY", "20/07/2019"))
            .county("NY", "CATTARAUGUS", {{"state", ny}})
            .county("NY", "ST. LAWRENCE", {{"state", ny}})
            .county("VT", "ADDISON", qso(vt, "C", "W1EE", "MIDDLEBURY", "15", "SSB/M", "05/05/2023", "X", "X"))
            .county("VT", "BENNINGTON", qso(vt, "W", "K1FF", "BENNINGTON", "10", "JT65", "30/12/2020"))
            .county("VT", "CALEDONIA", {{"state", vt}});
        // Twelve Montana counties, one for each mix of status, eQSL mark and LoTW mark; for "C",
        // true, false the name is "CE-" and the call is "AA7CE", and the "*" rows get no call.
        for (const char* w : {"*", "W", "C"})
            for (bool e : {false, true})
                for (bool l : {false, true}) {
                    const QString name = QString::fromLatin1(w) + (e ? "E" : "-") + (l ? "L" : "-");
                    QVariantMap m{{"state", "MONTANA"}, {"w", w}, {"EQSL", e ? "X" : ""}, {"LOTW", l ? "X" : ""}};
                    if (QString::fromLatin1(w) != "*") m["call"] = "AA7" + QString(name).remove('-');
                    db.county("MT", name, m);
                }
        // The names are 12, 13, 15 and 16 letters long, for tests of how long county names are
        // laid out.
        for (const char* name : {"ABCDEFGHIJKL", "ABCDEFGHIJKLM", "ABCDEFGHIJKLMNO", "ABCDEFGHIJKLMNOP"})
            db.county("WY", name, {{"state", "WYOMING"}});
        // The argument pads to two digits, so 1 gives "TEXAS COUNTY 01" and the names sort in
        // number order.
        for (int i = 1; i <= 64; ++i)
            db.county("TX", QStringLiteral("TEXAS COUNTY %1").arg(i, 2, 10, QLatin1Char('0')), {{"state", "TEXAS"}});
        db.exec("COMMIT");
    }
    // The data module is made only after the fixture scope has ended and its rows are committed.
    dm = std::make_unique<core::TDm>();
    dm->connectDatabase();
    dm->openDataSets();
}

void ReportFixture::TearDown() { dm.reset(); }

reports::ReportChoice ReportFixture::choice(const QString& code, const QString& caption,
                                            reports::StatusFilter status) const {
    reports::ReportChoice c;
    c.stateCode = code;
    c.stateCaption = caption;
    c.status = status;
    // A fixed print date keeps the laid-out reports the same from run to run.
    c.printDate = QDate(2024, 3, 9);
    reports::readStationAndScores(connection(), c);
    return c;
}

std::vector<CountyLine> countyLines(const LaidOutReport& report) {
    // The items of one county line share their band, their column and their top.
    const auto column = [&](const PlacedItem& i) {
        // The column is counted from the left margin and truncated: an item at leftMargin plus 2.5
        // column widths lies in column 2.
        return static_cast<int>((i.rect.left() - report.page.leftMargin) / report.page.columnWidth());
    };
    std::vector<CountyLine> out;
    for (const auto& page : report.pages) {
        // Each QRDBText2 item starts one line, and all of the page's items are then scanned for
        // its partners.
        for (const PlacedItem* c : page.all("QRDBText2")) {
            CountyLine l;
            l.page = page.number;
            l.county = c->text;
            l.colour = c->color;
            l.points = c->font.pointSize;
            for (const PlacedItem& i : page.items) {
                // A partner must lie in the subdetail band, have a top equal to the county's
                // within 1e-9, and sit in the same column; a line with no call item keeps
                // callPrinted false.
                if (i.band != "QRSubDetail1" || std::abs(i.rect.top() - c->rect.top()) > 1e-9
                    || column(i) != column(*c))
                    continue;
                // If more than one letter item matches, the last one in page order wins.
                if (i.name == "QRLeqsl") l.letter = i.text;
                if (i.name == "QRDBText1") {
                    l.callPrinted = true;
                    l.call = i.text;
                }
            }
            out.push_back(l);
        }
    }
    return out;
}

std::vector<QString> countyNames(const LaidOutReport& report) {
    std::vector<QString> out;
    for (const CountyLine& l : countyLines(report)) out.push_back(l.county);
    return out;
}

void RecordedPreviews::preview(const LaidOutReport& report, QWidget*) {
    // The vector holds a copy, so the report stays readable after the preview call returns.
    shown.push_back(report);
    cursorWhileShown.push_back(QApplication::overrideCursor() != nullptr);
}

}  // namespace reportstest
