/*
 * Sets a fixed award on top of the report fixture's database, marks Texas counties as worked with
 * QSO data generated from their index, and builds a card choice from a call search, with the
 * station fields read back from the database.
 */
#include "mrc_fixture.h"

#include "connection/database.h"

namespace reportstest {

void MrcFixture::SetUp() {
    ReportFixture::SetUp();
    // Every test then finds "USA-CA 1234" as the station's award.
    core::execSql(dm->database(), QStringLiteral("UPDATE INFO SET award = ?"), {QStringLiteral("USA-CA 1234")});
}

void MrcFixture::work(int n, const std::function<QString(int)>& callOf,
                      const std::function<QString(int)>& bandOf) const {
    // Each pass updates one county chosen by its zero-padded name. For example, i 7 gives county
    // "TEXAS COUNTY 07", date "07/01/2023" and UTC "14.07".
    for (int i = 1; i <= n; ++i)
        core::execSql(dm->database(),
                      QStringLiteral("UPDATE COUNTY SET w = ?, call = ?, data = ?, utc = ?, band = ?, mode = ?, "
                                     "rstr = ? WHERE sigla = ? AND county = ?"),
                      {QStringLiteral("W"), callOf(i), QStringLiteral("%1/01/2023").arg(i, 2, 10, QLatin1Char('0')),
                       QStringLiteral("14.%1").arg(i, 2, 10, QLatin1Char('0')),
                       bandOf ? bandOf(i) : QStringLiteral("20"), QStringLiteral("SSB"), QStringLiteral("59"),
                       QStringLiteral("TX"), QStringLiteral("TEXAS COUNTY %1").arg(i, 2, 10, QLatin1Char('0'))});
}

reports::MrcChoice MrcFixture::mrcChoice(const QString& search) const {
    reports::MrcChoice c;
    c.search = search;
    // readMrcStation fills the station's fields of c from the connection.
    reports::readMrcStation(connection(), c);
    return c;
}

}  // namespace reportstest
